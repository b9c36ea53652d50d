// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/fetch_list_model.h"

#include <QDateTime>
#include <QLocale>

#include "language/t_base_multi_lang.h"

namespace vellix::archive {

// Dates and numbers as the interface language writes them, not as the system's locale does.
QLocale interfaceLocale()
{
    // The order follows the index GlobalLanguage() returns; an index past this table falls back to
    // the default QLocale.
    static const QLocale::Language languages[] = {QLocale::German, QLocale::English, QLocale::French,
                                                  QLocale::Spanish, QLocale::Italian};
    const quint8 index = TBaseMultiLang::GlobalLanguage();
    return index < 5 ? QLocale(languages[index]) : QLocale();
}

void FetchListModel::setRows(std::vector<FetchSummary> rows)
{
    // A full reset, since the rows are replaced as a whole; views lose their current index with
    // it, which the caller sets again.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void FetchListModel::setHeaders(const QStringList& headers)
{
    headers_ = headers;
    // The signal spans every column so the view repaints all titles at once.
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

const FetchSummary* FetchListModel::row(int index) const
{
    // Returns null for any index outside the rows, including -1 from an invalid QModelIndex, so
    // callers may pass the current row unchecked.
    return index >= 0 && index < int(rows_.size()) ? &rows_[size_t(index)] : nullptr;
}

// A linear scan over the rows; -1 when the fetch is not among them.
int FetchListModel::indexOf(qint64 id) const
{
    for (size_t n = 0; n < rows_.size(); ++n)
        if (rows_[n].id == id)
            return int(n);
    return -1;
}

int FetchListModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: any valid parent has no children.
    return parent.isValid() ? 0 : int(rows_.size());
}

int FetchListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant FetchListModel::data(const QModelIndex& index, int role) const
{
    const FetchSummary* s = row(index.row());
    // Only display, alignment and accessible text are answered; the accessible text is the same
    // string the cell displays.
    if (!s || (role != Qt::DisplayRole && role != Qt::TextAlignmentRole && role != Qt::AccessibleTextRole))
        return {};
    if (role == Qt::TextAlignmentRole)
        return index.column() == 1 || index.column() == 2 ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    switch (index.column()) {
    case 0:
        return interfaceLocale().toString(QDateTime::fromMSecsSinceEpoch(s->timeMs).toLocalTime(), QLocale::ShortFormat);
    case 1:
        return interfaceLocale().toString(s->characters);
    case 2:
        // The value is per mille, so 125 shows as 12.5 % in the interface locale's notation; -1
        // (no character has a class) leaves the cell empty.
        return s->doubtful < 0 ? QString() : interfaceLocale().toString(s->doubtful / 10.0, 'f', 1) + QStringLiteral(" %");
    default:
        return s->text;
    }
}

QVariant FetchListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Sections without a supplied title fall back to the base class's numbering.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= headers_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return headers_.at(section);
}

} // namespace vellix::archive
