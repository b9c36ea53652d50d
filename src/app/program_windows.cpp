// SPDX-License-Identifier: GPL-3.0-or-later
#include "program_windows.h"

#include "doubt_marks.h"
#include "archive/archive_keeper.h"
#include "archive/t_archiv.h"

#include "editor/editing_aids.h"
#include "editor/rich_edit.h"
#include "editor/t_info.h"
#include "editor/t_main.h"
#include "editor/status_line.h"
#include "editor/t_suchen.h"
#include "doctor/device_watcher.h"
#include "doctor/serial_device_scan.h"
#include "doctor/t_doctor.h"
#include "language/help_window.h"
#include "language/language_switch.h"
#include "language/t_base_multi_lang.h"
#include "language/t_multi_lang.h"
#include "link/serial/com_port_settings.h"
#include "link/serial/t_apd_com_port.h"
#include "link/t_konfig.h"
#include "link/t_rs232.h"
#include "platform/prompts.h"
#include "proofing/proofing_context.h"
#include "proofing/t_proofread.h"
#include "settings/private_profile.h"
#include "settings/settings_file.h"
#include "settings/t_einstellungen.h"
#include "table/t_tabelle.h"
#include "editor/read_aloud_commands.h"
#include "editor/spoken_word_marker.h"
#include "speech/espeak_engine.h"
#include "speech/qt_audio_output.h"

#include <QAction>
#include <QFileInfo>
#include <QApplication>
#include <QDialog>
#include <QComboBox>
#include <QLabel>
#include <QTextDocument>
#include <QTimer>
#include <QLineEdit>
#include <QTimer>

