// SPDX-License-Identifier: GPL-3.0-or-later
// The doctor window with its real translation table: the findings in the interface
// language, keyboard and screen-reader names, and Find Pen from its button to the settings.

#include "doctor/t_doctor.h"
#include "fixture_tree.h"
#include "language/help_document.h"
#include "language/resources.h"
#include "language/t_base_multi_lang.h"
#include "language/t_multi_lang.h"
#include "language/table_check.h"
#include "link/serial/pty_pair.h"
#include "pen-emulator/pen_emulator.h"
#include "pen-emulator/scenario.h"
#include "platform/help.h"
#include "support/scripted_prompts.h"

#include <QLabel>
#include <QProgressDialog>
#include <QTimer>
#include <fcntl.h>
#include <unistd.h>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>

using namespace vellix;
using namespace vellix::doctor;

namespace {

// SetUp builds the window on the fixture tree and swaps the link's operations for hooks that
// record what the window asks, so no real port or link is touched.
class DoctorWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The translation resources must be loaded before installMultiLang attaches the T_Doctor
        // table and followLanguage reads it.
        initLanguageResources();
        // Language 0 is the one whose texts come first in MissingDeviceInEveryLanguage's lists;
        // each test starts there.
        TBaseMultiLang::SetGlobalLanguage(0);
        window = std::make_unique<T_Doctor>();
        installMultiLang(window.get(), QStringLiteral("T_Doctor"));
        window->followLanguage();
        window->setRoots(tree.roots());
        // The hooks report COM 2 and the device held in the fixture, count port releases, and take
        // a new device by recording it and making it the current one.
        hooks.comNumber = [] { return 2; };
        hooks.comDevice = [this](int) { return device; };
        hooks.releasePort = [this] { ++releases; return true; };
        hooks.useDevice = [this](int n, const QString& d) { used.append({n, d}); device = d; return true; };
        // Notes how many findings existed when the link was told of a new device, so a test can
        // tell whether the recheck ran before that call.
        hooks.deviceChanged = [this] { changedAfter = window->findings().size(); };
        window->setHooks(hooks);
    }
    void TearDown() override
    {
        // The window goes before the global language is reset, so switching back cannot re-render
        // a window that is being torn down.
        window.reset();
        TBaseMultiLang::SetGlobalLanguage(0);
    }

    // Declared before window so it is still alive whenever the window shows a prompt; it records
    // each prompt and gives the scripted answers.
    test::ScriptedPrompts prompts;
    test::FixtureTree tree;
    std::unique_ptr<T_Doctor> window;
    T_Doctor::Hooks hooks;
    QString device;
    int releases = 0;
    qsizetype changedAfter = -1; // findings present when the link was told of the new device
    QList<QPair<int, QString>> used;
};

TEST_F(DoctorWindow, TableNamesTheWindowsControls)
{
    // An empty list means the table and the window's controls name each other without a mismatch.
    EXPECT_EQ(tableMismatches(window.get(), QStringLiteral("T_Doctor")), QStringList());
}

TEST_F(DoctorWindow, MissingDeviceInEveryLanguage)
{
    // Alice is in the device group both in etc/group and in this login, so the only finding can be
    // the missing device.
    tree.account(QStringLiteral("alice"), 4242, 100, true);
    tree.self(4242, 100, {100, tree.deviceGroup()});
    test::UsbAdapter ftdi;
    ftdi.byId = QStringLiteral("usb-FTDI_FT232R-if00-port0");
    tree.adapter(ftdi);
    // Nothing named ttyUSB7 exists, while the adapter's own node must show up in the listing.
    device = tree.path(QStringLiteral("dev/ttyUSB7"));
    QTest::mouseClick(window->B_Check, Qt::LeftButton);
    ASSERT_EQ(window->findings().size(), 1);
    EXPECT_EQ(window->findings()[0].kind, FindingKind::DeviceMissing);

    const char* expected[] = {"gibt es nicht", "does not exist", "n'existe pas", "no existe", "non esiste"};
    const char* findPen[] = {"&Lesestift suchen", "&Find Pen", "&Chercher le stylo", "&Buscar lápiz", "&Cerca penna"};
    for (quint8 language = 0; language < 5; ++language) {
        // Switching the global language re-renders the findings already present without checking
        // again, so one check serves all five languages.
        TBaseMultiLang::SetGlobalLanguage(language);
        const QString text = window->Befunde->toPlainText();
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected[language]))) << text.toStdString();
        EXPECT_TRUE(text.contains(tree.path(QStringLiteral("dev/ttyUSB0")))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("usb-FTDI_FT232R-if00-port0")));
        EXPECT_EQ(window->B_FindPen->text(), QString::fromUtf8(findPen[language]));
        EXPECT_FALSE(window->Befunde->accessibleName().isEmpty());
    }
    // The device line is built from the COM number hook and the device hook.
    EXPECT_EQ(window->Device->text(), QStringLiteral("COM 2: ") + device);
}

