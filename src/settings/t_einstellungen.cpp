// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/t_einstellungen.h"

#include "platform/context_menu_key.h"
#include "platform/help.h"
#include "platform/prompts.h"
#include "settings/colour_panel.h"
#include "settings/data_folder.h"
#include "settings/load_track_bar.h"
#include "settings/private_profile.h"
#include "settings/serial_devices.h"
#include "doctor/serial_device_scan.h"
#include "settings/settings_file.h"
#include "settings/settings_store.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace vellix {

namespace {

const char* const helpFiles[languageCount] = {"Vellx_d.hlp", "Vellx_e.hlp", "Vellx_f.hlp", "Vellx_s.hlp",
                                              "Vellx_i.hlp"};

// The device field is this program's own addition on Linux and has no entries in the
// translation tables, so it carries its texts itself.
// The same holds for the name of the background-load track bar, which has no label: screen
// readers need a name for it in the interface language, and for the context menu entry that
// shows or hides it.
struct DeviceTexts {
    const char* label;
    const char* hint;
    const char* loadName;
    const char* showLoad;
};
const DeviceTexts deviceTexts[languageCount] = {
    {"Gerät", "Gerätedatei, die dieser COM-Port öffnet (z. B. /dev/ttyUSB0)", "Hintergrundlast",
     "Regler für Hintergrundlast anzeigen"},
    {"Device", "Device file this COM port opens (for example /dev/ttyUSB0)", "Background load",
     "Show Background Load Slider"},
    {"Périphérique", "Fichier de périphérique ouvert par ce port COM (par exemple /dev/ttyUSB0)",
     "Charge de fond", "Afficher le curseur de charge de fond"},
    {"Dispositivo", "Archivo de dispositivo que abre este puerto COM (por ejemplo /dev/ttyUSB0)",
     "Carga de fondo", "Mostrar el control de carga de fondo"},
    {"Dispositivo", "File di dispositivo aperto da questa porta COM (ad esempio /dev/ttyUSB0)",
     "Carico di fondo", "Mostra il cursore del carico di fondo"},
};

} // namespace

T_Einstellungen::T_Einstellungen(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("T_Einstellungen"));
    setWindowTitle(QStringLiteral("PC-Einstellungen"));
    setProperty("helpContext", 3);

    PageControl1 = new QTabWidget;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The page captions end in blanks that widen their tabs; the dialog grows to show both
    // tabs whole rather than hiding one behind scroll arrows.
    PageControl1->tabBar()->setUsesScrollButtons(false);
    PageControl1->tabBar()->setElideMode(Qt::ElideNone);
    buildBasicPage();
    buildTextPage();
    buildSpeechPage();
    buildButtonPanel();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(Panel1);

    comDevices_.reserve(comPortCount);
    for (int n = 1; n <= comPortCount; ++n)
        comDevices_.append(defaultComDevice(n));
    loadedComDevices_ = comDevices_;
    retranslateLinuxControls(0);
    setRecord(PcSettings{});

    connect(ComPort, &QComboBox::activated, this, &T_Einstellungen::ComPortChange);
    connect(SprachePC, &QComboBox::activated, this, &T_Einstellungen::SprachePCChange);
    connect(Trennzeichen, &QComboBox::activated, this, &T_Einstellungen::TrennzeichenChange);
    connect(ComDevice, &QComboBox::editTextChanged, this, [this](const QString& text) {
        const int n = ComPort->currentIndex();
        if (!showingComDevice_ && n >= 0)
            comDevices_[n] = text.trimmed();
    });
    connect(ComDevice, &QComboBox::activated, this, [this](int index) {
        const QString path = ComDevice->itemData(index).toString();
        if (!path.isEmpty())
            ComDevice->setEditText(path);
    });
    connect(fensterpos, &QPushButton::clicked, this, &T_Einstellungen::fensterposClick);
    connect(farbe[0], &ColourPanel::clicked, this, &T_Einstellungen::farbe0Click);
    connect(farbe[1], &ColourPanel::clicked, this, &T_Einstellungen::farbe1Click);
    connect(farbe[2], &ColourPanel::clicked, this, &T_Einstellungen::farbe2Click);
    connect(farbe[3], &ColourPanel::clicked, this, &T_Einstellungen::farbe3Click);
    connect(FarbeEdit, &ColourPanel::clicked, this, &T_Einstellungen::FarbeEditClick);
    connect(SpeedButton1, &QToolButton::clicked, this, &T_Einstellungen::SpeedButton1Click);
    connect(B_OK, &QPushButton::clicked, this, &T_Einstellungen::B_OKClick);
    connect(B_ABBRUCH, &QPushButton::clicked, this, &QDialog::reject);
    datenDir->installEventFilter(this);
    L_ComPort->installEventFilter(this);
    L_Speed->installEventFilter(this);

    resize(556, 385);
}

