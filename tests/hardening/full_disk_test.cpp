// SPDX-License-Identifier: GPL-3.0-or-later
// No lost text on a full disk: every writer of the program (File > Save, the automatic save
// after a fetch, OK in the settings dialog) is run on a real, small file system that is full
// to different degrees, and on one that is read-only. The old file must stay byte for byte,
// no temporary file may be left, the failure must be shown in the interface language, and a
// document that was not saved must stay modified, so that Exit still asks.
//
// The file system is a tmpfs the test mounts itself, which needs root (as ./test runs in CI);
// without the permission to mount, the tests are skipped.
#include "editor/rich_edit.h"
#include "editor/t_main.h"
#include "language/t_base_multi_lang.h"
#include "link/support/link_rig.h"
#include "settings/settings_file.h"
#include "settings/t_einstellungen.h"
#include "support/scripted_prompts.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace vellix;
using namespace vellix::test;

namespace {

constexpr qint64 kPage = 4096;

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// A tmpfs of its own, mounted for one test and unmounted after it, even when the test fails.
class SmallDisk {
public:
    explicit SmallDisk(qint64 bytes)
    {
        if (!dir_.isValid())
            return;
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
        if (::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0, options.constData()) != 0)
            error_ = QString::fromLocal8Bit(std::strerror(errno));
        else
            mounted_ = true;
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const QString& error() const { return error_; }
    QString filePath(const QString& name) const { return QDir(dir_.path()).filePath(name); }

    qint64 freeBytes() const
    {
        struct statvfs s {};
        if (::statvfs(QFile::encodeName(dir_.path()).constData(), &s) != 0)
            return -1;
        return qint64(s.f_bavail) * qint64(s.f_frsize);
    }

