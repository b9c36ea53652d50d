// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/error.h"
#include "platform/help.h"
#include "settings/colour_panel.h"
#include "settings/private_profile.h"
#include "settings/t_einstellungen.h"
#include "settings_fixture.h"
#include "support/scripted_prompts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace vellix;
using test::ShownPrompt;

namespace {

// Registers itself as the global help viewer for the fixture's lifetime and unregisters on
// destruction. It records each topic request as "file:topic" and each context number in call
// order, and ignores contents and keyword searches.
class RecordingHelp : public HelpViewer {
public:
    RecordingHelp() { setHelpViewer(this); }
    ~RecordingHelp() override { setHelpViewer(nullptr); }
    void showContents(const QString&) override {}
    void showKeywordSearch(const QString&, const QString&) override {}
    void showTopic(const QString& file, const QString& topic) override { topics << file + ":" + topic; }
    void showContext(const QString&, int context) override { contexts << context; }
    QStringList topics;
    QList<int> contexts;
};

// Builds a fresh T_Einstellungen for every test. Its hooks only record calls in the fields below
// or act on the test's own files, so each test can check which side effects happened and how
// often.
class EinstellungenTest : public test::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // The help file is set to the _d variant first, so tests can see whether applying a
        // language changes it, for example to _e for index 1 or _i for index 4.
        setHelpFile(QStringLiteral("Vellx_d.hlp"));
        dialog = std::make_unique<T_Einstellungen>();
        EinstellungenHooks h;
        h.switchLanguage = [this](int language) {
            languages << language;
            // The translation table empties these two fields, as the real switch does.
            field<QLineEdit>("datenDir")->setText(QString());
            field<QLineEdit>("SchriftMonospace")->setText(QString());
        };
        // Only the new-folder question id gets a text; every other id comes back unchanged.
        h.word = [](const QString& id) { return id == "@newDir" ? QStringLiteral("Neuen Ordner anlegen?") : id; };
        // The text window counts as non-empty once a test has put bytes into text. The
        // automatic-save check depends on this.
        h.textWindowHasText = [this] { return !text.isEmpty(); };
        // Records each requested path, then writes the current text there. When the file cannot be
        // created it throws the same Error type the dialog reports, so failure handling is
        // exercised for real.
        h.writeAutomaticSave = [this](const QString& path) {
            savedTo << path;
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly))
                throw Error(QStringLiteral("Cannot create file \"%1\".").arg(path));
            f.write(text);
        };
        h.setDocumentFolder = [this](const QString& folder) { documentFolders << folder; };
        h.cancelTransfer = [this] { ++cancels; };
        // Counts each link re-derivation. With rederiveFails set it throws, so a test can check
        // that the dialog swallows that error.
        h.rederiveLinkValues = [this] {
            ++rederived;
            if (rederiveFails)
                throw Error(QStringLiteral("COM-Port kann nicht geöffnet werden"));
        };
        h.closeMainWindow = [this] { ++mainWindowClosed; };
        dialog->setHooks(h);
    }

    void TearDown() override
    {
        // The dialog is destroyed before the fixture's own teardown runs.
        dialog.reset();
        SettingsFixture::TearDown();
    }

    // Looks a child control up by object name. A missing control records a failure that names it,
    // but the function still returns null to the caller.
    template <typename W>
    W* field(const char* name) const
    {
        W* w = dialog->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Shows the dialog and waits until the window is exposed, so whatever the dialog does when
    // shown has finished before the test continues.
    void showDialog() const
    {
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }

    // A check box reacts to clicks on its box and text, not on the free space beside them.
    void tick(const char* name) const
    {
        auto* box = field<QCheckBox>(name);
        // Six pixels from the left edge at half height lands on the box indicator.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }

    // setCurrentIndex by itself does not emit activated, which Qt emits only for user choices.
    // Emitting it by hand runs the dialog's handlers for a user pick.
    void pick(const char* comboName, int index) const
    {
        auto* combo = field<QComboBox>(comboName);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    // Scripted answers for questions, colours and fonts, plus a log of every prompt and beep the
    // dialog produces.
    test::ScriptedPrompts prompts;
    RecordingHelp help;
    std::unique_ptr<T_Einstellungen> dialog;
    // Each language index passed to switchLanguage, in call order.
    QList<int> languages;
    // Written to LastTXT.rtf by writeAutomaticSave.
    QByteArray text; // content of the text window
    // Every path passed to writeAutomaticSave.
    QStringList savedTo;
    // Every folder handed to setDocumentFolder.
    QStringList documentFolders;
    int cancels = 0;
    int rederived = 0;
    // Set by a test to make the rederive hook throw.
    bool rederiveFails = false;
    int mainWindowClosed = 0;
};

// With no settings file, activation fills the record with defaults and applies language 1, which
// switches the help file to the _e variant. It passes the empty data folder on. Nothing is
// prompted or written, and no automatic save happens because the text window is empty.
TEST_F(EinstellungenTest, FirstStartLoadsDefaultsAndAppliesEnglish)
{
    dialog->FormActivate();
    const PcSettings s = dialog->record();
    EXPECT_EQ(s.comPortNumber(), 2);
    EXPECT_EQ(s.speedIndex, 6);
    EXPECT_EQ(s.trennzeichenIndex, 3);
    EXPECT_TRUE(s.autoLoad);
    EXPECT_TRUE(s.autoSave);
    EXPECT_EQ(s.schriftMonospace, "Courier New");
    EXPECT_EQ(s.datenDir, "");
    EXPECT_EQ(s.last, 3);
    EXPECT_EQ(s.farbeEdit, 16711680);
    EXPECT_EQ(s.comDevice, "/dev/ttyS1");
    EXPECT_EQ(languages, QList<int>{1});
    EXPECT_EQ(helpFile(), "Vellx_e.hlp");
    EXPECT_EQ(documentFolders, QStringList{""});
    EXPECT_TRUE(prompts.shown.isEmpty());
    EXPECT_FALSE(QFile::exists(settingsFilePath())) << "loading must not create the file";
    EXPECT_FALSE(QFile::exists("LastTXT.rtf")) << "an empty text window must not be saved at start";
}

// SprachePC=0 keeps the _d help file. The stored folder gains a final slash, and the font name
// survives the hook clearing both fields. Since this hook sets no labels, the L_ComDevice text
// comes from the dialog itself for each language. Picking index 4 then switches to the _i help
// file and relabels the field.
TEST_F(EinstellungenTest, LanguageApplicationKeepsUserFieldsAcrossTheSwitch)
{
    writeSettings(("[TAVIK]\nSprachePC=0\nSchriftMonospace=DejaVu Sans Mono\nDatenverzeichnis=" + path("w") + "\n")
                      .toUtf8());
    QDir().mkpath(path("w"));
    dialog->FormActivate();
    EXPECT_EQ(languages, QList<int>{0});
    EXPECT_EQ(helpFile(), "Vellx_d.hlp");
    EXPECT_EQ(field<QLineEdit>("datenDir")->text(), path("w") + "/");
    EXPECT_EQ(field<QLineEdit>("SchriftMonospace")->text(), "DejaVu Sans Mono");
    EXPECT_EQ(field<QLabel>("L_ComDevice")->text(), QString::fromUtf8("Gerät"));

    pick("SprachePC", 4);
    EXPECT_EQ(languages, (QList<int>{0, 4}));
    EXPECT_EQ(helpFile(), "Vellx_i.hlp");
    EXPECT_EQ(field<QLineEdit>("SchriftMonospace")->text(), "DejaVu Sans Mono");
    EXPECT_EQ(field<QLabel>("L_ComDevice")->text(), "Dispositivo");
}

// Index 7 lies outside the list, so the combo shows no selection and switchLanguage receives 255.
// One beep sounds, and the help file stays as it was.
TEST_F(EinstellungenTest, StoredLanguageOutsideListBeepsAndKeepsHelpFile)
{
    writeSettings("[TAVIK]\nSprachePC=7\n");
    dialog->FormActivate();
    EXPECT_EQ(field<QComboBox>("SprachePC")->currentIndex(), -1);
    EXPECT_EQ(languages, QList<int>{255});
    EXPECT_EQ(prompts.beeps, 1);
    EXPECT_EQ(helpFile(), "Vellx_d.hlp");
}

// Cancel leaves the edits in the live record and language and writes no file. The next showing
// reloads the record from settings, applies language 1 again and returns to the first page.
TEST_F(EinstellungenTest, CancelKeepsChangesUntilNextActivation)
{
    showDialog();
    ASSERT_EQ(languages, QList<int>{1});
    // showBold sits on the second page, which must be current for the click to reach it.
    field<QTabWidget>("PageControl1")->setCurrentIndex(1);
    tick("showBold");
    pick("SprachePC", 0);
    field<QPushButton>("B_ABBRUCH")->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(dialog->record().showBold) << "the change is in effect for all readers";
    EXPECT_EQ(dialog->record().sprachePcIndex, 0);
    EXPECT_EQ(languages, (QList<int>{1, 0}));
    EXPECT_FALSE(QFile::exists(settingsFilePath())) << "Cancel writes nothing";
    ASSERT_EQ(field<QTabWidget>("PageControl1")->currentIndex(), 1);

    showDialog();
    EXPECT_FALSE(dialog->record().showBold);
    EXPECT_EQ(dialog->record().sprachePcIndex, 1);
    EXPECT_EQ(languages, (QList<int>{1, 0, 1}));
    EXPECT_EQ(field<QTabWidget>("PageControl1")->currentIndex(), 0);
}

// Trennzeichen index 0 yields character code 9. OK accepts, hides, re-derives the link once and
// leaves the main window open. It writes a file whose first four keys come in a fixed order and
// whose last key is a reading-aloud one.
TEST_F(EinstellungenTest, OkWritesTheRecordAndClosingRederivesTheLink)
{
    showDialog();
    pick("Trennzeichen", 0);
    EXPECT_EQ(dialog->TrennzeichenChar(), 9);
    field<QSpinBox>("schrifthoehe1")->setValue(20);
    tick("AutoDelete");
    QTest::mouseClick(field<QPushButton>("B_OK"), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(rederived, 1);
    EXPECT_EQ(mainWindowClosed, 0);

    const QStringList keys = settingsKeys();
    ASSERT_GE(keys.size(), 4);
    EXPECT_EQ(keys.mid(0, 4), (QStringList{"ComPort", "Trennzeichen1", "speed0to8", "SprachePC"}));
    EXPECT_EQ(keys.last(), "Buchstabieren");  // the reading-aloud keys follow the original ones
    const PrivateProfile ini(settingsFilePath());
    EXPECT_EQ(ini.readInteger("TAVIK", "Trennzeichen1", -5), 0);
    EXPECT_EQ(ini.readInteger("TAVIK", "Schrifthoehe1", -5), 20);
    EXPECT_TRUE(ini.readBool("TAVIK", "AutoLoeschen", false));
    // ComDevice2 is absent because port 2's device was never changed.
    EXPECT_FALSE(ini.contains("TAVIK", "ComDevice2")) << "an unchanged device is not written";
}

// A folder at the settings file's path makes the write fail. The error prompt starts with the
// write-failure text naming that path, and the dialog stays open, so the test rejects it itself.
TEST_F(EinstellungenTest, RefusedWriteOnOkKeepsTheDialogOpen)
{
    showDialog();
    ASSERT_TRUE(QDir().mkpath(settingsFilePath())); // a folder where the file should be
    field<QPushButton>("B_OK")->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(prompts.lastText(ShownPrompt::Error)
                    .startsWith(QStringLiteral("nach %1 kann nicht geschrieben werden: ").arg(settingsFilePath())))
        << prompts.lastText(ShownPrompt::Error).toStdString();
    dialog->reject();
}

// ComPort=15 matches no entry, leaving no selection and no device. Closing then shows the
// must-set-port message once and closes the main window without re-deriving the link.
TEST_F(EinstellungenTest, PortCheckWithoutPortEndsTheProgram)
{
    writeSettings("[TAVIK]\nComPort=15\n");
    showDialog();
    EXPECT_EQ(field<QComboBox>("ComPort")->currentIndex(), -1);
    EXPECT_EQ(dialog->record().comDevice, "");
    dialog->reject();
    EXPECT_EQ(prompts.count(ShownPrompt::Message), 1);
    EXPECT_EQ(prompts.lastText(ShownPrompt::Message), QString::fromUtf8("COM Port muß eingestellt werden !"));
    EXPECT_EQ(mainWindowClosed, 1);
    EXPECT_EQ(rederived, 0);
}

// A failing re-derivation on close is swallowed: it ran once and no prompt appeared.
TEST_F(EinstellungenTest, PortCheckDropsLinkErrors)
{
    showDialog();
    rederiveFails = true;
    dialog->reject();
    EXPECT_EQ(rederived, 1);
    EXPECT_TRUE(prompts.shown.isEmpty());
}

// Combo index 2 stands for port 3, as comDevice(3) and the ComDevice3 key show, and index 1 for
// port 2. Each pick cancels the transfer. Each port keeps its own device: the edit made under port
// 3 is still there after visiting port 2. OK writes only port 3's changed device.
TEST_F(EinstellungenTest, ChoosingAPortCancelsTheConnectionAndShowsItsDevice)
{
    writeSettings("[TAVIK]\nComDevice3=/dev/ttyUSB0\n");
    showDialog();
    EXPECT_EQ(field<QComboBox>("ComDevice")->currentText(), "/dev/ttyS1");
    pick("ComPort", 2);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(field<QComboBox>("ComDevice")->currentText(), "/dev/ttyUSB0");
    EXPECT_EQ(dialog->record().comDevice, "/dev/ttyUSB0");

    field<QComboBox>("ComDevice")->setEditText("/dev/ttyACM0");
    // comDevice(3) already returns the edited text, before OK is pressed.
    EXPECT_EQ(dialog->comDevice(3), "/dev/ttyACM0") << "the edit is live before OK";
    pick("ComPort", 1);
    EXPECT_EQ(field<QComboBox>("ComDevice")->currentText(), "/dev/ttyS1");
    pick("ComPort", 2);
    EXPECT_EQ(field<QComboBox>("ComDevice")->currentText(), "/dev/ttyACM0");
    field<QPushButton>("B_OK")->click();
    EXPECT_EQ(readComDevice(3), "/dev/ttyACM0");
    // readComDevice(2) gives the default /dev/ttyS1 because ComDevice2 was never written.
    EXPECT_EQ(readComDevice(2), "/dev/ttyS1");
    EXPECT_FALSE(PrivateProfile(settingsFilePath()).contains("TAVIK", "ComDevice2"));
}

// A stored folder without a final slash is shown and handed to setDocumentFolder with one. A
// backslash spelling is normalised when focus leaves the field, and OK stores the form with the
// slash even when the field holds it without one.
TEST_F(EinstellungenTest, FolderWithoutFinalSeparatorGetsOneAndIsStoredWithIt)
{
    const QString folder = path("daten");
    ASSERT_TRUE(QDir().mkpath(folder));
    writeSettings(("[TAVIK]\nDatenverzeichnis=" + folder + "\n").toUtf8());
    showDialog();
    EXPECT_EQ(field<QLineEdit>("datenDir")->text(), folder + "/");
    EXPECT_EQ(documentFolders.last(), folder + "/");

    // A Windows user's backslashes, normalised when the field is left.
    auto* edit = field<QLineEdit>("datenDir");
    edit->setFocus();
    edit->setText(QString(folder).replace(u'/', u'\\'));
    field<QCheckBox>("AutoLoad")->setFocus(Qt::TabFocusReason);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    // The focus-out event is sent by hand; the comment on the line states why.
    QCoreApplication::sendEvent(edit, &out); // the offscreen platform may not move focus itself
    EXPECT_EQ(edit->text(), folder + "/");

    edit->setText(folder);
    field<QPushButton>("B_OK")->click(); // Return in the field reaches OK without leaving it
    EXPECT_EQ(PrivateProfile(settingsFilePath()).readString("TAVIK", "Datenverzeichnis", ""), folder + "/");
}

// A folder path longer than 120 characters survives the language switch, OK and the next showing
// unchanged, with no prompt.
TEST_F(EinstellungenTest, LongFolderIsKeptWhole)
{
    const QString folder = path(QStringLiteral("Dokumente/") + QString(60, u'a') + "/" + QString(60, u'b')) + "/";
    ASSERT_GT(folder.size(), 120);
    ASSERT_TRUE(QDir().mkpath(folder));
    writeSettings(("[TAVIK]\nDatenverzeichnis=" + folder + "\n").toUtf8());
    showDialog();
    pick("SprachePC", 2); // the switch empties the field; the application puts it back whole
    EXPECT_EQ(dialog->record().datenDir, folder);
    field<QPushButton>("B_OK")->click();
    EXPECT_EQ(PrivateProfile(settingsFilePath()).readString("TAVIK", "Datenverzeichnis", ""), folder);
    showDialog();
    EXPECT_EQ(dialog->record().datenDir, folder);
    EXPECT_TRUE(prompts.shown.isEmpty());
    dialog->reject();
}

// At start, with an empty text window, no automatic save runs and last run's file keeps its bytes.
// A later activation with text writes exactly LastTXT.rtf in the data folder.
TEST_F(EinstellungenTest, LastRunsAutomaticSaveSurvivesAStart)
{
    const QString folder = path("daten/");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile previous(folder + "LastTXT.rtf");
    ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
    previous.write("{\\rtf1 Text des letzten Laufs}");
    previous.close();
    writeSettings(("[TAVIK]\nDatenverzeichnis=" + folder + "\n").toUtf8());

    dialog->FormActivate(); // start: the text window is still empty
    EXPECT_TRUE(savedTo.isEmpty());
    ASSERT_TRUE(previous.open(QIODevice::ReadOnly));
    EXPECT_EQ(previous.readAll(), "{\\rtf1 Text des letzten Laufs}");
    previous.close();
    EXPECT_TRUE(prompts.shown.isEmpty());

    text = "{\\rtf1 neu}";
    dialog->FormActivate(); // later activation with text: the check writes it
    EXPECT_EQ(savedTo, QStringList{folder + "LastTXT.rtf"});
}

// withText decides whether the text window holds text when the missing folder is found; both
// outcomes below must hold either way.
struct MissingFolderCase {
    const char* name;
    bool withText;
};

// Both cases begin with SprachePC=0 and a two-level data folder that does not exist yet.
class MissingFolder : public EinstellungenTest, public ::testing::WithParamInterface<MissingFolderCase> {
protected:
    void SetUp() override
    {
        EinstellungenTest::SetUp();
        if (GetParam().withText)
            text = "{\\rtf1 x}";
        missing = path("neu/unter/");
        writeSettings(("[TAVIK]\nSprachePC=0\nDatenverzeichnis=" + missing + "\n").toUtf8());
    }
    QString missing;
};

// Answering yes beeps once, asks the new-folder question under the Vellix caption and creates the
// whole path. Automatic save stays on and the load goes on to setDocumentFolder. LastTXT.rtf is
// not written into the new folder, with or without text.
TEST_P(MissingFolder, OkCreatesTheFolder)
{
    prompts.questionAnswers = {true};
    dialog->FormActivate();
    EXPECT_EQ(prompts.beeps, 1);
    ASSERT_EQ(prompts.count(ShownPrompt::Question), 1);
    EXPECT_EQ(prompts.shown.first().text, "Neuen Ordner anlegen?");
    EXPECT_EQ(prompts.shown.first().caption, "Vellix");
    EXPECT_TRUE(QDir(missing).exists());
    EXPECT_FALSE(QFile::exists(missing + "LastTXT.rtf")) << "not written again after creating the folder";
    EXPECT_TRUE(dialog->record().autoSave);
    EXPECT_EQ(documentFolders, QStringList{missing});
    EXPECT_EQ(languages, QList<int>{0});
}

// Answering no leaves the folder missing, turns automatic save off and shows one error naming the
// file. The load stops before setDocumentFolder, but only after the language was applied.
TEST_P(MissingFolder, CancelSwitchesAutomaticSaveOffAndShowsTheFailure)
{
    prompts.questionAnswers = {false};
    dialog->FormActivate();
    EXPECT_FALSE(QDir(missing).exists());
    EXPECT_FALSE(dialog->record().autoSave);
    ASSERT_EQ(prompts.count(ShownPrompt::Error), 1);
    EXPECT_TRUE(prompts.lastText(ShownPrompt::Error).contains(missing + "LastTXT.rtf"))
        << prompts.lastText(ShownPrompt::Error).toStdString();
    EXPECT_TRUE(documentFolders.isEmpty()) << "the rest of the load is skipped";
    EXPECT_EQ(languages, QList<int>{0}) << "the language comes before the question";
}

INSTANTIATE_TEST_SUITE_P(Cases, MissingFolder,
                         ::testing::Values(MissingFolderCase{"EmptyTextWindow", false},
                                           MissingFolderCase{"TextWindowWithText", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// panel is the ColourPanel's object name; field reads the matching colour from a record.
struct ColourCase {
    const char* panel;
    std::function<ColorRef(const PcSettings&)> field;
};

class ColourChoice : public EinstellungenTest, public ::testing::WithParamInterface<ColourCase> {};

// The first colour prompt is cancelled and the value stays. The second returns red 0x12, green
// 0x34, blue 0x56, stored as 0x563412 with red in the low byte and blue in the high byte. The
// panel's text colour follows.
TEST_P(ColourChoice, ConfirmedColourIsTakenCancelledIsNot)
{
    dialog->FormActivate();
    auto* panel = field<ColourPanel>(GetParam().panel);
    const ColorRef before = GetParam().field(dialog->record());
    prompts.colorAnswers = {std::nullopt, QColor(0x12, 0x34, 0x56)};
    QTest::mouseClick(panel, Qt::LeftButton);
    EXPECT_EQ(GetParam().field(dialog->record()), before);
    QTest::mouseClick(panel, Qt::LeftButton);
    EXPECT_EQ(GetParam().field(dialog->record()), 0x563412);
    EXPECT_EQ(panel->palette().color(QPalette::WindowText), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(prompts.count(ShownPrompt::Color), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Panels, ColourChoice,
    ::testing::Values(ColourCase{"farbe0", [](const PcSettings& s) { return s.farbe[0]; }},
                      ColourCase{"farbe1", [](const PcSettings& s) { return s.farbe[1]; }},
                      ColourCase{"farbe2", [](const PcSettings& s) { return s.farbe[2]; }},
                      ColourCase{"farbe3", [](const PcSettings& s) { return s.farbe[3]; }},
                      ColourCase{"FarbeEdit", [](const PcSettings& s) { return s.farbeEdit; }}),
    [](const auto& info) { return std::string(info.param.panel); });

// A right press on the font field opens the font prompt. Only the family is taken: bold and size
// 20 are ignored, so showBold stays off and the first height stays 8.
TEST_F(EinstellungenTest, TypefaceChoiceTakesOnlyTheName)
{
    dialog->FormActivate();
    QFont chosen(QStringLiteral("DejaVu Serif"), 20);
    chosen.setBold(true);
    prompts.fontAnswers = {chosen};
    QTest::mousePress(field<QLineEdit>("SchriftMonospace"), Qt::RightButton);
    const PcSettings s = dialog->record();
    EXPECT_EQ(s.schriftMonospace, "DejaVu Serif");
    EXPECT_FALSE(s.showBold);
    EXPECT_EQ(s.schrifthoehe[0], 8);
}

// Last starts hidden. A double click on either label flips its visibility, so the second click
// hides it again.
TEST_F(EinstellungenTest, DoubleClickOnEitherLabelTogglesTheLoadTrackBar)
{
    auto* last = field<QSlider>("Last");
    EXPECT_TRUE(last->isHidden());
    QTest::mouseDClick(field<QLabel>("L_Speed"), Qt::LeftButton);
    EXPECT_FALSE(last->isHidden());
    QTest::mouseDClick(field<QLabel>("L_ComPort"), Qt::LeftButton);
    EXPECT_TRUE(last->isHidden());
}

// The keyboard's way to the track bar: the dialog's context menu, from the focused list, in
// the interface language. Each case presses its key twice: shown, then hidden again.
TEST_F(EinstellungenTest, ContextMenuFromTheKeyboardTogglesTheLoadTrackBar)
{
    // focus names the control given focus, key and modifiers open the menu, language is the
    // SprachePC index set first, and entry is the expected text of the menu's active action.
    struct Case {
        const char* focus;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int language;
        const char* entry;
    };
    const Case cases[] = {
        {"Speed", Qt::Key_Menu, Qt::NoModifier, 0, "Regler für Hintergrundlast anzeigen"},
        {"ComPort", Qt::Key_F10, Qt::ShiftModifier, 1, "Show Background Load Slider"},
        {"SprachePC", Qt::Key_Menu, Qt::NoModifier, 4, "Mostra il cursore del carico di fondo"},
    };
    showDialog();
    auto* last = field<QSlider>("Last");
    ASSERT_TRUE(last->isHidden());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus);
        pick("SprachePC", c.language);
        for (const bool shownAfter : {true, false}) {
            QWidget* focus = field<QWidget>(c.focus);
            focus->setFocus();
            QTest::keyClick(focus, c.key, c.modifiers);
            // Right after the key the menu must be the active popup, with its action already
            // active so Return triggers it.
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            ASSERT_NE(menu->activeAction(), nullptr);
            EXPECT_EQ(menu->activeAction()->text().toStdString(), std::string(c.entry));
            EXPECT_EQ(menu->activeAction()->isChecked(), !shownAfter); // says whether it is shown
            QTest::keyClick(menu, Qt::Key_Return);
            // Return both triggers the action and closes the menu.
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            EXPECT_EQ(last->isHidden(), !shownAfter);
        }
    }
    // None of these keys may reach code that closes the main window.
    EXPECT_EQ(mainWindowClosed, 0);
}

// fensterpos stores the main window's size and position. Left and top are compared with the
// window's own x() and y() rather than the requested 40 and 60.
TEST_F(EinstellungenTest, RememberWindowPositionWritesTheMainWindowsBounds)
{
    QWidget mainWindow;
    mainWindow.setGeometry(40, 60, 574, 460);
    dialog->setMainWindow(&mainWindow);
    field<QPushButton>("fensterpos")->click();
    const auto p = readWindowPosition();
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->width, 574);
    EXPECT_EQ(p->height, 460);
    EXPECT_EQ(p->left, mainWindow.x());
    EXPECT_EQ(p->top, mainWindow.y());
}

// setAutoSave(false), called from outside the dialog, changes both the record and the AutoSave
// check box.
TEST_F(EinstellungenTest, MainWindowSwitchesAutomaticSaveOff)
{
    dialog->FormActivate();
    dialog->setAutoSave(false);
    EXPECT_FALSE(dialog->record().autoSave);
    EXPECT_FALSE(field<QCheckBox>("AutoSave")->isChecked());
}

// The help button opens the einstellungen topic in the current help file, without the dialog being
// shown. Each F1 press asks for the context of the focused control, giving one context per press
// in order.
TEST_F(EinstellungenTest, HelpButtonAndF1)
{
    field<QToolButton>("SpeedButton1")->click();
    EXPECT_EQ(help.topics, QStringList{"Vellx_d.hlp:einstellungen"});
    showDialog();
    field<QPushButton>("B_ABBRUCH")->setFocus();
    QTest::keyClick(dialog.get(), Qt::Key_F1);
    field<QCheckBox>("AutoLoad")->setFocus();
    QTest::keyClick(dialog.get(), Qt::Key_F1);
    EXPECT_EQ(help.contexts, (QList<int>{9, 3}));
    dialog->reject();
}

TEST_F(EinstellungenTest, ControlsCarryTheirNamesAndLabels)
{
    // The translation tables find controls by these names.
    for (const char* name : {"TabSheet1", "TabSheet2", "L_ComPort", "tx_comport", "L_Speed", "L_Language",
                             "L_Translate", "AutoLoad", "AutoDelete", "AutoSave", "showtransmit", "fensterpos",
                             "L_datendir", "datenDir", "BoxSchriftHoehe", "schrifthoehe0", "schrifthoehe3",
                             "showSize", "BoxQualitaet", "farbe0", "farbe3", "showFarbe", "BoxMonospace",
                             "SchriftMonospace", "BoxEdit", "FarbeEdit", "L_Trennzeichen", "showBold", "showKursiv",
                             "showLastBlank", "Panel1", "Last", "SpeedButton1", "B_OK", "B_ABBRUCH"})
        EXPECT_NE(dialog->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    // Each label's buddy must be its control, so the label's shortcut moves focus there.
    const std::pair<const char*, const char*> buddies[] = {{"L_ComPort", "ComPort"}, {"L_Speed", "Speed"},
                                                           {"L_Language", "SprachePC"}, {"L_Trennzeichen", "Trennzeichen"},
                                                           {"L_ComDevice", "ComDevice"}, {"L_datendir", "datenDir"}};
    for (const auto& [labelName, comboName] : buddies)
        EXPECT_EQ(field<QLabel>(labelName)->buddy(), dialog->findChild<QWidget*>(comboName)) << labelName;
    // uebersetzungszeilen and tx_comport exist but stay hidden, and the spin box is also disabled.
    EXPECT_TRUE(field<QSpinBox>("uebersetzungszeilen")->isHidden());
    EXPECT_FALSE(field<QSpinBox>("uebersetzungszeilen")->isEnabled());
    EXPECT_TRUE(field<QLabel>("tx_comport")->isHidden());
    EXPECT_EQ(field<QSpinBox>("schrifthoehe2")->maximum(), 32);
    EXPECT_EQ(field<QSlider>("Last")->minimum(), 1);
    EXPECT_EQ(field<QSlider>("Last")->maximum(), 40);
    EXPECT_TRUE(field<QPushButton>("B_OK")->isDefault());

    // Hints name the size fields for screen readers in whatever language the table sets.
    field<QSpinBox>("schrifthoehe0")->setToolTip("Small");
    EXPECT_EQ(field<QSpinBox>("schrifthoehe0")->accessibleName(), "Small");
}

} // namespace

namespace {

// The reading-aloud page: the voice list holds the synthesiser's variants after the language's
// own voice, the choices are the live record and OK stores them; a stored voice the
// synthesiser does not list is kept, not lost.
TEST_F(EinstellungenTest, ReadAloudPageChoosesVoiceRateAndSpelling)
{
    // Two variants give three entries: the language's own voice first, then f2 and m3, so index 2
    // is m3.
    dialog->setVoiceVariants({QStringLiteral("f2"), QStringLiteral("m3")});
    showDialog();
    auto* voice = field<QComboBox>("VorleseStimme");
    ASSERT_EQ(voice->count(), 3);
    // The record starts with no voice chosen.
    EXPECT_EQ(dialog->record().vorleseStimme, QString());
    pick("VorleseStimme", 2);
    field<QSpinBox>("VorleseTempo")->setValue(300);
    field<QTabWidget>("PageControl1")->setCurrentIndex(2);
    // After this click the record reads false, so the default is on.
    tick("Buchstabieren");
    EXPECT_EQ(dialog->record().vorleseStimme, QStringLiteral("m3"));
    EXPECT_EQ(dialog->record().vorleseTempo, 300);
    EXPECT_FALSE(dialog->record().buchstabieren);
    field<QPushButton>("B_OK")->click();
    // The stored bytes are searched for whole lines, including the line breaks on both sides.
    EXPECT_TRUE(settingsBytes().contains("\nVorleseStimme=m3\n"));
    EXPECT_TRUE(settingsBytes().contains("\nVorleseTempo=300\n"));
    EXPECT_TRUE(settingsBytes().contains("\nBuchstabieren=0\n"));

    // klatt4 is not among the variants, yet the combo shows it and the record keeps it.
    writeSettings("[TAVIK]\nVorleseStimme=klatt4\n");
    showDialog();
    EXPECT_EQ(voice->currentText(), QStringLiteral("klatt4"));
    EXPECT_EQ(dialog->record().vorleseStimme, QStringLiteral("klatt4"));
    EXPECT_EQ(field<QLabel>("L_VorleseStimme")->buddy(), voice);
}

} // namespace
