// SPDX-License-Identifier: GPL-3.0-or-later
// The controls of the settings dialog, with their German design texts; the translation
// tables give the other languages by object name.
#include "settings/t_einstellungen.h"

#include "settings/colour_panel.h"
#include "settings/load_track_bar.h"
#include "settings/private_profile.h"
#include "settings/serial_devices.h"
#include "settings/settings_store.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace vellix {

namespace {

// Returns the widget with its own type kept, so a constructor call can be named inline and still
// be stored in a typed member. The name is read as Latin-1, so it should stay plain ASCII.
template <typename W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// "short|long": the short part is the tool tip, the long part the status tip and the
// description a screen reader gives.
void setHint(QWidget* w, const QString& hint)
{
    // Only the first bar splits. For "a|b|c" the tool tip is "a", and the status tip and
    // description are "b|c". Without a bar, all three get the whole hint, as the size fields'
    // "Kleine Schrifthöhe" does.
    const qsizetype bar = hint.indexOf(u'|');
    const QString shortPart = bar < 0 ? hint : hint.left(bar);
    const QString longPart = bar < 0 ? hint : hint.mid(bar + 1);
    w->setToolTip(shortPart);
    w->setStatusTip(longPart);
    w->setAccessibleDescription(longPart);
}

// Word wrap is on so long German captions fit the first column; labels that sit in a row beside
// their field turn it off again. With a null buddy the label gets no field to focus.
QLabel* label(const QString& text, const char* name, QWidget* buddy)
{
    auto* l = named(new QLabel(text), name);
    l->setWordWrap(true);
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

// AdjustToContents sizes the box to its widest entry, so none of these lists needs a fixed width.
// Items keep their given order, so an entry's index is its position in the list.
QComboBox* dropDown(const char* name, const QStringList& items)
{
    auto* c = named(new QComboBox, name);
    c->addItems(items);
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return c;
}

QCheckBox* checkBox(const QString& text, const char* name)
{
    return named(new QCheckBox(text), name);
}

// The range is set before any value, so a value set later is clamped into lo..hi.
QSpinBox* numberField(const char* name, int lo, int hi)
{
    auto* s = named(new QSpinBox, name);
    s->setRange(lo, hi);
    return s;
}

} // namespace

// Each row advances with row++ in its last addWidget call, so a row can be inserted without
// renumbering the ones below. PageControl1 must already exist.
void T_Einstellungen::buildBasicPage()
{
    TabSheet1 = named(new QWidget, "TabSheet1");
    // Pads the tab's caption with 13 spaces, which widens the tab.
    PageControl1->addTab(TabSheet1, QStringLiteral("Grundeinstellungen") + QString(13, u' '));
    auto* grid = new QGridLayout(TabSheet1);
    grid->setColumnStretch(0, 1);
    int row = 0;

    QStringList ports;
    // Port numbers start at 1. With comPortCount 4 the entries are "1" to "4", so index i is port
    // i+1; a count of zero or less leaves the box empty.
    for (int n = 1; n <= comPortCount; ++n)
        ports << QString::number(n);
    ComPort = dropDown("ComPort", ports);
    L_ComPort = label(QStringLiteral("COM-Port, an welchen der Lesestift angeschlossen ist"), "L_ComPort", ComPort);
    ComDevice = named(new QComboBox, "ComDevice");
    ComDevice->setEditable(true);
    // Text typed into the device field stays in its edit line; Enter does not add it to the list.
    ComDevice->setInsertPolicy(QComboBox::NoInsert);
    ComDevice->setMinimumWidth(170);
    L_ComDevice = label(QString(), "L_ComDevice", ComDevice);
    L_ComDevice->setWordWrap(false);
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(ComPort);
    portRow->addSpacing(8);
    portRow->addWidget(L_ComDevice);
    portRow->addWidget(ComDevice, 1);
    grid->addWidget(L_ComPort, row, 0);
    // The increment sits in the second call, so the label and the port row share one grid row.
    grid->addLayout(portRow, row++, 1);

    tx_comport = named(new QLabel(QStringLiteral("COM Port muß eingestellt werden !")), "tx_comport");
    // Hidden at first; its grid row is still reserved, so showing it later does not move the other
    // rows' indices.
    tx_comport->hide();
    grid->addWidget(tx_comport, row++, 0, 1, 2);

    // The number before each semicolon equals the entry's index, e.g. index 4 reads "4; 9600".
    Speed = dropDown("Speed", {QStringLiteral("0; 300"), QStringLiteral("1; 1200"), QStringLiteral("2; 2400"),
                               QStringLiteral("3; 4800"), QStringLiteral("4; 9600"), QStringLiteral("5; 19200"),
                               QStringLiteral("6; 38400"), QStringLiteral("7; 57600"), QStringLiteral("8; 115200")});
    // Up to speedCount entries are listed before the popup scrolls.
    Speed->setMaxVisibleItems(speedCount);
    L_Speed = label(QStringLiteral("Übertragungsgeschwindigkeit (Lesestift --> PC)"), "L_Speed", Speed);
    // On one line: wrapped, the arrow "-->" of some languages breaks in two. The port's longer
    // label wraps within the width this one sets.
    L_Speed->setWordWrap(false);
    grid->addWidget(L_Speed, row, 0);
    grid->addWidget(Speed, row++, 1, Qt::AlignLeft);

    SprachePC = dropDown("SprachePC", {QStringLiteral("DEUTSCH"), QStringLiteral("ENGLISH"),
                                       QString::fromUtf8("FRANÇAIS"), QString::fromUtf8("ESPAÑOL"),
                                       QStringLiteral("ITALIANO")});
    L_Language = label(QStringLiteral("Sprache der Bedienoberfläche am PC"), "L_Language", SprachePC);
    grid->addWidget(L_Language, row, 0);
    grid->addWidget(SprachePC, row++, 1, Qt::AlignLeft);

    // The number of kept translated words has no visible control; it only travels with the
    // record between the file and the link.
    uebersetzungszeilen = numberField("uebersetzungszeilen", uebersetzungszeilenMin, uebersetzungszeilenMax);
    L_Translate = label(QStringLiteral("Anzahl der nicht zu löschenden übersetzten Wörter"), "L_Translate",
                        uebersetzungszeilen);
    // The casts give the initializer list one element type. Hidden and disabled, the pair takes no
    // space and never receives focus, but the spin box still holds its value.
    for (QWidget* w : {static_cast<QWidget*>(uebersetzungszeilen), static_cast<QWidget*>(L_Translate)}) {
        w->hide();
        w->setEnabled(false);
    }
    grid->addWidget(L_Translate, row, 0);
    grid->addWidget(uebersetzungszeilen, row++, 1, Qt::AlignLeft);

    AutoLoad = checkBox(QStringLiteral("Text bei Programmstart automatisch aus Lesestift-Speicher laden"), "AutoLoad");
    AutoDelete = checkBox(QStringLiteral("Lesestift-Speicher nach Textübertragung automatisch löschen"), "AutoDelete");
    AutoSave = checkBox(QStringLiteral("Textfensterinhalt automatisch sichern in LastTXT.rtf"), "AutoSave");
    showtransmit = checkBox(QStringLiteral("Text während der Übertragung am Bildschirm anzeigen (langsam!)"),
                            "showtransmit");
    // Each check box gets its own row spanning both columns, in the order listed.
    for (QCheckBox* c : {AutoLoad, AutoDelete, AutoSave, showtransmit})
        grid->addWidget(c, row++, 0, 1, 2);

    fensterpos = named(new QPushButton(QStringLiteral("Fensterposition merken")), "fensterpos");
    grid->addWidget(fensterpos, row++, 0, 1, 2);

    datenDir = named(new QLineEdit, "datenDir");
    // Folder paths on Linux are often longer than the 90 characters the field once held; it
    // takes what the settings file can give back whole.
    datenDir->setMaxLength(PrivateProfile::maxValueLength);
    L_datendir = label(QStringLiteral("Ordner"), "L_datendir", datenDir);
    L_datendir->setWordWrap(false);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(L_datendir);
    folderRow->addWidget(datenDir, 1);
    grid->addLayout(folderRow, row++, 0, 1, 2);
    // Stretch on the row after the last control keeps all rows packed at the top when the page
    // grows.
    grid->setRowStretch(row, 1);
}

void T_Einstellungen::buildTextPage()
{
    TabSheet2 = named(new QWidget, "TabSheet2");
    PageControl1->addTab(TabSheet2, QStringLiteral("Darstellung des mit dem Lesestift erfaßten Textes") + QString(5, u' '));
    auto* grid = new QGridLayout(TabSheet2);

    BoxSchriftHoehe = named(new QGroupBox(QStringLiteral("Schriftgröße (klein, mittel, groß, sehr groß)")),
                            "BoxSchriftHoehe");
    auto* sizes = new QGridLayout(BoxSchriftHoehe);
    const QString sizeHints[4] = {QStringLiteral("Kleine Schrifthöhe"), QStringLiteral("Mittelgroße Schrifthöhe"),
                                  QStringLiteral("Große Schrifthöhe"), QStringLiteral("Sehr große Schrifthöhe")};
    for (int i = 0; i < 4; ++i) {
        // numberField takes a const char*. The temporary QByteArray from toLatin1 lives until the
        // end of this full expression, which is long enough for named to copy it into the object
        // name. This gives "schrifthoehe0" to "schrifthoehe3".
        schrifthoehe[i] = numberField(QStringLiteral("schrifthoehe%1").arg(i).toLatin1().constData(),
                                      schrifthoeheMin, schrifthoeheMax);
        schrifthoehe[i]->installEventFilter(this); // the hint names the field for screen readers
        setHint(schrifthoehe[i], sizeHints[i]);
        // The accessible name repeats the hint, so a screen reader names each of the four
        // otherwise unlabelled fields.
        schrifthoehe[i]->setAccessibleName(sizeHints[i]);
        sizes->addWidget(schrifthoehe[i], 0, i);
    }
    showSize = checkBox(QStringLiteral("Größe anzeigen"), "showSize");
    sizes->addWidget(showSize, 1, 0, 1, 4);

    BoxQualitaet = named(new QGroupBox(QStringLiteral("Scan-Qualität (sehr gut, gut, mittel, schlecht)")), "BoxQualitaet");
    auto* quality = new QGridLayout(BoxQualitaet);
    const QString qualityNames[4] = {QStringLiteral("Sehr gut"), QStringLiteral("Gut"), QStringLiteral("Mittel"),
                                     QStringLiteral("Schlecht")};
    for (int i = 0; i < 4; ++i) {
        farbe[i] = new ColourPanel(qualityNames[i]);
        // Object names run "farbe0" to "farbe3", in the quality order sehr gut, gut, mittel,
        // schlecht.
        farbe[i]->setObjectName(QStringLiteral("farbe%1").arg(i));
        quality->addWidget(farbe[i], 0, i);
    }
    showFarbe = checkBox(QStringLiteral("Farbe anzeigen"), "showFarbe");
    quality->addWidget(showFarbe, 1, 0, 1, 4);

    BoxMonospace = named(new QGroupBox(QStringLiteral("Schriftart")), "BoxMonospace");
    auto* font = new QVBoxLayout(BoxMonospace);
    SchriftMonospace = named(new QLineEdit, "SchriftMonospace");
    // The typeface field cannot be typed into. Its pointing cursor and this dialog's event filter
    // make it act on clicks instead.
    SchriftMonospace->setReadOnly(true);
    SchriftMonospace->setCursor(Qt::PointingHandCursor);
    SchriftMonospace->installEventFilter(this);
    font->addWidget(SchriftMonospace);

    BoxEdit = named(new QGroupBox(QStringLiteral("Änderungen")), "BoxEdit");
    auto* edit = new QVBoxLayout(BoxEdit);
    FarbeEdit = new ColourPanel(QStringLiteral("Editierfarbe"));
    FarbeEdit->setObjectName(QStringLiteral("FarbeEdit"));
    setHint(FarbeEdit, QStringLiteral("Schriftfarbe für manuelle Änderungen."));
    edit->addWidget(FarbeEdit);

    Trennzeichen = dropDown("Trennzeichen", {QStringLiteral("TAB"), QStringLiteral("BLANK"), QStringLiteral("LF"),
                                             QStringLiteral("NONE")});
    L_Trennzeichen = label(QStringLiteral("Trennzeichen für Lesevorgang"), "L_Trennzeichen", Trennzeichen);
    L_Trennzeichen->setWordWrap(false);
    auto* separatorRow = new QHBoxLayout;
    separatorRow->addWidget(L_Trennzeichen);
    separatorRow->addWidget(Trennzeichen);
    separatorRow->addStretch(1);

    showBold = checkBox(QStringLiteral("Eingescannter Text in Fettdruck"), "showBold");
    showKursiv = checkBox(QStringLiteral("Eingescannter Text in Kursivschrift"), "showKursiv");
    showLastBlank = checkBox(QStringLiteral("Letztes Blank eines Lesevorgangs anzeigen"), "showLastBlank");

    // Sizes and quality sit in column 0, and the typeface and editing colour sit in column 1. The
    // stretch of 3 to 2 below gives the left groups more of any extra width.
    grid->addWidget(BoxSchriftHoehe, 0, 0);
    grid->addWidget(BoxQualitaet, 1, 0);
    grid->addWidget(BoxMonospace, 0, 1);
    grid->addWidget(BoxEdit, 1, 1);
    grid->addLayout(separatorRow, 2, 0, 1, 2);
    grid->addWidget(showBold, 3, 0, 1, 2);
    grid->addWidget(showKursiv, 4, 0, 1, 2);
    grid->addWidget(showLastBlank, 5, 0, 1, 2);
    grid->setRowStretch(6, 1);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);