T_Einstellungen::~T_Einstellungen() = default;

PcSettings T_Einstellungen::record() const
{
    PcSettings s;
    s.comPortIndex = ComPort->currentIndex();
    s.speedIndex = Speed->currentIndex();
    s.sprachePcIndex = SprachePC->currentIndex();
    s.trennzeichenIndex = Trennzeichen->currentIndex();
    s.showFarbe = showFarbe->isChecked();
    s.showSize = showSize->isChecked();
    s.showBold = showBold->isChecked();
    s.showKursiv = showKursiv->isChecked();
    s.showLastBlank = showLastBlank->isChecked();
    s.autoLoad = AutoLoad->isChecked();
    s.autoDelete = AutoDelete->isChecked();
    s.autoSave = AutoSave->isChecked();
    s.showTransmit = showtransmit->isChecked();
    s.tavikTrennzeichen = tavikTrennzeichen_;
    s.schriftMonospace = SchriftMonospace->text();
    s.datenDir = normaliseDataFolder(datenDir->text());
    s.last = Last->value();
    for (int i = 0; i < 4; ++i) {
        s.schrifthoehe[i] = schrifthoehe[i]->value();
        s.farbe[i] = farbe[i]->colorRef();
    }
    s.farbeEdit = FarbeEdit->colorRef();
    s.uebersetzungszeilen = uebersetzungszeilen->value();
    s.comDevice = comDevice(s.comPortNumber());
    s.vorleseTempo = VorleseTempo->value();
    s.vorleseStimme = vorleseStimmeOf();
    s.buchstabieren = Buchstabieren->isChecked();
    return s;
}

void T_Einstellungen::setRecord(const PcSettings& s)
{
    ComPort->setCurrentIndex(listIndexOrNone(s.comPortIndex, comPortCount));
    Speed->setCurrentIndex(listIndexOrNone(s.speedIndex, speedCount));
    SprachePC->setCurrentIndex(listIndexOrNone(s.sprachePcIndex, languageCount));
    Trennzeichen->setCurrentIndex(listIndexOrNone(s.trennzeichenIndex, separatorCount));
    showFarbe->setChecked(s.showFarbe);
    showSize->setChecked(s.showSize);
    showBold->setChecked(s.showBold);
    showKursiv->setChecked(s.showKursiv);
    showLastBlank->setChecked(s.showLastBlank);
    AutoLoad->setChecked(s.autoLoad);
    AutoDelete->setChecked(s.autoDelete);
    AutoSave->setChecked(s.autoSave);
    showtransmit->setChecked(s.showTransmit);
    tavikTrennzeichen_ = s.tavikTrennzeichen;
    SchriftMonospace->setText(s.schriftMonospace);
    datenDir->setText(s.datenDir);
    Last->setValue(s.last);
    for (int i = 0; i < 4; ++i) {
        schrifthoehe[i]->setValue(s.schrifthoehe[i]);
        farbe[i]->setColorRef(s.farbe[i]);
    }
    FarbeEdit->setColorRef(s.farbeEdit);
    uebersetzungszeilen->setValue(s.uebersetzungszeilen);
    VorleseTempo->setValue(s.vorleseTempo);
    showVorleseStimme(s.vorleseStimme);
    Buchstabieren->setChecked(s.buchstabieren);
    const int n = s.comPortNumber();
    if (n > 0 && !s.comDevice.isEmpty())
        comDevices_[n - 1] = s.comDevice;
    showComDevice();
}