namespace vellix {

ProgramWindows::ProgramWindows() = default;
ProgramWindows::~ProgramWindows() = default;
ProgramWindows::ProgramWindows(ProgramWindows&&) noexcept = default;
ProgramWindows& ProgramWindows::operator=(ProgramWindows&&) noexcept = default;

namespace {

// The modal dialogs hold back the main window and the windows that belong to it (the find
// window), not the whole program: the help window, which belongs to none of them, stays
// usable beside a dialog that opened it, to be read, scrolled, searched and closed while the
// dialog waits.
void blockMainWindowOnly(QDialog* dialog)
{
    dialog->setWindowModality(Qt::WindowModal);
}

// The end of loading a window: its translation table takes the current language.
template <typename Window>
Window* finishLoading(ProgramWindows& w, Window* window, const char* tableName)
{
    installMultiLang(window, QString::fromLatin1(tableName));
    w.created.append(window);
    return window;
}

void createMain(ProgramWindows& w)
{
    w.main = std::make_unique<T_Main>();
    T_Main* main = finishLoading(w, w.main.get(), "T_Main");
    main->wordById = [main](const QString& id) { return wordById(main, id); };
    // Closing the main window ends the program, whatever other window is still open.
    QObject::connect(main, &T_Main::closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

// The settings dialog: its creation loads the settings, which switches the interface
// language of the windows that exist so far.
void createEinstellungen(ProgramWindows& w)
{
    T_Main* main = w.main.get();
    w.einstellungen = std::make_unique<T_Einstellungen>(main);
    T_Einstellungen* e = finishLoading(w, w.einstellungen.get(), "T_Einstellungen");
    e->setMainWindow(main);
    blockMainWindowOnly(e);

    EinstellungenHooks hooks;
    hooks.switchLanguage = [](int index) {
        TBaseMultiLang::SetGlobalLanguage(static_cast<quint8>(index));
        if (index >= 0 && index < helpFiles().size())
            installQtTranslation(index);
    };
    hooks.word = [e](const QString& id) { return wordById(e, id); };
    hooks.textWindowHasText = [main] { return !main->RichEdit1->isEmptyText(); };
    hooks.writeAutomaticSave = [main](const QString& path) { main->saveDocumentCopy(path); };
    hooks.setDocumentFolder = [main](const QString& folder) { main->setDocumentFolder(folder); };
    hooks.closeMainWindow = [main] { main->close(); };
    // The link window comes later; until it exists there is nothing to cancel or derive.
    hooks.cancelTransfer = [link = w.linkSlot] {
        if (*link)
            (*link)->UebertragungAbbrechenClick();
    };
    hooks.rederiveLinkValues = [link = w.linkSlot] {
        if (*link)
            (*link)->FormCreate();
    };
    e->setHooks(std::move(hooks));

    main->settings = [e] { return e->record(); };
    main->switchAutoSaveOff = [e] { e->setAutoSave(false); };
    main->showSettings = [e] { e->exec(); };
    // The serial layer opens the device the dialog names for a COM number, as edited.
    TApdComPort::setDefaultDeviceResolver([e](int comNumber) { return e->comDevice(comNumber); });

    e->FormActivate();
}

void createInfo(ProgramWindows& w)
{
    w.info = std::make_unique<T_Info>(w.main->RichEdit1, w.main.get());
    T_Info* info = finishLoading(w, w.info.get(), "T_Info");
    blockMainWindowOnly(info);
    w.main->showInfo = [info] { info->exec(); };
}

void createKonfig(ProgramWindows& w)
{
    w.konfig = std::make_unique<T_Konfig>(w.main.get());
    T_Konfig* konfig = finishLoading(w, w.konfig.get(), "T_Konfig");
    blockMainWindowOnly(konfig);
    w.main->showKonfig = [konfig] { konfig->exec(); };
}

void createSuchen(ProgramWindows& w)
{
    w.suchen = std::make_unique<T_Suchen>(w.main->RichEdit1, w.main.get());
    w.main->findWindow = finishLoading(w, w.suchen.get(), "T_Suchen");
}

// The link window: its creation derives the line values and, with automatic loading on and
// an empty text window, starts a fetch.
void createRs232(ProgramWindows& w)
{
    T_Einstellungen* e = w.einstellungen.get();
    w.rs232 = std::make_unique<T_RS232>(std::make_unique<TApdComPort>(ComPortSettings::penLink()),
                                        *w.main, [e] { return e->record(); });
    T_RS232* link = finishLoading(w, w.rs232.get(), "T_RS232");
    *w.linkSlot = link;
    link->setConfigExchange(w.konfig.get());

    T_Main* main = w.main.get();
    main->fetchText = [link] { link->B_TavikClick(); };
    main->erasePen = [link] { link->TavikLoeschenClick(); };
    main->cancelTransfer = [link] { link->UebertragungAbbrechenClick(); };
    T_Konfig* konfig = w.konfig.get();
    konfig->startRead = [link] { link->startReadConfiguration(); };
    konfig->startWrite = [link] { link->startWriteConfiguration(); };
    konfig->setLinkOffline = [link] { link->cancelConfiguration(); };
    w.info->setCharsLoadedProvider([link] { return link->charsLoaded(); });

    link->FormCreate();
}

void createTabelle(ProgramWindows& w)
{
    w.tabelle = std::make_unique<T_tabelle>(w.main->RichEdit1, w.main.get());
    T_tabelle* tabelle = finishLoading(w, w.tabelle.get(), "T_tabelle");
    blockMainWindowOnly(tabelle);
    w.main->showTabelle = [tabelle] { tabelle->exec(); };
}

// The editing commands of the main window work on its text window.
void connectEditingAids(ProgramWindows& w)
{
    T_Main* main = w.main.get();
    w.editingAids = std::make_unique<EditingAids>(main->RichEdit1, main);
    EditingAids* aids = w.editingAids.get();
    T_Einstellungen* e = w.einstellungen.get();
    aids->setSettingsProvider([e] { return e->record(); });
    aids->setFontWarningProvider([main] { return main->tx_schriftart->text(); });
    aids->setWordProvider([main](const QString& id) { return main->wordById ? main->wordById(id) : id; });

    const std::pair<const char*, void (EditingAids::*)()> commands[] = {
        {"EditCutItem", &EditingAids::EditCut},
        {"EditCopyItem", &EditingAids::EditCopy},
        {"EditPasteItem", &EditingAids::EditPaste},
        {"EditLoeschenItem", &EditingAids::EditLoeschenItemClick},
        {"EditSelectallItem", &EditingAids::EditSelectallItemClick},
        {"EditUmbruch", &EditingAids::B_UmbruchClick},
        {"Tabulatorweite", &EditingAids::TabulatorweiteClick},
        {"Format1", &EditingAids::Format1Click},
        {"http1", &EditingAids::httpClick},
    };
    for (const auto& command : commands) {
        const auto handler = command.second;
        QObject::connect(main->action(QString::fromLatin1(command.first)), &QAction::triggered, aids,
                         [main, aids, handler] { runGuarded(main, [&] { (aids->*handler)(); }); });
    }
}

// The connection doctor, and the watch on the serial devices that keeps the link and the
// status line up to date as adapters are plugged in and pulled out.
void createDoctor(ProgramWindows& w)
{
    T_Main* main = w.main.get();
    T_Einstellungen* e = w.einstellungen.get();
    T_RS232* link = w.rs232.get();
    w.doctor = std::make_unique<T_Doctor>(main);
    T_Doctor* doctorWindow = finishLoading(w, w.doctor.get(), "T_Doctor");
    doctorWindow->followLanguage();
    T_Doctor::Hooks hooks;
    hooks.comNumber = [e] { return e->record().comPortNumber(); };
    hooks.comDevice = [e](int n) { return e->comDevice(n); };
    hooks.releasePort = [link] { return link->releasePort(); };
    hooks.useDevice = [e](int n, const QString& device) { return e->useComDevice(n, device); };
    // A fetch that failed for want of a device (the automatic one at start) starts on the
    // device Find Pen chose; otherwise "COM PORT ?" clears.
    hooks.deviceChanged = [link] { link->deviceReturned(); };
    doctorWindow->setHooks(std::move(hooks));
    main->showDoctor = [doctorWindow] { doctorWindow->showAndCheck(); };

    const doctor::SystemRoots roots;
    w.deviceWatcher = std::make_unique<doctor::DeviceWatcher>(
        roots.dev, [e] { return e->comDevice(e->record().comPortNumber()); });
    doctor::DeviceWatcher* watcher = w.deviceWatcher.get();
    QObject::connect(watcher, &doctor::DeviceWatcher::deviceAppeared, link, [link] { link->deviceReturned(); });
    QObject::connect(watcher, &doctor::DeviceWatcher::deviceGone, link, [link] { link->deviceGone(); });
    QObject::connect(watcher, &doctor::DeviceWatcher::serialDevicesChanged, main,
                     [main, doctorWindow, roots](const QStringList& appeared, const QStringList& vanished) {
                         QStringList lines;
                         for (const QString& path : appeared) {
                             const doctor::SerialDeviceInfo info = doctor::describeDevice(roots, path);
                             const QString what = info.isUsb() ? info.name + QStringLiteral(" – ") + info.description()
                                                               : info.name;
                             lines << wordById(doctorWindow, QStringLiteral("@plugged")).arg(what);
                         }
                         for (const QString& path : vanished)
                             lines << wordById(doctorWindow, QStringLiteral("@unplugged")).arg(QFileInfo(path).fileName());
                         main->StatusLine->setPanelText(1, lines.join(QStringLiteral("; ")));
                     });
}

// Reading aloud: espeak-ng for the voice, the desktop's default sound output for the sound.
// The pen's text language, once the pen has told it, chooses the voice.
void createReadAloud(ProgramWindows& w)
{
    T_Main* main = w.main.get();
    T_Einstellungen* e = w.einstellungen.get();
    T_Konfig* konfig = w.konfig.get();
    w.speechEngine = std::make_unique<speech::EspeakEngine>();
    auto* commands = new ReadAloudCommands(main, *w.speechEngine,
                                           [] { return std::make_unique<speech::QtAudioOutput>(); });
    ReadAloudHooks hooks;
    hooks.settings = [e] { return e->record(); };
    hooks.penTextLanguage = [konfig] { return konfig->penTextLanguage(); };
    // The proofreading's dictionary and finder: its language is the next best guess of the
    // text's, and a word it doubts (misspelled or badly scanned) is spelled out.
    if (ProofingContext* proofing = w.proofing.get()) {
        hooks.dictionaryLanguage = [proofing] {
            static const char* const codes[] = {"de", "en", "fr", "es", "it"};
            for (int i = 0; i < 5; ++i)
                if (proofing->dictionary().startsWith(QLatin1String(codes[i])))
                    return i;
            return -1;
        };
        QTextDocument* doc = main->RichEdit1->document();
        hooks.doubtful = [proofing, doc](int position, int length) {
            return !proofing->finder().inRange(*doc, position, position + length).empty();
        };
    }
    commands->setHooks(std::move(hooks));
    commands->followLanguage();
    // The text window shows one source of marks: the spoken word's, with the doubtful words
    // beneath it.
    if (ProofingContext* proofing = w.proofing.get()) {
        RichEdit* text = main->RichEdit1;
        commands->highlight().setUnderlyingSource([text, proofing](int from, int to) {
            return to <= from ? std::vector<TextMarker>{} : doubtMarks(proofing->finder(), *text->document(), from, to);
        });
    }
    // The voice list needs the synthesiser started, which can wait until the window shows.
    QTimer::singleShot(0, e, [e] { e->setVoiceVariants(speech::EspeakEngine::variants()); });
}

// The proofreading window, the doubtful-word commands (F8, Shift+F8) and the proofing
// context they share with the text window.
void createProofread(ProgramWindows& w)
{
    T_Main* main = w.main.get();
    w.proofing = std::make_unique<ProofingContext>();
    ProofingContext* proofing = w.proofing.get();
    main->setProofing(proofing);
    showDoubtfulWords(main->RichEdit1, w.info.get(), *proofing);
    w.proofread = std::make_unique<T_Proofread>(main->RichEdit1, *proofing, main);
    T_Proofread* proofread = finishLoading(w, w.proofread.get(), "T_Proofread");
    proofread->followLanguage();
    // The pen tells its text language in the configuration exchange, which also fills in its
    // version: until then the language list shows no answer of the pen.
    T_Konfig* konfig = w.konfig.get();
    proofread->penTextLanguage = [konfig] {
        return konfig->Version->text().trimmed().isEmpty() ? -1 : konfig->SpracheQuelle->currentIndex();
    };
    proofread->loadSettings();
    QObject::connect(main->action(QStringLiteral("CheckText")), &QAction::triggered, proofread, [proofread] {
        if (!proofread->isVisible())
            proofread->loadSettings();
        proofread->start();
    });
    for (const auto& [name, backwards] : {std::pair{"NextDoubt", false}, std::pair{"PreviousDoubt", true}}) {
        const bool back = backwards;
        QObject::connect(main->action(QString::fromLatin1(name)), &QAction::triggered, main, [main, proofing, back] {
            T_Proofread::selectNextDoubt(main->RichEdit1, proofing->finder(), back);
        });
    }
}

// The fetch archive: the link stores every fetch in it before the pen may be erased. A file
// that was damaged, or an archive that cannot be used, is told once, after the window shows.
void createArchive(ProgramWindows& w)
{
    T_Main* main = w.main.get();
    T_Einstellungen* e = w.einstellungen.get();
    T_Konfig* konfig = w.konfig.get();
    w.archiveKeeper = std::make_unique<archive::ArchiveKeeper>();
    archive::ArchiveKeeper* keeper = w.archiveKeeper.get();
    keeper->portName = [e] {
        const int n = e->record().comPortNumber();
        return QStringLiteral("COM %1 (%2)").arg(n).arg(e->comDevice(n));
    };
    // Known once the pen's status has been read in this run; "??" until then.
    keeper->penVersion = [konfig] {
        const QString version = konfig->Version->text().trimmed();
        return version.contains(QLatin1Char('?')) ? QString() : version;
    };
    static const QString kKeepDays = QStringLiteral("ArchivTage");
    keeper->keepDays = [] { return std::max(0, PrivateProfile(settingsFilePath()).readInteger(settingsSection(), kKeepDays, 0)); };
    const QString problem = keeper->open();
    w.rs232->setArchiver(keeper);

    w.archiv = std::make_unique<archive::T_Archiv>(&keeper->archive(), main);
    archive::T_Archiv* window = finishLoading(w, w.archiv.get(), "T_Archiv");
    window->followLanguage();
    archive::T_Archiv::Hooks hooks;
    hooks.insertRtf = [main](const QByteArray& rtf) { main->insertRtfAtCaret(rtf); };
    hooks.openRtf = [main](const QByteArray& rtf) { return main->openRtfAsNew(rtf); };
    hooks.keepDays = keeper->keepDays;
    hooks.setKeepDays = [window](int days) {
        runGuarded(window, [&] { PrivateProfile(settingsFilePath()).writeInteger(settingsSection(), kKeepDays, days); });
    };
    hooks.exportFolder = [e] { return e->record().datenDir; };
    window->setHooks(std::move(hooks));
    keeper->changed = [window] {
        if (window->isVisible())
            window->reload();
    };
    main->showArchive = [window] { window->showArchive(); };
    if (!problem.isEmpty())
        QTimer::singleShot(0, main, [main, problem] { prompts().information(main, problem, QStringLiteral("Vellix")); });
}

} // namespace

ProgramWindows createWindows()
{
    // The windows are made in German, their design language, until the settings give theirs:
    // Qt's own buttons speak German with them, also when the stored language does not exist.
    installQtTranslation(0);
    ProgramWindows w;
    w.help = std::make_unique<HelpWindow>();
    w.help->install();

    createMain(w);
    createEinstellungen(w);
    createInfo(w);
    createKonfig(w);
    createSuchen(w);
    connectEditingAids(w);
    createRs232(w);
    createTabelle(w);
    createDoctor(w);
    createProofread(w);
    createArchive(w);
    createReadAloud(w);
    return w;
}

} // namespace vellix
