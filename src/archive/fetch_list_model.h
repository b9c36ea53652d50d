// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The archive window's list: date and time, characters, the share of doubtful characters and
// the first words (or, for a search, the hit in context). A model over the summaries, so that
// a list of ten thousand fetches opens at once.

#include "archive/fetch_record.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

class QLocale;

namespace vellix::archive {

QLocale interfaceLocale();

class FetchListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(std::vector<FetchSummary> rows);
    void setHeaders(const QStringList& headers);
    const FetchSummary* row(int index) const;
    int indexOf(qint64 id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<FetchSummary> rows_;
    QStringList headers_;
};

} // namespace vellix::archive