    // Tab reads the groups row by row, as the eye does: sizes, typeface, colours, editing
    // colour, then the rows below.
    const QList<QWidget*> order = {schrifthoehe[0], schrifthoehe[1], schrifthoehe[2], schrifthoehe[3], showSize,
                                   SchriftMonospace, farbe[0], farbe[1], farbe[2], farbe[3], showFarbe, FarbeEdit,
                                   Trennzeichen, showBold, showKursiv, showLastBlank};
    // Links each widget to the next, so the chain runs through all 16 entries in list order.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

void T_Einstellungen::buildButtonPanel()
{
    Panel1 = named(new QFrame, "Panel1");
    // The bar has a fixed height; its row lays out the track bar, a stretch, and then the buttons.
    Panel1->setFixedHeight(50);
    auto* row = new QHBoxLayout(Panel1);

    Last = named(new LoadTrackBar, "Last");
    // The marked span of 3 to 10 lies within lastMin..lastMax only if that range covers it. The
    // bar starts hidden.
    Last->setRange(lastMin, lastMax);
    Last->setMarkedRange(3, 10);
    Last->setMinimumWidth(200);
    Last->hide();
    row->addWidget(Last);
    // The stretch pushes the help, OK and cancel buttons to the right edge.
    row->addStretch(1);

    SpeedButton1 = named(new QToolButton, "SpeedButton1");
    // An icon, not a caption: the translation table gives this button an empty text.
    SpeedButton1->setIcon(QIcon::fromTheme(QStringLiteral("help-contents"),
                                           style()->standardIcon(QStyle::SP_MessageBoxQuestion)));
    SpeedButton1->setIconSize(QSize(20, 20));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->installEventFilter(this);
    setHint(SpeedButton1, QStringLiteral("Hilfe"));  // named by its hint (see eventFilter)
    row->addWidget(SpeedButton1);

    B_OK = named(new QPushButton(QStringLiteral("OK")), "B_OK");
    // As the default button, OK is triggered by Enter from any field that does not take the key
    // itself.
    B_OK->setDefault(true);
    row->addWidget(B_OK);
    B_ABBRUCH = named(new QPushButton(QStringLiteral("Abbrechen")), "B_ABBRUCH");
    B_ABBRUCH->setProperty("helpContext", 9);
    row->addWidget(B_ABBRUCH);
}

} // namespace vellix
