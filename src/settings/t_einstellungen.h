// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// T_Einstellungen, the PC settings dialog. Its controls are the live settings record: what
// the user changes is in effect for the whole program at once, OK writes the record to the
// settings file, Abbrechen closes without writing, and every showing loads the file again.
// Readers take the record with record() at the moment they need a value.

#include "doctor/system_roots.h"
#include "settings/pc_settings.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace vellix {

class ColourPanel;
class LoadTrackBar;

// What the dialog asks of other windows; the program entry wires them. Any hook may be left
// empty.
struct EinstellungenHooks {
    // Switches the interface language of every window (255 = no selection).
    std::function<void(int language)> switchLanguage;
    // A message of the dialog's translation table ("@newDir") in the interface language.
    std::function<QString(const QString& id)> word;
    // True when the main window's text window holds text.
    std::function<bool()> textWindowHasText;
    // The main window's automatic save writer: the document to the path; raises
    // vellix::Error when the write fails.
    std::function<void(const QString& path)> writeAutomaticSave;
    // First folder of the main window's open and save dialogs.
    std::function<void(const QString& folder)> setDocumentFolder;
    // Ends a running pen connection at once (the main window's UebertragungAbbrechenClick).
    std::function<void()> cancelTransfer;
    // Derives the link's speed and waiting values anew and starts the automatic fetch where
    // due (the link window's FormCreate). Errors it raises are dropped.
    std::function<void()> rederiveLinkValues;
    // Closes the main window, which ends the program unless its close query refuses.
    std::function<void()> closeMainWindow;
};

class T_Einstellungen : public QDialog {
    Q_OBJECT
public:
    explicit T_Einstellungen(QWidget* parent = nullptr);
    ~T_Einstellungen() override;

    void setHooks(EinstellungenHooks hooks) { hooks_ = std::move(hooks); }
    // The window whose bounds "Fensterposition merken" remembers.
    void setMainWindow(QWidget* mainWindow) { mainWindow_ = mainWindow; }

    // The record as the controls hold it now; the data folder comes normalised.
    PcSettings record() const;
    // Puts a record into the controls (no handler runs).
    void setRecord(const PcSettings& settings);
    // The main window switches automatic saving off when an automatic save fails.
    void setAutoSave(bool on);
    std::uint8_t TrennzeichenChar() const { return record().trennzeichenChar(); }
    // The device that COM n opens as the dialog holds it now (edits count before OK).
    QString comDevice(int comNumber) const;
    // Makes device the one of COM comNumber and writes that key to the settings file at
    // once (the pen finder's choice); false when the write was refused, which is shown.
    bool useComDevice(int comNumber, const QString& device);
    // The voice variants the synthesiser offers, listed after the language's own voice.
    void setVoiceVariants(const QStringList& variants);
    // The system folders the device list is read from (a fixture tree in tests).
    void setDeviceRoots(const doctor::SystemRoots& roots) { deviceRoots_ = roots; }

public slots:
    // Load: fills the controls from the settings file, checks the data folder and applies
    // the language. Runs on every showing; the program calls it once after creation.
    void FormActivate();
    // Save: writes the record to the settings file and closes the dialog.
    void B_OKClick();
    // Port check when the dialog closes.
    void FormDeactivate();
    void ComPortChange();
    void SprachePCChange();
    void TrennzeichenChange();
    // Normalises the data folder and checks it; false when the user cancelled the check.
    bool datenDirExit();
    void fensterposClick();
    void SchriftMonospaceMouseDown();
    void farbe0Click();
    void farbe1Click();
    void farbe2Click();
    void farbe3Click();
    void FarbeEditClick();
    void L_ComPortDblClick();
    void L_SpeedDblClick();
    void SpeedButton1Click();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The dialog's context menu (menu key, Shift+F10, right click) offers what the double
    // click on the port or speed label does, for those who work without a mouse.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void popUpContextMenu(const QPoint& globalPos);
    void buildBasicPage();
    void buildTextPage();
    void buildButtonPanel();
    void buildSpeechPage();
    void retranslateSpeechPage();
    QString vorleseStimmeOf() const;
    void showVorleseStimme(const QString& variant);
    void chooseColour(ColourPanel* panel);
    void showComDevice();
    void retranslateLinuxControls(int language);
    void toggleLoadTrackBar();

    EinstellungenHooks hooks_;
    QPointer<QWidget> mainWindow_;
    bool tavikTrennzeichen_ = false; // kept and written back, no control shows it
    doctor::SystemRoots deviceRoots_;
    QStringList comDevices_;         // device of COM 1..12 as edited
    QStringList loadedComDevices_;   // as the file held them at the last load
    bool checkingFolder_ = false;
    bool showingComDevice_ = false;
    int textLanguage_ = 0;           // language of the texts this dialog sets itself

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;

    QLabel* L_ComPort = nullptr;
    QComboBox* ComPort = nullptr;
    QLabel* L_ComDevice = nullptr;
    QComboBox* ComDevice = nullptr;
    QLabel* tx_comport = nullptr;
    QLabel* L_Speed = nullptr;
    QComboBox* Speed = nullptr;
    QLabel* L_Language = nullptr;
    QComboBox* SprachePC = nullptr;
    QLabel* L_Translate = nullptr;
    QSpinBox* uebersetzungszeilen = nullptr;
    QCheckBox* AutoLoad = nullptr;
    QCheckBox* AutoDelete = nullptr;
    QCheckBox* AutoSave = nullptr;
    QCheckBox* showtransmit = nullptr;
    QPushButton* fensterpos = nullptr;
    QLabel* L_datendir = nullptr;
    QLineEdit* datenDir = nullptr;

    QGroupBox* BoxSchriftHoehe = nullptr;
    QSpinBox* schrifthoehe[4] = {};
    QCheckBox* showSize = nullptr;
    QGroupBox* BoxQualitaet = nullptr;
    ColourPanel* farbe[4] = {};
    QCheckBox* showFarbe = nullptr;
    QGroupBox* BoxMonospace = nullptr;
    QLineEdit* SchriftMonospace = nullptr;
    QGroupBox* BoxEdit = nullptr;
    ColourPanel* FarbeEdit = nullptr;
    QLabel* L_Trennzeichen = nullptr;
    QComboBox* Trennzeichen = nullptr;
    QCheckBox* showBold = nullptr;
    QCheckBox* showKursiv = nullptr;
    QCheckBox* showLastBlank = nullptr;

    QWidget* TabSheet3 = nullptr;
    QLabel* L_VorleseStimme = nullptr;
    QComboBox* VorleseStimme = nullptr;
    QLabel* L_VorleseTempo = nullptr;
    QSpinBox* VorleseTempo = nullptr;
    QCheckBox* Buchstabieren = nullptr;

    QFrame* Panel1 = nullptr;
    LoadTrackBar* Last = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QPushButton* B_OK = nullptr;
    QPushButton* B_ABBRUCH = nullptr;
};

} // namespace vellix
