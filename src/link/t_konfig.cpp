// SPDX-License-Identifier: GPL-3.0-or-later
#include "t_konfig.h"

#include "com_port_interface.h"
#include "language/component_texts.h"
#include "pair_rule.h"
#include "platform/context_menu_key.h"
#include "platform/help.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vellix {

namespace {

// The help context of the dialog and of the controls with a topic of their own.
constexpr char kHelpContextProperty[] = "helpContext";

const QStringList kLanguages = {QStringLiteral("DEUTSCH"), QStringLiteral("ENGLISH"),
                                QStringLiteral("FRANÇAIS"), QStringLiteral("ESPAÑOL"),
                                QStringLiteral("ITALIANO")};

QLabel* makeLabel(const char* name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QComboBox* makeList(const char* name, const QStringList& entries, QWidget* parent)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QLatin1String(name));
    list->addItems(entries);
    list->setCurrentIndex(-1);
    return list;
}

QProgressBar* makeGauge(const char* name, int value, const QString& style, QWidget* parent)
{
    auto* gauge = new QProgressBar(parent);
    gauge->setObjectName(QLatin1String(name));
    gauge->setRange(0, 100);
    gauge->setValue(value);
    gauge->setFormat(QStringLiteral("%p%"));
    gauge->setTextVisible(true);
    gauge->setAlignment(Qt::AlignCenter);
    gauge->setStyleSheet(style);
    return gauge;
}

} // namespace

