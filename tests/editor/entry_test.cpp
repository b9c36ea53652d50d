// SPDX-License-Identifier: GPL-3.0-or-later
// The program entry: its windows and their order, and the single-instance guard, within
// one process and between processes (the real program started a second time).
#include "app/program_windows.h"
#include "app/single_instance.h"
#include "editor/t_main.h"
#include "language/language_switch.h"
#include "language/t_base_multi_lang.h"
#include "platform/help.h"
#include "support/scripted_prompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vellix::test {
namespace {

using Result = SingleInstanceGuard::Result;

// A settings file of the test's own: no automatic fetch, so no test opens a serial device.
void useQuietSettings()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QDir().mkpath(folder);
    QFile ini(folder + QStringLiteral("/VellixPC.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write("[TAVIK]\nAutoLaden=0\nSprachePC=0\n");
}

TEST(ProgramWindows, AreCreatedInTheirOrderWithTheMainWindowFirst)
{
    useQuietSettings();
    ProgramWindows windows = createWindows();
    // The windows of the program, in the order they must come into being.
    const QStringList order{QStringLiteral("T_Main"), QStringLiteral("T_Einstellungen"),
                            QStringLiteral("T_Info"), QStringLiteral("T_Konfig"),
                            QStringLiteral("T_Suchen"), QStringLiteral("T_RS232"),
                            QStringLiteral("T_tabelle"), QStringLiteral("T_Doctor"),
                            QStringLiteral("T_Proofread")};
    QStringList created;
    for (const QPointer<QWidget>& w : windows.created) {
        ASSERT_FALSE(w.isNull());
        EXPECT_TRUE(w->isWindow());
        created << w->objectName();
    }
    EXPECT_EQ(created, order);
    EXPECT_EQ(windows.created.first().data(), windows.main.get());
    EXPECT_FALSE(windows.main->isVisible()) << "the entry shows the main window once all exist";
}

TEST(ProgramWindows, ClosingTheMainWindowEndsTheEventLoop)
{
    useQuietSettings();
    ScriptedPrompts prompts;
    ProgramWindows windows = createWindows();
    QWidget otherWindow;  // a window left open (the find window) must not keep the run going
    otherWindow.show();
    windows.main->show();
    QTimer::singleShot(0, windows.main.get(), [&] { windows.main->close(); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });  // safety net
    const bool quit = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    QGuiApplication::setQuitOnLastWindowClosed(quit);
}

// A message box as the user saw it: its text, icon and buttons.
struct SeenBox {
    QString text;
    QMessageBox::Icon icon;
    QStringList buttons;
};

// Answers Qt's real message boxes while the program makes its windows, each with its Cancel
// button (or its only button), and records what they showed.
class BoxAnswerer {
public:
    BoxAnswerer()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            SeenBox seen{box->text(), box->icon(), {}};
            for (QAbstractButton* b : box->buttons())
                seen.buttons << b->text();
            seen.buttons.sort();
            boxes.append(seen);
            QAbstractButton* cancel = box->button(QMessageBox::Cancel);
            (cancel ? cancel : box->buttons().constFirst())->click();
        });
        timer_.start(10);
    }

    QList<SeenBox> boxes;

private:
    QTimer timer_;
};

