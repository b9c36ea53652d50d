// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The table editor's grid as an item model over a CellGrid: one flat list of strings rather
// than an item object per cell, so that a scanned list of a million cells fills the view at
// once. Row 0 of the table (the empty header row) is the view's horizontal header; model
// rows are the data rows.

#include "table_text.h"

#include <QAbstractTableModel>

namespace vellix {

class TableGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TableGridModel(QObject* parent = nullptr);

    const CellGrid& grid() const { return grid_; }
    // A new grid counts as unedited.
    void setGrid(CellGrid grid);

    // Whether the user changed the grid (a cell's text, a cell inserted or deleted, a row or
    // column moved) since it was filled or since markUnedited().
    bool isEdited() const { return edited_; }
    void markUnedited() { edited_ = false; }

    // The cell operations of the editor, announced to the view cell by cell so that the
    // current cell and the selection survive them.
    bool deleteCell(int row, int column);
    bool insertCell(int row, int column);
    // Move the data of a column or a row to another place, those between shifting by one.
    void moveColumn(int from, int to);
    void moveRow(int from, int to);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void announceFrom(int row, int column);

    CellGrid grid_;
    bool edited_ = false;
};

} // namespace vellix