    // Fills the disk with a file of its own until exactly `free` bytes (whole pages) are left.
    bool leaveFree(qint64 free)
    {
        const int fd = ::open(QFile::encodeName(filePath(kFiller)).constData(), O_CREAT | O_WRONLY | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const QByteArray page(kPage, 'x');
        qint64 size = 0;
        for (ssize_t n; (n = ::write(fd, page.constData(), page.size())) > 0;)
            size += n;
        const bool cut = size >= free && ::ftruncate(fd, size - free) == 0;
        ::close(fd);
        return cut && freeBytes() == free;
    }

    bool makeReadOnly()
    {
        return ::mount(nullptr, QFile::encodeName(dir_.path()).constData(), nullptr,
                       MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

    // Every file in folder (relative to the disk) other than the filler, hidden ones too.
    QStringList files(const QString& folder = QString()) const
    {
        QStringList names = QDir(filePath(folder)).entryList(QDir::Files | QDir::Hidden | QDir::System);
        names.removeAll(kFiller);
        return names;
    }

    static inline const QString kFiller = QStringLiteral("filler");

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    QString error_;
};

// The settings file in another folder for as long as it lives.
class ConfigHome {
public:
    explicit ConfigHome(const QString& folder) : saved_(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
    }
    ~ConfigHome() { qputenv("XDG_CONFIG_HOME", saved_); }
    ConfigHome(const ConfigHome&) = delete;
    ConfigHome& operator=(const ConfigHome&) = delete;

private:
    QByteArray saved_;
};

enum class Writer { DocumentSave, AutomaticSaveAfterFetch, SettingsOk };
// How much room the new file finds: none (the first write fails), one page (a write in the
// middle fails), all of it but its last, partly filled page (the end fails), or a disk that
// takes no writes at all.
enum class Room { Nothing, OnePage, AllButLastPage, ReadOnly };

qint64 freeFor(Room room, qint64 newSize)
{
    switch (room) {
    case Room::Nothing: return 0;
    case Room::OnePage: return kPage;
    case Room::AllButLastPage: return newSize / kPage * kPage;
    case Room::ReadOnly: return 0;
    }
    return 0;
}

// The reason the message must give, by language (0 German, 1 English).
QString expectedReason(Room room, int language)
{
    if (room == Room::ReadOnly)
        return language == 0 ? QStringLiteral("nur lesbar") : QStringLiteral("Read-only file system");
    return language == 0 ? QStringLiteral("Kein Speicherplatz") : QStringLiteral("No space left on device");
}

// Text as long as needed for a document of several pages whose last page is about half full,
// so that each room above means what it says.
void fillToMidPage(RichEdit& edit, qint64 atLeast)
{
    QTextCursor cursor(edit.document());
    cursor.movePosition(QTextCursor::End);
    int n = 0;
    while (true) {
        const qint64 size = edit.toRtf().size();
        if (size >= atLeast && size % kPage > kPage / 3 && size % kPage < kPage * 2 / 3)
            return;
        cursor.insertText(QStringLiteral("Zeile %1 mit Umlauten äöü und etwas Text dazu.\n").arg(++n));
    }
}

using Case = std::tuple<Writer, Room, int>;

class FullDisk : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        disk = std::make_unique<SmallDisk>(256 * 1024);
        if (!disk->mounted())
            GTEST_SKIP() << "mounting a small tmpfs needs root: " << disk->error().toStdString();
        TBaseMultiLang::SetGlobalLanguage(static_cast<quint8>(language()));
    }

    void TearDown() override
    {
        TBaseMultiLang::SetGlobalLanguage(0);
        disk.reset();
    }

    Writer writer() const { return std::get<0>(GetParam()); }
    Room room() const { return std::get<1>(GetParam()); }
    int language() const { return std::get<2>(GetParam()); }

    // Takes away the room the case asks for, when the new file will have newSize bytes.
    void takeRoom(qint64 newSize)
    {
        ASSERT_GT(newSize, 3 * kPage) << "the new file must span several pages";
        ASSERT_NE(newSize % kPage, 0) << "the last page must be partly filled";
        if (room() == Room::ReadOnly)
            ASSERT_TRUE(disk->makeReadOnly());
        else
            ASSERT_TRUE(disk->leaveFree(freeFor(room(), newSize))) << "free: " << disk->freeBytes();
    }

    void expectFailureShown(const ScriptedPrompts& shown, const QString& fileName)
    {
        ASSERT_EQ(shown.count(ShownPrompt::Error), 1);
        const QString text = shown.lastText(ShownPrompt::Error);
        EXPECT_TRUE(text.contains(expectedReason(room(), language()))) << text.toStdString();
        EXPECT_TRUE(text.contains(fileName)) << text.toStdString();
    }

    std::unique_ptr<SmallDisk> disk;
    ScriptedPrompts prompts;
};

TEST_P(FullDisk, TheOldFileStaysWholeAndTheFailureIsShown)
{
    switch (writer()) {
    case Writer::DocumentSave: {
        // A document opened from the disk, changed, and saved with File > Save.
        const QString path = disk->filePath(QStringLiteral("brief.rtf"));
        {
            RichEdit old;
            old.setText(QStringLiteral("Der alte Brief.\n").repeated(200));
            old.saveToFile(path);
        }
        const QByteArray before = readAll(path);
        T_Main window;
        PcSettings record;
        record.autoSave = false;
        window.settings = [&record] { return record; };
        prompts.fileAnswers.push_back({true, path, 1});
        window.action(QStringLiteral("ffnen1"))->trigger();
        ASSERT_EQ(window.dateiname(), path);
        fillToMidPage(*window.RichEdit1, 5 * kPage);
        ASSERT_TRUE(window.RichEdit1->isModified());

        takeRoom(window.RichEdit1->toRtf().size());
        window.action(QStringLiteral("Speichern1"))->trigger();

        expectFailureShown(prompts, QStringLiteral("brief.rtf"));
        EXPECT_EQ(readAll(path), before) << "the old document must stay byte for byte";
        EXPECT_EQ(disk->files(), QStringList{QStringLiteral("brief.rtf")}) << "nothing left over";
        EXPECT_TRUE(window.RichEdit1->isModified()) << "an unsaved document stays modified";
        // File > Exit asks about the unsaved text; Cancel keeps the program open.
        bool closed = false;
        QObject::connect(&window, &T_Main::closed, [&closed] { closed = true; });
        prompts.questionAnswers.push_back(false);
        window.action(QStringLiteral("Beenden1"))->trigger();
        EXPECT_EQ(prompts.count(ShownPrompt::Question), 1) << "Exit must ask";
        EXPECT_FALSE(closed);
        break;
    }
    case Writer::AutomaticSaveAfterFetch: {
        // The text of a fetch goes into LastTXT.rtf when automatic saving is on.
        const QString path = disk->filePath(QStringLiteral("LastTXT.rtf"));
        ASSERT_TRUE(writeAll(path, QByteArray("{\\rtf1 Die letzte Sicherung.\\par}\n").repeated(150)));
        const QByteArray before = readAll(path);
        LinkRig rig;
        rig.settings.autoSave = true;
        rig.host.savePath = path;
        fillToMidPage(*rig.host.edit, 5 * kPage);
        // The fetch adds a few characters at the end; the last page stays partly filled.
        takeRoom(rig.host.edit->toRtf().size() + 40);
        rig.pen->scans = {PenScan::text("abc")};
        rig.link().B_TavikClick();
        rig.run();

        ASSERT_TRUE(rig.host.edit->text().contains(QStringLiteral("abc"))) << "the fetch did not run";
        expectFailureShown(rig.prompts, QStringLiteral("LastTXT.rtf"));
        EXPECT_EQ(readAll(path), before) << "the last automatic save must stay byte for byte";
        EXPECT_EQ(disk->files(), QStringList{QStringLiteral("LastTXT.rtf")}) << "nothing left over";
        EXPECT_EQ(rig.host.status(), QStringLiteral("OFFLINE")) << "the link ends as usual";
        break;
    }
    case Writer::SettingsOk: {
        // The settings file with the user's own comments and sections, saved by OK.
        ASSERT_TRUE(QDir().mkpath(disk->filePath(QStringLiteral("config"))));
        const ConfigHome home(disk->filePath(QStringLiteral("config")));
        QTemporaryDir dataFolder;
        QByteArray comments;
        for (int i = 0; i < 250; ++i)
            comments += "; Notiz " + QByteArray::number(i) + ": der Stift liegt im Regal links oben\n";
        ASSERT_TRUE(writeAll(settingsFilePath(), comments + "[Drucker]\nName=Büro\n\n[TAVIK]\nDatenverzeichnis="
                                                     + QFile::encodeName(dataFolder.path()) + "/\n"));
        {
            T_Einstellungen dialog;
            dialog.FormActivate();
            dialog.findChild<QPushButton*>(QStringLiteral("B_OK"))->click(); // all keys once, on a disk with room
        }
        const QByteArray before = readAll(settingsFilePath());
        ASSERT_TRUE(before.contains("Notiz 249"));
        T_Einstellungen dialog;
        dialog.FormActivate();
        dialog.show();
        dialog.findChild<QCheckBox*>(QStringLiteral("showFarbe"))->toggle();

        takeRoom(before.size());
        dialog.findChild<QPushButton*>(QStringLiteral("B_OK"))->click();

        expectFailureShown(prompts, QStringLiteral("VellixPC.ini"));
        EXPECT_EQ(readAll(settingsFilePath()), before) << "the settings file must stay byte for byte";
        EXPECT_EQ(disk->files(QStringLiteral("config")), QStringList{QStringLiteral("VellixPC.ini")}) << "nothing left over";
        EXPECT_TRUE(dialog.isVisible()) << "a refused OK leaves the dialog open";
        break;
    }
    }
}

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    static const char* const writers[] = {"DocumentSave", "AutomaticSaveAfterFetch", "SettingsOk"};
    static const char* const rooms[] = {"Nothing", "OnePage", "AllButLastPage", "ReadOnly"};
    static const char* const languages[] = {"German", "English"};
    return std::string(writers[int(std::get<0>(info.param))]) + "_" + rooms[int(std::get<1>(info.param))]
           + "_" + languages[std::get<2>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(
    WritersAndRooms, FullDisk,
    ::testing::Combine(::testing::Values(Writer::DocumentSave, Writer::AutomaticSaveAfterFetch, Writer::SettingsOk),
                       ::testing::Values(Room::Nothing, Room::OnePage, Room::AllButLastPage, Room::ReadOnly),
                       ::testing::Values(0, 1)),
    caseName);

} // namespace
