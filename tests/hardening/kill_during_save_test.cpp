// SPDX-License-Identifier: GPL-3.0-or-later
// No lost text: a save that dies half-way (power cut, out-of-memory killer, kill -9) must leave
// the previous file whole. A child process saves over an existing file and is killed with
// SIGKILL while the new content is being written; the old file must then be there, byte for
// byte, and nothing half-written in its place.
//
// The moment to kill is found by watching the child's open files: the save writes into a
// temporary file beside the target (an unnamed one where the file system allows it, shown in
// /proc/<pid>/fd as "<dir>/#<inode> (deleted)", otherwise a named one), and the child is
// killed as soon as that file has grown, before the save can put it in the target's place.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <optional>
#include <ostream>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Size of the largest file the process has open in dir other than the target itself: the
// temporary file of a save in progress. Nothing when there is none.
std::optional<qint64> temporaryFileSize(pid_t pid, const QString& dir, const QString& target)
{
    const QString fdDir = QStringLiteral("/proc/%1/fd").arg(pid);
    const QStringList fds = QDir(fdDir).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    std::optional<qint64> largest;
    for (const QString& fd : fds) {
        const QString link = fdDir + u'/' + fd;
        const QString opened = QFile::symLinkTarget(link);
        if (!opened.startsWith(dir + u'/') || opened == target)
            continue;
        struct stat info {};
        if (::stat(QFile::encodeName(link).constData(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        largest = std::max<qint64>(largest.value_or(0), info.st_size);
    }
    return largest;
}

// Identity and size of the file at path, to notice a write into the target itself.
struct FileState {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    bool operator==(const FileState&) const = default;
};

FileState fileState(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {info.st_dev, info.st_ino, info.st_size};
}

struct Outcome {
    enum class Kill {
        None,          // the child ended by itself
        TemporaryGrew, // killed while it wrote the new content beside the target
        TargetChanged, // killed because the target changed under it
    };
    Kill kill = Kill::None;
    int status = 0;            // wait status
    qint64 sizeAtKill = 0;     // what the temporary file held when the kill was sent
    QString error;             // the child could not be started or watched
};

// Starts the save and kills it once its temporary file has grown, or as soon as the target
// changes (a save that writes into the target itself, or one that has just finished).
Outcome killDuringSave(const std::vector<std::string>& args, const QString& dir, const QString& target)
{
    const FileState before = fileState(target);
    Outcome out;
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (const int rc = posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ); rc != 0) {
        out.error = QStringLiteral("cannot start %1: %2").arg(QString::fromStdString(args[0]), qt_error_string(rc));
        return out;
    }
    // A save that never comes (a hanging child) must not outlive the test.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(4);
    while (true) {
        const pid_t done = ::waitpid(pid, &out.status, WNOHANG);
        if (done == pid)
            return out;
        if (done < 0) {
            out.error = QStringLiteral("waitpid: %1").arg(qt_error_string(errno));
            return out;
        }
        if (const auto size = temporaryFileSize(pid, dir, target); size && *size > 0) {
            ::kill(pid, SIGKILL);
            out.kill = Outcome::Kill::TemporaryGrew;
            out.sizeAtKill = *size;
            break;
        }
        if (!(fileState(target) == before)) {
            ::kill(pid, SIGKILL);
            out.kill = Outcome::Kill::TargetChanged;
            break;
        }
        if (std::chrono::steady_clock::now() > giveUp) {
            ::kill(pid, SIGKILL);
            out.error = QStringLiteral("the save did not begin");
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    while (::waitpid(pid, &out.status, 0) < 0 && errno == EINTR) {
    }
    return out;
}

// Runs a save to its end; the wait status, or nothing when the child could not be started.
std::optional<int> runToEnd(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return std::nullopt;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return std::nullopt;
    }
    return status;
}

// The file that is there before the save: distinct text on every line, so that any
// overwritten stretch shows.
QByteArray previousContent(const QByteArray& head, int lines)
{
    QByteArray bytes = head;
    for (int i = 0; i < lines; ++i)
        bytes += "; line " + QByteArray::number(i) + " of the version before the save\n";
    return bytes;
}

struct SaveCase {
    const char* name;
    const char* fileName;
    QByteArray before;                                   // the existing file
    std::vector<std::string> (*command)(const std::string& file, int scale);
    bool (*isWholeNewFile)(const QByteArray& bytes);     // what a finished save leaves
};

std::string writer() { return VELLIX_SAVE_WRITER; }

const SaveCase saveCases[] = {
    // A formatted document of many megabytes of RTF saved with RichEdit over an older one.
    {"Document", "text.rtf",
     previousContent("{\\rtf1\\ansi\\deff0 {\\fonttbl{\\f0 Arial;}}\\f0 An older text\\par}\n", 20000),
     [](const std::string& file, int scale) {
         return std::vector<std::string>{writer(), "document", file, std::to_string(scale * 8)};
     },
     [](const QByteArray& bytes) {
         return bytes.startsWith("{\\rtf1") && bytes.trimmed().endsWith('}') && bytes.size() > 8 * 1024 * 1024;
     }},
    // The settings file: a write of one key writes the whole file again. A file with a long
    // comment makes that write long enough to be caught in the middle.
    {"Settings", "VellixPC.ini",
     previousContent("[TAVIK]\nAutoLaden=0\nSprachePC=1\n", 400000),
     [](const std::string& file, int) { return std::vector<std::string>{writer(), "settings", file}; },
     [](const QByteArray& bytes) {
         return bytes.startsWith("[TAVIK]\nAutoLaden=1\nSprachePC=1\n") && bytes.endsWith("before the save\n");
     }},
};

void PrintTo(const SaveCase& c, std::ostream* os)
{
    *os << c.name;
}

class KillDuringSave : public ::testing::TestWithParam<SaveCase> {};

TEST_P(KillDuringSave, LeavesThePreviousFileWhole)
{
    const SaveCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString canonicalDir = QFileInfo(dir.path()).canonicalFilePath();
    const QString target = canonicalDir + u'/' + QLatin1String(c.fileName);
    ASSERT_TRUE(writeAll(target, c.before));

    // A machine fast enough to finish the save between two looks is given a longer save.
    bool caught = false;
    for (int scale = 1; scale <= 4 && !caught; scale *= 2) {
        const Outcome out = killDuringSave(c.command(target.toStdString(), scale), canonicalDir, target);
        ASSERT_TRUE(out.error.isEmpty()) << out.error.toStdString();
        const QByteArray after = readAll(target);
        if (out.kill == Outcome::Kill::None
            || (out.kill == Outcome::Kill::TargetChanged && c.isWholeNewFile(after))) {
            // It finished first: then it must have saved properly, and the next try starts
            // again from the previous file.
            if (out.kill == Outcome::Kill::None) {
                ASSERT_TRUE(WIFEXITED(out.status) && WEXITSTATUS(out.status) == 0) << "wait status " << out.status;
            }
            ASSERT_TRUE(c.isWholeNewFile(after)) << "a finished save left " << after.size() << " bytes";
            ASSERT_TRUE(writeAll(target, c.before));
            continue;
        }
        caught = true;
        ASSERT_TRUE(WIFSIGNALED(out.status) && WTERMSIG(out.status) == SIGKILL) << "wait status " << out.status;
        EXPECT_TRUE(out.kill == Outcome::Kill::TemporaryGrew) << "the save wrote into the file itself";
        EXPECT_EQ(after.size(), c.before.size());
        EXPECT_TRUE(after == c.before) << "the previous file was changed by the killed save";
        if (out.kill == Outcome::Kill::TemporaryGrew) {
            std::printf("killed with %lld bytes of the new file written\n", static_cast<long long>(out.sizeAtKill));
            ::testing::Test::RecordProperty("bytes_written_when_killed", std::to_string(out.sizeAtKill));
        }
    }
    ASSERT_TRUE(caught) << "every save finished before it could be killed";

    // Whatever the killed save left behind does not stand in the way of the next one.
    const std::optional<int> status = runToEnd(c.command(target.toStdString(), 1));
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
    EXPECT_TRUE(c.isWholeNewFile(readAll(target)));
}

INSTANTIATE_TEST_SUITE_P(Saves, KillDuringSave, ::testing::ValuesIn(saveCases),
                         [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

} // namespace
