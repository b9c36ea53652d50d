// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// T_tabelle: the table editor. Turns the text window's text (or its selection) into a grid of
// cells, lets the user re-flow it into any number of columns, edit, insert and delete cells,
// copy the table to the clipboard, and puts it back as tab-separated cells and line-feed-ended
// rows when the user confirms with OK. The conversions live in table_text.h.

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QTableView;
class QToolButton;

namespace vellix {

class RichEdit;
class TableGridModel;

class T_tabelle : public QDialog {
    Q_OBJECT
public:
    explicit T_tabelle(RichEdit* richEdit1, QWidget* parent = nullptr);
    ~T_tabelle() override;

    // The text the grid is filled from and written back to.
    const QString& tabellentext() const { return tabellentext_; }
    TableGridModel* gridModel() const { return model_; }

    QTableView* Grid = nullptr;
    QCheckBox* tab2Spalte = nullptr;
    QCheckBox* CheckBox1 = nullptr;       // always ticked: line feeds always end a cell
    QLabel* L_Zeilenvorschub = nullptr;
    QSpinBox* Spaltenanzahl = nullptr;
    QSlider* Spaltenbreite = nullptr;
    QPushButton* B_Einfuegen = nullptr;
    QPushButton* B_Loeschen = nullptr;
    QPushButton* B_copy = nullptr;
    QPushButton* B_OK = nullptr;
    QPushButton* B_ABBRUCH = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    RichEdit* tabTxt = nullptr;

public slots:
    void FormActivate();
    void SpaltenanzahlChange();
    void SpaltenbreiteChange();
    void tab2SpalteClick();
    void GridExit();
    void B_OKClick();
    void B_copyClick();
    void B_LoeschenClick();
    void B_EinfuegenClick();
    void SpeedButton1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void onFocusChanged(QWidget* old, QWidget* now);
    void onColumnMoved(int logical, int oldVisual, int newVisual);
    void onRowMoved(int logical, int oldVisual, int newVisual);
    bool isInGrid(const QWidget* widget) const;
    int cellAreaWidth() const;

    RichEdit* richEdit1_;
    TableGridModel* model_;
    QString tabellentext_;
    int rowHandleWidth_ = 0;
};

} // namespace vellix