void writeSettings(const QByteArray& content)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QDir().mkpath(folder);
    QFile ini(folder + QStringLiteral("/VellixPC.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(content);
}

// The program starts as the user left it: language and Qt's own dialogs back at their
// start values for the next test.
class StartUp : public ::testing::Test {
protected:
    void SetUp() override { installQtTranslation(1); }
    void TearDown() override
    {
        TBaseMultiLang::SetGlobalLanguage(0);
        installQtTranslation(1);
        setHelpFile(QStringLiteral("Vellx_d.hlp"));
    }
};

// A stored language that does not exist: the windows keep their German texts, and the user is
// told once, with the information icon and a single Cancel button, not by every window.
TEST_F(StartUp, AStoredLanguageOutsideTheListIsReportedOnce)
{
    writeSettings("[TAVIK]\nAutoLaden=0\nSprachePC=7\n");
    BoxAnswerer answerer;
    ProgramWindows windows = createWindows();
    ASSERT_EQ(answerer.boxes.size(), 1);
    const SeenBox& box = answerer.boxes.constFirst();
    EXPECT_EQ(box.text.toStdString(), "Der Wert darf nicht größer sein als\ndie Anzahl der verfügbaren Sprachen.");
    EXPECT_EQ(box.icon, QMessageBox::Information);
    EXPECT_EQ(box.buttons.join(QLatin1Char(' ')).toStdString(), "Abbrechen");
}

// The question for a data folder that does not exist is the first thing the program says:
// it comes in the stored language, and so do Qt's own buttons of the box.
struct FolderQuestionCase {
    int language;
    const char* question;
    const char* buttons;  // as the box shows them, in alphabetical order
};

class FolderQuestionAtStart : public StartUp, public ::testing::WithParamInterface<FolderQuestionCase> {};

TEST_P(FolderQuestionAtStart, ComesInTheStoredLanguage)
{
    if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm")))
        GTEST_SKIP() << "Qt's translations are not installed";
    QTemporaryDir dir;
    const QString missing = dir.path() + QStringLiteral("/nicht/da/");
    writeSettings(QStringLiteral("[TAVIK]\nAutoLaden=0\nSprachePC=%1\nDatenverzeichnis=%2\n")
                      .arg(GetParam().language)
                      .arg(missing)
                      .toUtf8());
    BoxAnswerer answerer;
    ProgramWindows windows = createWindows();
    ASSERT_GE(answerer.boxes.size(), 1);
    const SeenBox& question = answerer.boxes.constFirst();
    EXPECT_EQ(question.text.toStdString(), GetParam().question);
    EXPECT_EQ(question.buttons.join(QLatin1Char(' ')).toStdString(), GetParam().buttons);
    EXPECT_FALSE(QDir(missing).exists()) << "Cancel creates nothing";
}

INSTANTIATE_TEST_SUITE_P(Languages, FolderQuestionAtStart, ::testing::Values(
    FolderQuestionCase{0, "Neuen Ordner anlegen?", "Abbrechen OK"},
    FolderQuestionCase{2, "Créer un nouveau dossier?", "Annuler OK"},
    FolderQuestionCase{3, "Crear una carpeta nueva?", "Aceptar Cancelar"}
), [](const auto& info) { return std::to_string(info.param.language); });

TEST(SingleInstanceGuard, ASecondGuardFindsTheLockTakenUntilTheFirstEnds)
{
    QTemporaryDir dir;
    SingleInstanceGuard first;
    SingleInstanceGuard second;
    EXPECT_EQ(first.acquire(dir.path()), Result::First);
    EXPECT_EQ(second.acquire(dir.path()), Result::AlreadyRunning);
    EXPECT_FALSE(second.holdsLock());
    first.release();
    EXPECT_EQ(second.acquire(dir.path()), Result::First);
}

// Holds the guard's socket name the way a process of another user, or anything that is not
// this program, could: bound, never answering.
class Squatter {
public:
    explicit Squatter(const QString& lockPath)
    {
        const QByteArray name = SingleInstanceGuard::socketName(lockPath);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + 1, name.constData(), static_cast<std::size_t>(name.size()));
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        bound = fd_ >= 0
            && ::bind(fd_, reinterpret_cast<const sockaddr*>(&address),
                      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + static_cast<std::size_t>(name.size())))
                == 0;
    }
    ~Squatter() { ::close(fd_); }
    bool bound = false;

private:
    int fd_ = -1;
};

// Two starts of one user, side by side, in every state of the two locks: the lock file usable
// or not (its path a folder, its folder missing), the socket name free or held by another.
struct GuardCase {
    const char* name;
    enum LockFile { Usable, PathIsAFolder, FolderMissing } lockFile;
    bool socketTaken;
    Result first;
    Result second;
    bool firstHoldsFile;
    bool firstHoldsSocket;
};

class TwoStarts : public ::testing::TestWithParam<GuardCase> {};

TEST_P(TwoStarts, NeverBothRun)
{
    const GuardCase& c = GetParam();
    QTemporaryDir dir;
    QString folder = dir.path();
    if (c.lockFile == GuardCase::PathIsAFolder) {
        ASSERT_TRUE(QDir(folder).mkdir(SingleInstanceGuard::lockName()));
    }
    if (c.lockFile == GuardCase::FolderMissing)
        folder += QStringLiteral("/gone");
    std::optional<Squatter> squatter;
    if (c.socketTaken) {
        squatter.emplace(QDir(folder).filePath(SingleInstanceGuard::lockName()));
        ASSERT_TRUE(squatter->bound);
    }
    SingleInstanceGuard first;
    SingleInstanceGuard second;
    EXPECT_EQ(first.acquire(folder), c.first);
    EXPECT_EQ(first.holdsLockFile(), c.firstHoldsFile);
    EXPECT_EQ(first.holdsSocket(), c.firstHoldsSocket);
    EXPECT_EQ(second.acquire(folder), c.second);
    EXPECT_FALSE(second.holdsLock());
    // Once the first has ended, the next start runs.
    first.release();
    EXPECT_EQ(second.acquire(folder), c.first);
}