void T_Einstellungen::setAutoSave(bool on)
{
    AutoSave->setChecked(on);
}

QString T_Einstellungen::comDevice(int comNumber) const
{
    if (comNumber < 1 || comNumber > comDevices_.size())
        return defaultComDevice(comNumber);
    const QString device = comDevices_.at(comNumber - 1);
    return device.isEmpty() ? defaultComDevice(comNumber) : device;
}

bool T_Einstellungen::useComDevice(int comNumber, const QString& device)
{
    if (comNumber < 1 || comNumber > comDevices_.size())
        return false;
    const bool written = runGuarded(this, [&] {
        PrivateProfile ini(settingsFilePath());
        ini.writeString(settingsSection(), QStringLiteral("ComDevice%1").arg(comNumber), device);
    });
    if (!written)
        return false;
    comDevices_[comNumber - 1] = device;
    loadedComDevices_[comNumber - 1] = device;
    showComDevice();
    return true;
}

void T_Einstellungen::showComDevice()
{
    const int n = ComPort->currentIndex();
    showingComDevice_ = true;
    // The list follows what is plugged in now (a USB adapter may have come since).
    const QStringList present = listSerialDevices(deviceRoots_.dev);
    QStringList shown;
    for (int i = 0; i < ComDevice->count(); ++i)
        shown << ComDevice->itemData(i).toString();
    if (shown != present) {
        ComDevice->clear();
        // Each entry says what the device is, as the connection doctor describes it; the
        // field itself takes only the path (see the activated handler).
        for (const QString& path : present) {
            const doctor::SerialDeviceInfo info = doctor::describeDevice(deviceRoots_, path);
            const QString text = info.isUsb() ? path + QStringLiteral(" – ") + info.description() : path;
            ComDevice->addItem(text, path);
            ComDevice->setItemData(ComDevice->count() - 1, text, Qt::ToolTipRole);
            ComDevice->setItemData(ComDevice->count() - 1, text, Qt::AccessibleTextRole);
        }
    }
    ComDevice->setEnabled(n >= 0);
    ComDevice->setEditText(n >= 0 ? comDevices_.at(n) : QString());
    showingComDevice_ = false;
}

void T_Einstellungen::retranslateLinuxControls(int language)
{
    if (language < 0 || language >= languageCount)
        return;
    textLanguage_ = language;
    L_ComDevice->setText(QString::fromUtf8(deviceTexts[language].label));
    const QString hint = QString::fromUtf8(deviceTexts[language].hint);
    ComDevice->setToolTip(hint);
    ComDevice->setStatusTip(hint);
    ComDevice->setAccessibleDescription(hint);
    // The typing field of the device list is what has the focus; it takes the list's label.
    ComDevice->lineEdit()->setAccessibleName(L_ComDevice->text());
    ComDevice->lineEdit()->setAccessibleDescription(hint);
    Last->setAccessibleName(QString::fromUtf8(deviceTexts[language].loadName));
    // A read-only field in a group box has no label of its own: the group names it.
    SchriftMonospace->setAccessibleName(BoxMonospace->title());
    retranslateSpeechPage();
}

void T_Einstellungen::FormActivate()
{
    PageControl1->setCurrentIndex(0);
    {
        const PrivateProfile ini(settingsFilePath());
        comDevices_ = readComDevices(ini);
        loadedComDevices_ = comDevices_;
        setRecord(readPcSettings(ini));
    }
    // The stored language first: the folder check may ask a question, at start the first
    // thing the program says, and it must come in that language, Qt's own buttons included,
    // not in the one the windows were made in. A Cancel there thus leaves the language
    // applied; only the rest of the load is skipped.
    SprachePCChange();
    if (!datenDirExit())
        return;
    TrennzeichenChange();
}