TEST_F(DoctorWindow, EveryControlIsReachedByTab)
{
    window->show();
    QApplication::setActiveWindow(window.get());
    window->B_Check->setFocus();
    QList<QWidget*> visited;
    // Five Tab presses from B_Check record each focused widget; every one of the four controls
    // must appear among them.
    for (int i = 0; i < 5; ++i) {
        visited << QApplication::focusWidget();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    for (QWidget* w : {static_cast<QWidget*>(window->Befunde), static_cast<QWidget*>(window->B_Check),
                       static_cast<QWidget*>(window->B_FindPen), static_cast<QWidget*>(window->B_Close)})
        EXPECT_TRUE(visited.contains(w)) << w->objectName().toStdString();
}

// For its lifetime it is the help viewer and records each context number the window asks for; the
// other requests are ignored.
class ContextRecorder : public HelpViewer {
public:
    ContextRecorder() { setHelpViewer(this); }
    ~ContextRecorder() override { setHelpViewer(nullptr); }
    void showContents(const QString&) override {}
    void showKeywordSearch(const QString&, const QString&) override {}
    void showTopic(const QString&, const QString&) override {}
    void showContext(const QString&, int context) override { contexts << context; }
    QList<int> contexts;
};

TEST_F(DoctorWindow, F1OpensTheDoctorsTopicInEveryHelpFile)
{
    ContextRecorder help;
    window->show();
    // F1 on a control inside the window must ask for the doctor's context exactly once.
    QTest::keyClick(window->B_Check, Qt::Key_F1);
    ASSERT_EQ(help.contexts, QList<int> {T_Doctor::kHelpContext});
    // Each of the five help files has to map that context to the same topic name.
    for (const char* file : {"Vellx_d.hlp", "Vellx_e.hlp", "Vellx_f.hlp", "Vellx_s.hlp", "Vellx_i.hlp"}) {
        const auto doc = HelpDocument::load(QString::fromLatin1(file));
        ASSERT_TRUE(doc.has_value()) << file;
        const HelpTopic* topic = doc->topicForContext(T_Doctor::kHelpContext);
        ASSERT_NE(topic, nullptr) << file;
        EXPECT_EQ(topic->name, QStringLiteral("verbindungsdiagnose")) << file;
    }
}

TEST_F(DoctorWindow, FindPenWritesTheDeviceThatAnswered)
{
    // The slave end is held open but nothing answers on it, so probing this line gets no reply.
    PtyPair silent;
    silent.holdSlave();
    // Zero latency keeps the pen's answer fast during the search.
    emulator::PenEmulator pen(emulator::parseScenario(QStringLiteral("timing latency=0 first-block=0 erase=50\n")));
    pen.start();
    // The current device does not exist, so the pen's device counts as a new one.
    device = QStringLiteral("/dev/vellix-unplugged");
    T_Doctor::Hooks h = hooks;
    // The silent line comes first, so the search must move past it to reach the pen; false in the
    // last field leaves both candidates to be probed.
    h.candidates = [&] {
        return QList<PenCandidate> {{silent.slavePath(), QStringLiteral("silent"), false},
                                    {pen.devicePath(), QStringLiteral("pen"), false}};
    };
    window->setHooks(h);
    // Language 1 is the English one, which the texts checked in these tests use.
    TBaseMultiLang::SetGlobalLanguage(1);
    // The one question, whether to use the device that answered, is answered yes.
    prompts.questionAnswers = {true};

    QTest::mouseClick(window->B_FindPen, Qt::LeftButton);
    pen.stop();

    ASSERT_EQ(prompts.count(test::ShownPrompt::Question), 1);
    EXPECT_TRUE(prompts.lastText(test::ShownPrompt::Question).contains(pen.devicePath()));
    EXPECT_TRUE(prompts.lastText(test::ShownPrompt::Question).contains(QStringLiteral("COM 2")));
    ASSERT_EQ(used.size(), 1);
    // The new device goes to the COM number from the hooks, 2, and the port was released at least
    // once beforehand.
    EXPECT_EQ(used[0], qMakePair(2, pen.devicePath()));
    EXPECT_GE(releases, 1);
    // The new device is checked at once, and the pen answers there.
    ASSERT_FALSE(window->findings().isEmpty());
    EXPECT_EQ(window->findings().last().kind, FindingKind::PenAnswered);
    // The link hears of the new device only once the check has let go of it.
    EXPECT_EQ(changedAfter, window->findings().size());
}

TEST_F(DoctorWindow, FindPenWithoutAnAnswerSaysSoAndChangesNothing)
{
    PtyPair silent;
    silent.holdSlave();
    T_Doctor::Hooks h = hooks;
    // The second candidate is marked true, so it is reported as skipped rather than probed.
    h.candidates = [&] { return QList<PenCandidate> {{silent.slavePath(), QStringLiteral("silent"), false},
                                                     {QStringLiteral("/dev/ttyUSB9"), QStringLiteral("taken"), true}}; };
    window->setHooks(h);
    TBaseMultiLang::SetGlobalLanguage(1);
    QTest::mouseClick(window->B_FindPen, Qt::LeftButton);
    EXPECT_EQ(prompts.count(test::ShownPrompt::Question), 0);
    EXPECT_TRUE(used.isEmpty());
    // Still -1: deviceChanged was never called.
    EXPECT_EQ(changedAfter, -1);
    const QString text = prompts.lastText(test::ShownPrompt::Message);
    EXPECT_TRUE(text.contains(QStringLiteral("No pen answers"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("taken skipped"))) << text.toStdString();
}

TEST_F(DoctorWindow, CancelStopsFindPenBeforeTheNextDevice)
{
    // Three silent lines; Cancel is pressed while the first is being asked.
    std::vector<std::unique_ptr<PtyPair>> lines;
    QList<PenCandidate> candidates;
    // Each line's slave is held open, so probing can write to it but gets no reply.
    for (int i = 0; i < 3; ++i) {
        lines.push_back(std::make_unique<PtyPair>());
        lines.back()->holdSlave();
        candidates.append({lines.back()->slavePath(), QStringLiteral("line %1").arg(i), false});
    }
    T_Doctor::Hooks h = hooks;
    h.candidates = [&] { return candidates; };
    window->setHooks(h);
    bool sawProgress = false;
    // The click below is handled only after the search ends, so this timer can fire only while the
    // search keeps processing events; it then clicks the first push button of the progress dialog.
    QTimer::singleShot(200, [&] {
        auto* progress = window->findChild<QProgressDialog*>(QStringLiteral("FindPenProgress"));
        sawProgress = progress && progress->isVisible();
        if (progress)
            QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
    });
    QTest::mouseClick(window->B_FindPen, Qt::LeftButton);
    EXPECT_TRUE(sawProgress);
    EXPECT_TRUE(prompts.shown.isEmpty()) << "a cancelled search ends without a message";
    EXPECT_TRUE(used.isEmpty());
    // Only the first line was greeted.
    auto received = [](PtyPair& pty) {
        QByteArray bytes(16, '\0');
        const ssize_t n = ::read(pty.masterFd(), bytes.data(), bytes.size());
        return n > 0 ? bytes.left(n) : QByteArray();
    };
    for (auto& line : lines)
        ::fcntl(line->masterFd(), F_SETFL, ::fcntl(line->masterFd(), F_GETFL) | O_NONBLOCK);
    // The first line saw a single zero byte as its greeting and the other two saw nothing, so the
    // search stopped before probing them.
    EXPECT_EQ(received(*lines[0]), QByteArray(1, '\0'));
    EXPECT_TRUE(received(*lines[1]).isEmpty());
    EXPECT_TRUE(received(*lines[2]).isEmpty());
}

TEST_F(DoctorWindow, ATransferInProgressIsNotDisturbed)
{
    T_Doctor::Hooks h = hooks;
    // A port that will not be released stands for a transfer under way: the check adds no findings
    // and, in language 0, says so in the window text.
    h.releasePort = [] { return false; };
    window->setHooks(h);
    device = QStringLiteral("/dev/null");
    QTest::mouseClick(window->B_Check, Qt::LeftButton);
    EXPECT_TRUE(window->findings().isEmpty());
    EXPECT_TRUE(window->Befunde->toPlainText().contains(QStringLiteral("Übertragung")));
}

} // namespace