T_Konfig::T_Konfig(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("T_Konfig"));
    setWindowTitle(QStringLiteral("VELLIX-Konfiguration"));
    setModal(true);
    setProperty(kHelpContextProperty, 5);
    setFixedWidth(446);
    resize(446, 240);

    // The hint under the pen fields: visible while Panel1 is hidden (the pen is searched).
    L_suche = makeLabel("L_suche", QStringLiteral("Bitte VELLIX mit PC verbinden und einschalten !"), this);
    L_suche->setAlignment(Qt::AlignCenter);
    L_suche->setWordWrap(true);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAutoFillBackground(true);
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);

    auto* L_Version = makeLabel("L_Version", QStringLiteral("Version"), Panel1);
    Version = new QLineEdit(QStringLiteral("??"), Panel1);
    Version->setObjectName(QStringLiteral("Version"));
    // Read-only, but reached by Tab and by a click: a screen reader reads the firmware
    // version out, and F1 there opens the field's own topic. It keeps the look of a field
    // the user cannot edit.
    Version->setReadOnly(true);
    Version->setProperty(kHelpContextProperty, 1);
    {
        QPalette p = Version->palette();
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            p.setColor(group, QPalette::Base, QApplication::palette().color(QPalette::Mid));
            p.setColor(group, QPalette::Text, QApplication::palette().color(QPalette::WindowText));
        }
        Version->setPalette(p);
    }
    L_Version->setBuddy(Version);

    auto* L_Speicher = makeLabel("L_Speicher", QStringLiteral("Belegter Speicherplatz"), Panel1);
    GaugeSpeicher = makeGauge("GaugeSpeicher", 20,
        QStringLiteral("QProgressBar { background: #90ee90; color: #00ffff; border: 1px solid gray; }"
                       "QProgressBar::chunk { background: #008000; }"), Panel1);
    L_Speicher->setBuddy(GaugeSpeicher);
    auto* L_Bat = makeLabel("L_Bat", QStringLiteral("Batteriespannung"), Panel1);
    GaugeSpannung = makeGauge("GaugeSpannung", 75,
        QStringLiteral("QProgressBar { background: #ff0000; color: black; border: 1px solid gray; }"
                       "QProgressBar::chunk { background: #90ee90; }"), Panel1);
    L_Bat->setBuddy(GaugeSpannung);

    L_CyMenuesprache = makeLabel("L_CyMenuesprache", QStringLiteral("Bediensprache"), Panel1);
    SpracheMenue = makeList("SpracheMenue", kLanguages, Panel1);
    L_CyMenuesprache->setBuddy(SpracheMenue);
    L_CyMenuesprache->installEventFilter(this);
    auto* L_Quellsprache = makeLabel("L_Quellsprache", QStringLiteral("Textsprache (Quellsprache)"), Panel1);
    SpracheQuelle = makeList("SpracheQuelle", kLanguages, Panel1);
    L_Quellsprache->setBuddy(SpracheQuelle);

    grid->addWidget(L_Version, 0, 0);
    grid->addWidget(Version, 0, 1);
    grid->addWidget(L_Speicher, 1, 0);
    grid->addWidget(GaugeSpeicher, 1, 1);
    grid->addWidget(L_Bat, 2, 0);
    grid->addWidget(GaugeSpannung, 2, 1);
    grid->addWidget(L_CyMenuesprache, 3, 0);
    grid->addWidget(SpracheMenue, 3, 1);
    grid->addWidget(L_Quellsprache, 4, 0);
    grid->addWidget(SpracheQuelle, 4, 1);

    // The mode group lies below the lists, outside the normal height of the dialog.
    betriebsartBox = new QGroupBox(QStringLiteral("Betriebsart"), Panel1);
    betriebsartBox->setObjectName(QStringLiteral("betriebsartBox"));
    RB_texterfassung = new QRadioButton(QStringLiteral("Text erfassen"), betriebsartBox);
    RB_texterfassung->setObjectName(QStringLiteral("RB_texterfassung"));
    setHint(RB_texterfassung, QStringLiteral("Lesestift wird Texte erfassen (einscannen)."));
    RB_uebersetzen = new QRadioButton(QStringLiteral("Übersetzen"), betriebsartBox);
    RB_uebersetzen->setObjectName(QStringLiteral("RB_uebersetzen"));
    setHint(RB_uebersetzen, QStringLiteral("Lesestift wird gemäß eingestellter Quell- und Zielsprache übersetzen."));
    auto* L_zielsprache = makeLabel("L_zielsprache", QStringLiteral("Zielsprache"), betriebsartBox);
    SpracheZiel = makeList("SpracheZiel", kLanguages.mid(0, 2), betriebsartBox);
    L_zielsprache->setBuddy(SpracheZiel);
    auto* groupGrid = new QGridLayout(betriebsartBox);
    groupGrid->addWidget(RB_texterfassung, 0, 0);
    groupGrid->addWidget(RB_uebersetzen, 1, 0);
    groupGrid->addWidget(L_zielsprache, 2, 0);
    groupGrid->addWidget(SpracheZiel, 2, 1);
    groupGrid->setColumnStretch(1, 1);
    betriebsartBox->hide();

    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->addLayout(grid);
    panelLayout->addWidget(betriebsartBox);
    panelLayout->addStretch(1);

    auto* Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(41);
    auto* SpeedButton1 = new QToolButton(Panel2);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setIcon(QIcon::fromTheme(QStringLiteral("help-contents"),
                                           style()->standardIcon(QStyle::SP_MessageBoxQuestion)));
    SpeedButton1->setIconSize(QSize(20, 20));
    SpeedButton1->setAutoRaise(true);
    // The window's table has no entry for the button: it carries its hint, which also names
    // it, in every language.
    setLanguageHints(SpeedButton1, {QStringLiteral("Hilfe|Hilfe zur Lesestift-Konfiguration anzeigen."),
                                    QStringLiteral("Help|Shows help on the VELLIX configuration"),
                                    QStringLiteral("Aide|Affiche l'aide sur la configuration du stylo lecteur."),
                                    QStringLiteral("Ayuda|Muestra la ayuda sobre la configuración del estilo lector."),
                                    QStringLiteral("Guida|Mostra la guida sulla configurazione della penna lettrice.")});
    B_OK = new QPushButton(QStringLiteral("OK"), Panel2);
    B_OK->setObjectName(QStringLiteral("B_OK"));
    B_OK->setDefault(true);
    B_OK->setEnabled(false);
    setHint(B_OK, QStringLiteral("Konfigurationsdaten an Lesestift senden."));
    B_Abbruch = new QPushButton(QStringLiteral("Abbrechen"), Panel2);
    B_Abbruch->setObjectName(QStringLiteral("B_Abbruch"));
    setHint(B_Abbruch, QStringLiteral("Lesestift-Konfiguration unverändert lassen."));
    auto* buttons = new QHBoxLayout(Panel2);
    // The panel is 41 pixels high: the default margins would squeeze the help button.
    buttons->setContentsMargins(9, 4, 9, 4);
    buttons->addWidget(SpeedButton1);
    buttons->addStretch(1);
    buttons->addWidget(B_OK);
    buttons->addWidget(B_Abbruch);

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    // Panel1 and L_suche share the area above the buttons; L_suche shows through only
    // while Panel1 is hidden.
    auto* area = new QGridLayout;
    area->addWidget(L_suche, 0, 0);
    area->addWidget(Panel1, 0, 0);
    top->addLayout(area, 1);
    top->addWidget(Panel2);

    const auto change = [this] { SpracheQuelleChange(); };
    for (QComboBox* list : {SpracheMenue, SpracheQuelle, SpracheZiel})
        connect(list, qOverload<int>(&QComboBox::activated), this, change);
    // A mode button that becomes checked runs the rule, also when the program checks it.
    for (QRadioButton* rb : {RB_texterfassung, RB_uebersetzen})
        connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                SpracheQuelleChange();
        });
    connect(B_OK, &QPushButton::clicked, this, &T_Konfig::B_OKClick);
    connect(B_Abbruch, &QPushButton::clicked, this, &T_Konfig::B_AbbruchClick);
    connect(SpeedButton1, &QToolButton::clicked, this, &T_Konfig::SpeedButton1Click);

    setTabOrder(Version, SpracheMenue);
    setTabOrder(SpracheMenue, SpracheQuelle);
    setTabOrder(SpracheQuelle, RB_texterfassung);
    setTabOrder(RB_texterfassung, RB_uebersetzen);
    setTabOrder(RB_uebersetzen, SpracheZiel);
    setTabOrder(SpracheZiel, SpeedButton1);
    setTabOrder(SpeedButton1, B_OK);
    setTabOrder(B_OK, B_Abbruch);
}

