// SPDX-License-Identifier: GPL-3.0-or-later
#include "table_grid_model.h"

#include <algorithm>

namespace vellix {

TableGridModel::TableGridModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void TableGridModel::setGrid(CellGrid grid)
{
    beginResetModel();
    grid_ = std::move(grid);
    edited_ = false;
    endResetModel();
}

bool TableGridModel::deleteCell(int row, int column)
{
    if (!vellix::deleteCell(grid_, row, column))
        return false;
    edited_ = true;
    announceFrom(row, column);
    return true;
}

bool TableGridModel::insertCell(int row, int column)
{
    if (row < 0 || row >= grid_.rows() || column < 0 || column >= grid_.columns)
        return false;
    // The last cell is pushed into a new row; the row stays only when that cell holds text.
    const int rowsBefore = grid_.rows();
    const bool grows = !grid_.cells.constLast().isEmpty();
    if (grows)
        beginInsertRows({}, rowsBefore, rowsBefore);
    vellix::insertCell(grid_, row, column);
    if (grows)
        endInsertRows();
    edited_ = true;
    announceFrom(row, column);
    return true;
}

void TableGridModel::moveColumn(int from, int to)
{
    if (from == to || !vellix::moveColumn(grid_, from, to))
        return;
    edited_ = true;
    if (grid_.rows() > 0)
        emit dataChanged(index(0, std::min(from, to)), index(grid_.rows() - 1, std::max(from, to)));
}

void TableGridModel::moveRow(int from, int to)
{
    if (from == to || !vellix::moveRow(grid_, from, to))
        return;
    edited_ = true;
    emit dataChanged(index(std::min(from, to), 0), index(std::max(from, to), grid_.columns - 1));
}

void TableGridModel::announceFrom(int row, int column)
{
    const int lastRow = grid_.rows() - 1;
    if (lastRow < row)
        return;
    emit dataChanged(index(row, column), index(row, grid_.columns - 1));
    if (lastRow > row)
        emit dataChanged(index(row + 1, 0), index(lastRow, grid_.columns - 1));
}

int TableGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : grid_.rows();
}

int TableGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : grid_.columns;
}

QVariant TableGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return grid_.cell(index.row(), index.column());
}

bool TableGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // A cell never holds a separator: it would split the cell when the table becomes text.
    QString text = value.toString();
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.remove(QLatin1Char('\r'));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QString& cell = grid_.cell(index.row(), index.column());
    if (cell == text)
        return true;
    cell = text;
    edited_ = true;
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags TableGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant TableGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The header row of the table is always empty, and so are the handles the rows are
    // dragged by; screen readers call a column or a row by its number instead.
    Q_UNUSED(orientation)
    if (role == Qt::DisplayRole)
        return QString();
    if (role == Qt::AccessibleTextRole)
        return QString::number(section + 1);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace vellix