void T_Einstellungen::B_OKClick()
{
    // Return in the folder field reaches OK without leaving the field.
    datenDir->setText(normaliseDataFolder(datenDir->text()));
    const bool saved = runGuarded(this, [this] {
        PrivateProfile ini(settingsFilePath());
        writePcSettings(ini, record());
        for (int n = 1; n <= comPortCount; ++n)
            if (comDevices_.at(n - 1) != loadedComDevices_.at(n - 1)) {
                ini.writeString(settingsSection(), QStringLiteral("ComDevice%1").arg(n), comDevices_.at(n - 1));
                loadedComDevices_[n - 1] = comDevices_.at(n - 1);
            }
    });
    // A refused write leaves the dialog open, so that nothing the user set is lost unseen.
    if (saved)
        accept();
}

void T_Einstellungen::done(int result)
{
    QDialog::done(result);
    FormDeactivate();
}

void T_Einstellungen::FormDeactivate()
{
    if (ComPort->currentIndex() < 0) {
        prompts().message(this, tx_comport->text(), applicationTitle());
        if (hooks_.closeMainWindow)
            hooks_.closeMainWindow();
        return;
    }
    if (!hooks_.rederiveLinkValues)
        return;
    try {
        hooks_.rederiveLinkValues();
    } catch (...) {
        // The link reports port trouble itself when it next talks to the pen.
    }
}

void T_Einstellungen::ComPortChange()
{
    showComDevice();
    if (hooks_.cancelTransfer)
        hooks_.cancelTransfer();
}

void T_Einstellungen::SprachePCChange()
{
    // The switch sets the texts of the dialog's controls from its table; these two hold the
    // user's values.
    const QString folder = datenDir->text();
    const QString typeface = SchriftMonospace->text();
    const int language = SprachePC->currentIndex();
    if (hooks_.switchLanguage)
        hooks_.switchLanguage(language < 0 ? 255 : language);
    datenDir->setText(folder);
    SchriftMonospace->setText(typeface);
    if (language >= 0 && language < languageCount) {
        setHelpFile(QString::fromLatin1(helpFiles[language]));
        retranslateLinuxControls(language);
    } else {
        prompts().beep();
    }
    // The language is chosen here, with the dialog open: it grows where the new texts need
    // more room (and keeps its size otherwise, so that it does not jump about).
    if (isVisible()) {
        for (QLayout* l : findChildren<QLayout*>())
            l->invalidate();
        layout()->activate();
        setFixedSize(sizeHint().expandedTo(size()));
    }
}

void T_Einstellungen::TrennzeichenChange()
{
    // The separator code is derived from the list whenever it is read (TrennzeichenChar), so
    // there is nothing to keep in step here.
}

bool T_Einstellungen::datenDirExit()
{
    if (checkingFolder_)
        return true;
    checkingFolder_ = true;
    const QString folder = normaliseDataFolder(datenDir->text());
    if (datenDir->text() != folder)
        datenDir->setText(folder);
    DataFolderCheckIo io;
    io.textWindowHasText = hooks_.textWindowHasText;
    io.writeAutomaticSave = hooks_.writeAutomaticSave;
    io.newFolderQuestion = hooks_.word ? hooks_.word(QStringLiteral("@newDir")) : QStringLiteral("Neuen Ordner anlegen?");
    const DataFolderCheckResult result = checkDataFolder(this, folder, io);
    checkingFolder_ = false;
    if (result.outcome == DataFolderCheckResult::Cancelled) {
        AutoSave->setChecked(false);
        prompts().error(this, result.error);
        return false;
    }
    if (hooks_.setDocumentFolder)
        hooks_.setDocumentFolder(folder);
    return true;
}

void T_Einstellungen::fensterposClick()
{
    runGuarded(this, [this] {
        if (mainWindow_)
            writeWindowPosition(windowPositionOf(*mainWindow_));
    });
}