void T_Konfig::selectEntry(QComboBox* list, int index)
{
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

void T_Konfig::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void T_Konfig::FormActivate()
{
    Panel1->hide();
    // OK stays off until the pen's reply is shown: otherwise a second opening could write
    // the values left from the previous use before the pen has answered.
    B_OK->setEnabled(false);
    B_Abbruch->setFocus();
    if (startRead)
        startRead();
}

void T_Konfig::checkModeButton(QRadioButton* button)
{
    button->setChecked(true);
}

void T_Konfig::SpracheQuelleChange()
{
    if (applyingRule_)
        return;
    applyingRule_ = true;
    PairRuleState state;
    QWidget* focus = QApplication::focusWidget();
    state.targetSideFocused = focus == SpracheZiel || focus == RB_uebersetzen;
    state.translateChecked = RB_uebersetzen->isChecked();
    state.source = SpracheQuelle->currentIndex();
    state.target = SpracheZiel->currentIndex();
    const PairRuleOutcome out = applyPairRule(state);
    selectEntry(SpracheQuelle, out.source);
    selectEntry(SpracheZiel, out.target);
    if (out.checkCapture)
        checkModeButton(RB_texterfassung);
    B_OK->setEnabled(Panel1->isVisible());
    applyingRule_ = false;
}

std::array<std::uint8_t, 5> T_Konfig::configurationRecord() const
{
    return {0x03,
            static_cast<std::uint8_t>(RB_texterfassung->isChecked() ? 0 : 1),
            static_cast<std::uint8_t>(SpracheMenue->currentIndex() & 0xFF),
            static_cast<std::uint8_t>(SpracheQuelle->currentIndex() & 0xFF),
            static_cast<std::uint8_t>(SpracheZiel->currentIndex() & 0xFF)};
}

void T_Konfig::readStatusRecord(ComPortInterface& port, std::uint8_t& replyByte)
{
    // Each field takes its byte only when it is waiting: a reply cut short leaves the
    // remaining fields as they were.
    checkModeButton(RB_uebersetzen);
    if (port.byteReady())
        replyByte = port.readByte();
    if (port.byteReady())
        selectEntry(SpracheMenue, port.readByte());
    if (port.byteReady()) {
        selectEntry(SpracheQuelle, port.readByte());
        penTextLanguage_ = SpracheQuelle->currentIndex();
    }
    if (port.byteReady())
        selectEntry(SpracheZiel, port.readByte());
    if (port.byteReady())
        GaugeSpeicher->setValue(std::clamp(100 - int(port.readByte()), 0, 100));
    if (port.byteReady())
        GaugeSpannung->setValue(std::clamp(int(port.readByte()) * 34, 0, 100));
    Version->setText(QStringLiteral("QUORB"));
    if (port.byteReady()) {
        // Only the major number's arrival is tested; a reply cut between the two version
        // bytes fails on the minor number with the port's own error.
        const int major = port.readByte();
        const int minor = port.readByte();
        Version->setText(QStringLiteral("    %1.%2").arg(major).arg(minor));
    }
    checkModeButton(replyByte == 0 ? RB_texterfassung : RB_uebersetzen);
}

std::array<std::uint8_t, 4> T_Konfig::configurationBytes()
{
    const auto record = configurationRecord();
    penTextLanguage_ = SpracheQuelle->currentIndex();
    return {record[1], record[2], record[3], record[4]};
}

void T_Konfig::showPanel()
{
    Panel1->show();
}

void T_Konfig::closeDialog()
{
    if (isVisible())
        reject();
}

void T_Konfig::B_OKClick()
{
    if (startWrite)
        startWrite();
    accept();
}

void T_Konfig::B_AbbruchClick()
{
    if (setLinkOffline)
        setLinkOffline();
    reject();
}

void T_Konfig::FormDblClick()
{
    Panel1->show();
}

void T_Konfig::L_CyMenuespracheDblClick()
{
    betriebsartBox->show();
    setFixedHeight(400);
}

void T_Konfig::SpeedButton1Click()
{
    helpTopic(QStringLiteral("konfiguration"));
}

void T_Konfig::mouseDoubleClickEvent(QMouseEvent* event)
{
    FormDblClick();
    QDialog::mouseDoubleClickEvent(event);
}

bool T_Konfig::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == L_CyMenuesprache && event->type() == QEvent::MouseButtonDblClick) {
        L_CyMenuespracheDblClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

QMenu* T_Konfig::popUpContextMenu(const QPoint& globalPos)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("KonfigContextMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);

    // The fields can be shown without waiting for the pen, as the double click on the
    // dialog's surface does: then they hold the values of the previous use.
    QAction* fields = menu->addAction(textInLanguageOf(this, {
        QStringLiteral("Felder anzeigen"), QStringLiteral("Show Fields"), QStringLiteral("Afficher les champs"),
        QStringLiteral("Mostrar los campos"), QStringLiteral("Mostra i campi")}));
    fields->setObjectName(QStringLiteral("showFields"));
    fields->setEnabled(Panel1->isHidden());
    connect(fields, &QAction::triggered, this, &T_Konfig::FormDblClick);

    // The mode group, as the double click on "Bediensprache": offered where that label is
    // to be seen, and as long as the group is still hidden.
    QAction* mode = menu->addAction(textInLanguageOf(this, {
        QStringLiteral("Betriebsart anzeigen"), QStringLiteral("Show Operating Mode"),
        QStringLiteral("Afficher le mode de fonctionnement"), QStringLiteral("Mostrar el modo de funcionamiento"),
        QStringLiteral("Mostra la modalità di funzionamento")}));
    mode->setObjectName(QStringLiteral("showMode"));
    mode->setEnabled(!Panel1->isHidden() && betriebsartBox->isHidden());
    connect(mode, &QAction::triggered, this, &T_Konfig::L_CyMenuespracheDblClick);

    menu->popup(globalPos);
    // Enter takes the entry that applies now, and a screen reader reads it out at once.
    for (QAction* a : menu->actions()) {
        if (a->isEnabled()) {
            menu->setActiveAction(a);
            break;
        }
    }
    return menu;
}

void T_Konfig::contextMenuEvent(QContextMenuEvent* event)
{
    popUpContextMenu(event->globalPos());
    event->accept();
}

void T_Konfig::keyPressEvent(QKeyEvent* event)
{
    if (isContextMenuKey(*event)) {
        popUpContextMenu(contextMenuPosition(*this));
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_F1) {
        // The topic of the focused control, else of the dialog.
        int context = 0;
        for (const QObject* o = focusWidget(); o && context <= 0; o = o == this ? nullptr : o->parent())
            context = o->property(kHelpContextProperty).toInt();
        helpContext(context > 0 ? context : property(kHelpContextProperty).toInt());
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace vellix