INSTANTIATE_TEST_SUITE_P(Locks, TwoStarts, ::testing::Values(
    GuardCase{"BothUsable", GuardCase::Usable, false, Result::First, Result::AlreadyRunning, true, true},
    GuardCase{"LockPathIsAFolder", GuardCase::PathIsAFolder, false, Result::First, Result::AlreadyRunning, false, true},
    GuardCase{"RuntimeFolderMissing", GuardCase::FolderMissing, false, Result::First, Result::AlreadyRunning, false, true},
    GuardCase{"SocketNameTakenByAnother", GuardCase::Usable, true, Result::First, Result::AlreadyRunning, true, false},
    // Nothing left to tell the two apart: the one case the program runs unguarded.
    GuardCase{"NeitherUsable", GuardCase::PathIsAFolder, true, Result::Unguarded, Result::Unguarded, false, false}
), [](const auto& info) { return std::string(info.param.name); });

TEST(SingleInstanceGuard, ALockFileThatBreaksWhileTheFirstRunsStillStopsTheSecond)
{
    QTemporaryDir dir;
    SingleInstanceGuard first;
    ASSERT_EQ(first.acquire(dir.path()), Result::First);
    const QString lockPath = QDir(dir.path()).filePath(SingleInstanceGuard::lockName());
    ASSERT_TRUE(QFile::remove(lockPath));
    ASSERT_TRUE(QDir().mkdir(lockPath));
    SingleInstanceGuard second;
    EXPECT_EQ(second.acquire(dir.path()), Result::AlreadyRunning);
}

// The socket is this user's: a process of another user holding its name does not stop the
// program, nor does the program take a socket of another user's for its own.
TEST(SingleInstanceGuard, ASocketHeldByAnotherUserDoesNotCount)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a process as another user";
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(SingleInstanceGuard::lockName()));  // the socket alone decides
    const QString lockPath = QDir(dir.path()).filePath(SingleInstanceGuard::lockName());
    const QByteArray name = SingleInstanceGuard::socketName(lockPath);
    int ready[2];
    int done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // As user "nobody": the same name, bound and listening, as a running program would.
        char ok = 0;
        if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path + 1, name.constData(), static_cast<std::size_t>(name.size()));
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            ok = fd >= 0
                && ::bind(fd, reinterpret_cast<const sockaddr*>(&address),
                          static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + static_cast<std::size_t>(name.size())))
                    == 0
                && ::listen(fd, 8) == 0;
        }
        [[maybe_unused]] const auto written = ::write(ready[1], &ok, 1);
        char c;
        [[maybe_unused]] const auto read = ::read(done[0], &c, 1);
        ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    SingleInstanceGuard guard;
    const Result result = guard.acquire(dir.path());
    const char c = 0;
    [[maybe_unused]] const auto written = ::write(done[1], &c, 1);
    ::waitpid(child, nullptr, 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]})
        ::close(fd);
    ASSERT_TRUE(ok) << "the other user's process could not take the name";
    EXPECT_EQ(result, Result::Unguarded);
}

TEST(SingleInstanceGuard, ProgramsStartedByTheProgramDoNotInheritTheLock)
{
    QTemporaryDir dir;
    SingleInstanceGuard guard;
    ASSERT_EQ(guard.acquire(dir.path()), Result::First);
    QProcess child;  // say, a browser opened by the link command, still running
    child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(child.waitForStarted());
    guard.release();
    SingleInstanceGuard next;
    EXPECT_EQ(next.acquire(dir.path()), Result::First);
    child.kill();
    child.waitForFinished();
}

// The running program and a second start, as processes; the lock file usable, or its path a
// folder, where only the socket can guard.
class SecondStart : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime.isValid());
        if (GetParam()) {
            ASSERT_TRUE(QDir(runtime.path()).mkdir(SingleInstanceGuard::lockName()));
        }
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        holder.setProcessEnvironment(env);
        holder.start(QStringLiteral(INSTANCE_HOLDER), {});
        ASSERT_TRUE(holder.waitForStarted());
        ASSERT_TRUE(holder.waitForReadyRead(10000));
        ASSERT_EQ(holder.readLine().trimmed(), QByteArray("held"));
    }
    void TearDown() override
    {
        holder.closeWriteChannel();
        if (!holder.waitForFinished(5000))
            holder.kill();
    }

    QTemporaryDir runtime;
    QProcessEnvironment env;
    QProcess holder;
};

TEST_P(SecondStart, EndsAtOnceWithExitCodeZeroAndLeavesTheFirstRunning)
{
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(VELLIX_PROGRAM), {});
    ASSERT_TRUE(second.waitForStarted());
    // Had it not ended at once it would be running its event loop now.
    const bool ended = second.waitForFinished(10000);
    if (!ended)
        second.kill();
    ASSERT_TRUE(ended);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
    EXPECT_EQ(holder.state(), QProcess::Running);

    // The lock ends with the process that held it.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(5000));
    SingleInstanceGuard guard;
    EXPECT_EQ(guard.acquire(runtime.path()), Result::First);
}

INSTANTIATE_TEST_SUITE_P(LockFile, SecondStart, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "LockPathIsAFolder" : "Usable"; });

} // namespace
} // namespace vellix::test