void T_Einstellungen::SchriftMonospaceMouseDown()
{
    QFont font;
    font.setFamily(SchriftMonospace->text());
    // Only the name is taken: size, style and colour of scanned text have their own settings.
    if (prompts().chooseFont(this, font))
        SchriftMonospace->setText(font.family());
}

void T_Einstellungen::chooseColour(ColourPanel* panel)
{
    QColor colour = colorFromRef(panel->colorRef());
    if (prompts().chooseColor(this, colour))
        panel->setColorRef(colorRefOf(colour));
}

void T_Einstellungen::farbe0Click() { chooseColour(farbe[0]); }
void T_Einstellungen::farbe1Click() { chooseColour(farbe[1]); }
void T_Einstellungen::farbe2Click() { chooseColour(farbe[2]); }
void T_Einstellungen::farbe3Click() { chooseColour(farbe[3]); }
void T_Einstellungen::FarbeEditClick() { chooseColour(FarbeEdit); }

void T_Einstellungen::toggleLoadTrackBar()
{
    Last->setHidden(!Last->isHidden());
}

void T_Einstellungen::L_ComPortDblClick() { toggleLoadTrackBar(); }
void T_Einstellungen::L_SpeedDblClick() { toggleLoadTrackBar(); }

void T_Einstellungen::SpeedButton1Click()
{
    helpTopic(QStringLiteral("einstellungen"));
}

void T_Einstellungen::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    FormActivate();
    // The first field has the focus, not the page tabs above it.
    ComPort->setFocus(Qt::OtherFocusReason);
    // A fixed border: as large as the design asks, larger only where a language's texts
    // need it.
    setFixedSize(sizeHint().expandedTo(QSize(556, 385)));
    QScreen* screen = mainWindow_ ? mainWindow_->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void T_Einstellungen::popUpContextMenu(const QPoint& globalPos)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("EinstellungenContextMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* load = menu->addAction(QString::fromUtf8(deviceTexts[textLanguage_].showLoad));
    load->setObjectName(QStringLiteral("showLoad"));
    load->setCheckable(true);
    load->setChecked(!Last->isHidden());
    connect(load, &QAction::triggered, this, &T_Einstellungen::toggleLoadTrackBar);
    menu->popup(globalPos);
    // Enter takes the entry at once, and a screen reader reads it out.
    menu->setActiveAction(load);
}

void T_Einstellungen::contextMenuEvent(QContextMenuEvent* event)
{
    popUpContextMenu(event->globalPos());
    event->accept();
}

void T_Einstellungen::keyPressEvent(QKeyEvent* event)
{
    if (isContextMenuKey(*event)) {
        popUpContextMenu(contextMenuPosition(*this));
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_F1) {
        const QWidget* w = focusWidget();
        const QVariant context = w ? w->property("helpContext") : QVariant();
        helpContext(context.isValid() ? context.toInt() : property("helpContext").toInt());
        return;
    }
    QDialog::keyPressEvent(event);
}

bool T_Einstellungen::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusOut:
        // Leaving the field for another control of the dialog; a message box or menu
        // taking the focus for a moment is no exit.
        if (watched == datenDir) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                datenDirExit();
        }
        break;
    case QEvent::MouseButtonPress:
        if (watched == SchriftMonospace) {
            SchriftMonospaceMouseDown();
            return true;
        }
        break;
    case QEvent::KeyPress:
        if (watched == SchriftMonospace) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
                SchriftMonospaceMouseDown();
                return true;
            }
        }
        break;
    case QEvent::MouseButtonDblClick:
        if (watched == L_ComPort) {
            L_ComPortDblClick();
            return true;
        }
        if (watched == L_Speed) {
            L_SpeedDblClick();
            return true;
        }
        break;
    case QEvent::ToolTipChange:
        // Fields without a label of their own are named by their hint in every language.
        if (auto* w = qobject_cast<QWidget*>(watched);
            w && (qobject_cast<QSpinBox*>(w) || w == SpeedButton1) && !w->toolTip().isEmpty())
            w->setAccessibleName(w->toolTip());
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vellix
