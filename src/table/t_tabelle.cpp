// SPDX-License-Identifier: GPL-3.0-or-later
#include "t_tabelle.h"

#include "editor/editing_clipboard.h"
#include "editor/rich_edit.h"
#include "language/component_texts.h"
#include "platform/help.h"
#include "platform/prompts.h"
#include "table_grid_model.h"
#include "table_text.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vellix {

namespace {

constexpr int kHelpContext = 9;
constexpr int kMinColumnWidth = 3;

template <typename W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

T_tabelle::T_tabelle(RichEdit* richEdit1, QWidget* parent)
    : QDialog(parent)
    , richEdit1_(richEdit1)
    , model_(new TableGridModel(this))
{
    setObjectName(QStringLiteral("T_tabelle"));
    setWindowTitle(QStringLiteral("Tabelle"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);
    buildControls();
    resize(640, 388);

    connect(Spaltenanzahl, &QSpinBox::valueChanged, this, &T_tabelle::SpaltenanzahlChange);
    connect(Spaltenbreite, &QSlider::valueChanged, this, &T_tabelle::SpaltenbreiteChange);
    connect(tab2Spalte, &QCheckBox::clicked, this, &T_tabelle::tab2SpalteClick);
    connect(B_OK, &QPushButton::clicked, this, &T_tabelle::B_OKClick);
    connect(B_ABBRUCH, &QPushButton::clicked, this, &QDialog::reject);
    connect(B_copy, &QPushButton::clicked, this, &T_tabelle::B_copyClick);
    connect(B_Loeschen, &QPushButton::clicked, this, &T_tabelle::B_LoeschenClick);
    connect(B_Einfuegen, &QPushButton::clicked, this, &T_tabelle::B_EinfuegenClick);
    connect(SpeedButton1, &QToolButton::clicked, this, &T_tabelle::SpeedButton1Click);
    connect(Grid->horizontalHeader(), &QHeaderView::sectionMoved, this, &T_tabelle::onColumnMoved);
    connect(Grid->verticalHeader(), &QHeaderView::sectionMoved, this, &T_tabelle::onRowMoved);
    connect(qApp, &QApplication::focusChanged, this, &T_tabelle::onFocusChanged);
}

T_tabelle::~T_tabelle()
{
    // Destroying the children moves the focus; this object is gone by then.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

void T_tabelle::buildControls()
{
    tab2Spalte = named(new QCheckBox(QStringLiteral("Spaltentrennung durch Tabulator"), this), "tab2Spalte");
    tab2Spalte->setChecked(true);
    // Line feeds always end a cell; the box only says so.
    CheckBox1 = named(new QCheckBox(this), "CheckBox1");
    CheckBox1->setChecked(true);
    CheckBox1->setEnabled(false);
    L_Zeilenvorschub = named(new QLabel(QStringLiteral("Spaltentrennung durch Zeilenvorschub"), this),
                             "L_Zeilenvorschub");
    L_Zeilenvorschub->setBuddy(CheckBox1);

    Spaltenanzahl = named(new QSpinBox(this), "Spaltenanzahl");
    Spaltenanzahl->setRange(1, kMaxTableColumns);
    Spaltenanzahl->setValue(1);
    auto* lSpaltenanzahl = named(new QLabel(QStringLiteral("Spaltenanzahl"), this), "L_Spaltenanzahl");
    lSpaltenanzahl->setBuddy(Spaltenanzahl);

    Spaltenbreite = named(new QSlider(Qt::Horizontal, this), "Spaltenbreite");
    Spaltenbreite->setRange(kMinColumnWidth, 1000);
    Spaltenbreite->setValue(100);
    auto* lSpaltenbreite = named(new QLabel(QStringLiteral("Spaltenbreite (alle Spalten)"), this),
                                 "L_Spaltenbreiten");
    lSpaltenbreite->setBuddy(Spaltenbreite);

    Grid = named(new QTableView(this), "Grid");
    Grid->setModel(model_);
    // The grid has no label; screen readers name it as the window is named.
    setLanguageNames(Grid, {QStringLiteral("Tabelle"), QStringLiteral("Table"), QStringLiteral("Tableau"),
                            QStringLiteral("Tabla"), QStringLiteral("Tabella")});
    // Rows are dragged and resized by a narrow empty handle at their left, as columns are by
    // the empty header row. Its width is fixed so that the proposed column width can leave
    // room for it before the grid has laid itself out.
    QHeaderView* rowHandles = Grid->verticalHeader();
    rowHandleWidth_ = fontMetrics().height();
    rowHandles->setFixedWidth(rowHandleWidth_);
    rowHandles->setSectionsMovable(true);
    rowHandles->setSectionResizeMode(QHeaderView::Interactive);
    rowHandles->setHighlightSections(false);
    QHeaderView* header = Grid->horizontalHeader();
    header->setMinimumSectionSize(1);
    header->setDefaultSectionSize(Spaltenbreite->value());
    header->setSectionsMovable(true);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setHighlightSections(false);

    auto* lZelle = named(new QLabel(QStringLiteral("Zelle"), this), "L_Zelle");
    B_Einfuegen = named(new QPushButton(QStringLiteral("Einfügen"), this), "B_Einfuegen");
    setHint(B_Einfuegen, QStringLiteral("Leere Tabellenzelle einfügen. Rest der Tabelle weiterschieben."));
    B_Loeschen = named(new QPushButton(QStringLiteral("Löschen"), this), "B_Loeschen");
    setHint(B_Loeschen, QStringLiteral("Aktuelle Tabellenzelle löschen. Rest der Tabelle nachziehen."));
    B_copy = named(new QPushButton(QStringLiteral("Zwischenablage"), this), "B_copy");
    setHint(B_copy, QStringLiteral("Tabelle in die Zwischenablage kopieren"));
    B_OK = named(new QPushButton(QStringLiteral("OK"), this), "B_OK");
    setHint(B_OK, QStringLiteral("Tabelle in das Textfenster übernehmen"));
    B_ABBRUCH = named(new QPushButton(QStringLiteral("Abbrechen"), this), "B_ABBRUCH");
    setHint(B_ABBRUCH, QStringLiteral("Tabellenbearbeitung beenden, ohne das Textfenster zu ändern"));
    SpeedButton1 = named(new QToolButton(this), "SpeedButton1");
    // A picture, as on the other dialogs; the window's table has no entry for the button, so
    // it carries its hint (which also names it) in every language.
    SpeedButton1->setIcon(QIcon::fromTheme(QStringLiteral("help-contents"),
                                           style()->standardIcon(QStyle::SP_MessageBoxQuestion)));
    SpeedButton1->setIconSize(QSize(20, 20));
    SpeedButton1->setAutoRaise(true);
    setLanguageHints(SpeedButton1, {QStringLiteral("Hilfe|Hilfe zur Tabellenbearbeitung anzeigen."),
                                    QStringLiteral("Help|Shows help on editing tables"),
                                    QStringLiteral("Aide|Affiche l'aide sur la modification des tableaux."),
                                    QStringLiteral("Ayuda|Muestra la ayuda sobre la edición de tablas."),
                                    QStringLiteral("Guida|Mostra la guida sulla modifica delle tabelle.")});

    // Only hands the table to the clipboard.
    tabTxt = named(new RichEdit(this), "tabTxt");
    tabTxt->hide();

    // Four panels around the grid: the separators, the column count and width, the cell
    // buttons and the dialog's own buttons.
    auto* panelOben1 = named(new QWidget(this), "PanelOben1");
    auto* separators = new QGridLayout(panelOben1);
    separators->setContentsMargins(0, 0, 0, 0);
    separators->addWidget(tab2Spalte, 0, 0, 1, 2);
    separators->addWidget(CheckBox1, 1, 0);
    separators->addWidget(L_Zeilenvorschub, 1, 1);
    separators->setColumnStretch(1, 1);

    auto* panelOben2 = named(new QWidget(this), "PanelOben2");
    auto* columns = new QGridLayout(panelOben2);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->addWidget(lSpaltenanzahl, 0, 0);
    columns->addWidget(Spaltenanzahl, 0, 1);
    columns->addWidget(lSpaltenbreite, 1, 0);
    columns->addWidget(Spaltenbreite, 1, 1);
    columns->setColumnMinimumWidth(1, 160);

    auto* panelUnten1 = named(new QWidget(this), "PanelUnten1");
    auto* cellButtons = new QHBoxLayout(panelUnten1);
    cellButtons->setContentsMargins(0, 0, 0, 0);
    cellButtons->addWidget(lZelle);
    cellButtons->addWidget(B_Einfuegen);
    cellButtons->addWidget(B_Loeschen);

    auto* panelUnten2 = named(new QWidget(this), "PanelUnten2");
    auto* dialogButtons = new QHBoxLayout(panelUnten2);
    dialogButtons->setContentsMargins(0, 0, 0, 0);
    dialogButtons->addWidget(B_copy);
    dialogButtons->addWidget(SpeedButton1);
    dialogButtons->addWidget(B_OK);
    dialogButtons->addWidget(B_ABBRUCH);

    auto* top = new QHBoxLayout;
    top->addWidget(panelOben1, 1);
    top->addWidget(panelOben2);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(panelUnten1);
    bottom->addStretch(1);
    bottom->addWidget(panelUnten2);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Grid, 1);
    layout->addLayout(bottom);

    // Reading order; the panels would otherwise put the grid first.
    const QList<QWidget*> order = {tab2Spalte, Spaltenanzahl, Spaltenbreite, Grid, B_Einfuegen,
                                   B_Loeschen, B_copy, SpeedButton1, B_OK, B_ABBRUCH};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

void T_tabelle::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window restored after being minimised is shown again by the window system; only an
    // opening takes the text anew, or the edits made so far would be gone.
    if (event->spontaneous())
        return;
    FormActivate();
    B_ABBRUCH->setFocus();
}

void T_tabelle::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        helpContext(kHelpContext);
        return;
    }
    // Enter finishes a cell or a number; it must not close the dialog on the way. A focused
    // button takes Enter itself before it gets here.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void T_tabelle::FormActivate()
{
    tabellentext_ = richEdit1_->selLength() > 0 ? richEdit1_->selText() : richEdit1_->text();
    // What the grid still holds from the last opening is replaced, not taken.
    model_->markUnedited();
    {
        const QSignalBlocker blocker(Spaltenanzahl);
        Spaltenanzahl->setValue(guessColumnCount(tabellentext_));
    }
    SpaltenanzahlChange();
}

void T_tabelle::SpaltenanzahlChange()
{
    const int n = std::max(1, Spaltenanzahl->value());
    // The slider keeps its position in range itself; a changed position re-sizes the columns.
    const int proposed = (cellAreaWidth() - 20 - n) / n;
    Spaltenbreite->setValue(proposed);
    tab2SpalteClick();
}

void T_tabelle::SpaltenbreiteChange()
{
    {
        const QSignalBlocker blocker(Spaltenbreite);
        Spaltenbreite->setMaximum(std::max(kMinColumnWidth, cellAreaWidth() - 25));
    }
    Grid->horizontalHeader()->setDefaultSectionSize(Spaltenbreite->value());
}

void T_tabelle::tab2SpalteClick()
{
    // A cell button or a header drag changes the grid after the focus has left it, or without
    // the focus ever being there, so no grid exit need have followed: a re-fill starts from
    // the table as the user last left it all the same.
    if (model_->isEdited())
        GridExit();
    CellGrid grid;
    fillGrid(grid, tabellentext_, tab2Spalte->isChecked(), std::max(1, Spaltenanzahl->value()));
    model_->setGrid(std::move(grid));
}

void T_tabelle::GridExit()
{
    tabellentext_ = gridToText(model_->grid());
    model_->markUnedited();
}

void T_tabelle::B_OKClick()
{
    GridExit();
    // A manual line break inside a cell went out as a vertical tab; it comes back as one.
    QString text = tabellentext_;
    text.replace(QLatin1Char('\v'), QChar::LineSeparator);
    if (richEdit1_->selLength() > 0)
        richEdit1_->setSelText(text);
    else
        richEdit1_->setText(text);
    accept();
}

void T_tabelle::B_copyClick()
{
    tabTxt->setText(gridToText(model_->grid()));
    tabTxt->select(0, 9999999);
    copySelectionToClipboard(*tabTxt);
    tabTxt->hide();
    B_ABBRUCH->setFocus();
}

void T_tabelle::B_LoeschenClick()
{
    const QModelIndex current = Grid->currentIndex();
    if (!current.isValid())
        return;
    const CellGrid& grid = model_->grid();
    if (!grid.cell(current.row(), current.column()).isEmpty()
        && !prompts().question(this, B_Loeschen->statusTip(), QStringLiteral("Vellix")))
        return;
    model_->deleteCell(current.row(), current.column());
}

void T_tabelle::B_EinfuegenClick()
{
    const QModelIndex current = Grid->currentIndex();
    if (!current.isValid())
        return;
    model_->insertCell(current.row(), current.column());
}

void T_tabelle::SpeedButton1Click()
{
    helpTopic(QStringLiteral("tabellenbearbeitung"));
}

int T_tabelle::cellAreaWidth() const
{
    return Grid->width() - rowHandleWidth_;
}

bool T_tabelle::isInGrid(const QWidget* widget) const
{
    return widget && (widget == Grid || Grid->isAncestorOf(widget));
}

void T_tabelle::onFocusChanged(QWidget* old, QWidget* now)
{
    // The cell editor has handed its text to the model by now; the table as last edited
    // becomes the text every later re-fill starts from.
    if (isInGrid(old) && !isInGrid(now))
        GridExit();
}

void T_tabelle::onColumnMoved(int /*logical*/, int oldVisual, int newVisual)
{
    // A dragged column moves its data, so that what the user sees is what becomes text; the
    // header itself goes back to plain order.
    QHeaderView* header = Grid->horizontalHeader();
    {
        const QSignalBlocker blocker(header);
        header->moveSection(newVisual, oldVisual);
    }
    model_->moveColumn(oldVisual, newVisual);
    Grid->setCurrentIndex(model_->index(Grid->currentIndex().row(), newVisual));
}

void T_tabelle::onRowMoved(int /*logical*/, int oldVisual, int newVisual)
{
    // As with columns: the cells move, the handles stay in plain order.
    QHeaderView* rowHandles = Grid->verticalHeader();
    {
        const QSignalBlocker blocker(rowHandles);
        rowHandles->moveSection(newVisual, oldVisual);
    }
    model_->moveRow(oldVisual, newVisual);
    Grid->setCurrentIndex(model_->index(newVisual, std::max(0, Grid->currentIndex().column())));
}

} // namespace vellix
