// SPDX-License-Identifier: GPL-3.0-or-later
// The text window's files: which format a file is read in, how plain text is decoded and
// written, and that a failed save never damages the file that was there before.
#include "editor/rich_edit.h"
#include "platform/error.h"
#include "rtf_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace rtftest;
using vellix::RichEdit;

namespace {

// Builds a QString from UTF-8 bytes, so the expected texts below can be written with their
// non-ASCII characters as they appear.
QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// The ASSERTs here leave only this helper when they fail, so the calling test goes on and reports
// its own failures as well.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// An unreadable file gives a marker instead of an empty array, so it can never match an expected
// empty or previous content.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Root passes every permission check by its capabilities; without them in force, a
// read-only folder is read-only for root too. Capabilities belong to the thread, and this
// test's files are all written by this thread.
class WithoutFileCapabilities {
public:
    // Does nothing unless the process runs as root and the current capabilities can be read;
    // dropped_ then stays false and the destructor restores nothing.
    WithoutFileCapabilities()
    {
        if (geteuid() != 0 || syscall(SYS_capget, &header_, saved_) != 0)
            return;
        // Only the effective set is narrowed; the permitted set keeps these capabilities, so the
        // destructor can raise them again. All three have numbers below 32, so they sit in the
        // first of the two data words.
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        dropped_ = syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~WithoutFileCapabilities()
    {
        if (dropped_)
            syscall(SYS_capset, &header_, saved_);
    }

private:
    // Version 3 of the interface uses two data structs; pid 0 names the calling thread.
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2] = {};
    bool dropped_ = false;
};

// Every write beyond `bytes` fails with EFBIG, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // The old limit is saved first, so the destructor restores exactly what was there before.
        getrlimit(RLIMIT_FSIZE, &saved_);
        // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of ending the
        // process.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Only the soft limit is lowered, so the unchanged hard limit lets the destructor raise it
        // back.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

// Each test gets its own temporary folder, which is removed together with the fixture.
class RichEditFiles : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir_.filePath(name); }

    // A short document with formatting, a second paragraph and a manual line break.
    void fill(RichEdit& edit)
    {
        QTextCharFormat f;
        f.setFontFamilies({QStringLiteral("Arial")});
        f.setFontPointSize(11);
        f.setForeground(QColor(0, 128, 0));
        edit.insertFormatted(u("Grüße ж\n"), f);
        f.setFontWeight(QFont::Bold);
        // The "\n" starts a second paragraph and U+2028 is a line break inside that paragraph;
        // both are written as CRLF in plain text, and read back from RTF as "\n" and "\v".
        edit.insertFormatted(u("b\u2028c"), f);
    }

    QTemporaryDir dir_;
};

} // namespace

TEST_F(RichEditFiles, RichTextRoundTripThroughAFile)
{
    RichEdit source;
    fill(source);
    source.saveToFile(path("doc.rtf"));
    EXPECT_TRUE(readFile(path("doc.rtf")).startsWith("{\\rtf1\\ansi\\ansicpg1252"));

    RichEdit target;
    // Old text marked as modified, so the load must replace the text, clear the modified flag and
    // drop the undo history.
    target.setText(QStringLiteral("old text"));
    target.setModified(true);
    target.loadFromFile(path("doc.rtf"));
    EXPECT_EQ(runsOf(*target.document()), runsOf(*source.document()));
    EXPECT_FALSE(target.isModified());
    EXPECT_FALSE(target.document()->isUndoAvailable()); // the old text is not one undo away
    EXPECT_EQ(target.selStart(), 0);
    EXPECT_FALSE(target.isPlainTextMode());
}

TEST_F(RichEditFiles, FormatOfTheRead)
{
    struct Case { const char* name; bool plainMode; QByteArray bytes; QString text; };
    const Case cases[] = {
        {"rtf in rich mode", false, "{\\rtf1 a\\par b}", "a\r\nb"},
        {"rtf in plain mode shows the source", true, "{\\rtf1 a\\par b}", "{\\rtf1 a\\par b}"},
        {"text in rich mode", false, "a\r\nb", "a\r\nb"},
        {"broken rtf falls back to text", false, "{\\rtf1 " + QByteArray(5000, '{'), "{\\rtf1 " + QString(5000, QLatin1Char('{'))},
        {"utf-8", true, "\xc3\xa4\xe2\x82\xac\r\n\xf0\x9f\x98\x80", u("ä€\r\n😀")},
        {"utf-8 with byte order mark", false, "\xef\xbb\xbfx\xc3\xa4", u("xä")},
        {"windows-1252", true, "\xe4\x80\x93x\x94", u("ä€“x”")},
        {"utf-16 little endian", true, QByteArray("\xff\xfe" "a\0\xe4\0\r\0\n\0", 10), u("aä\r\n")},
        {"utf-16 big endian", true, QByteArray("\xfe\xff\0a\0\xe4", 6), u("aä")},
        {"line feed and carriage return alone", true, "a\nb\rc\r\n\r\nd", "a\r\nb\r\nc\r\n\r\nd"},
        {"binary junk", true, QByteArray("a\0\x01\x02\tb", 6), "a\tb"},
        {"empty file", false, "", ""},
    };
    // Every case overwrites the same file and uses a new window, so no text or mode carries over
    // from the previous case.
    for (const Case& c : cases) {
        writeFile(path("in"), c.bytes);
        RichEdit edit;
        edit.setPlainTextMode(c.plainMode);
        edit.loadFromFile(path("in"));
        EXPECT_EQ(edit.text(), c.text) << c.name;
        EXPECT_EQ(edit.isPlainTextMode(), c.plainMode) << c.name; // reading never changes the switch
    }
}

TEST_F(RichEditFiles, PlainTextIsWrittenAsUtf8WithCrLf)
{
    RichEdit edit;
    fill(edit);
    edit.setPlainTextMode(true);
    edit.saveToFile(path("doc.txt"));
    // The bytes equal the plain UTF-8 encoding of the string, so the file is written with no byte
    // order mark, and both kinds of break come out as CRLF.
    EXPECT_EQ(readFile(path("doc.txt")), u("Grüße ж\r\nb\r\nc").toUtf8());
    EXPECT_EQ(edit.toPlainBytes(), readFile(path("doc.txt")));

    // Read back in plain mode, the text is the same; the formatting is gone.
    RichEdit back;
    back.setPlainTextMode(true);
    back.loadFromFile(path("doc.txt"));
    EXPECT_EQ(back.text(), u("Grüße ж\r\nb\r\nc"));
}

TEST_F(RichEditFiles, ClipboardRtfOfTheSelection)
{
    RichEdit edit;
    fill(edit);
    // Selection from position 2 with length 4: in "Grüße", ü is at 2, ß at 3, e at 4 and the blank
    // at 5.
    edit.select(2, 4); // "üße "
    // With true only the selection is written; without it the whole document is.
    const Read part = readRtf(edit.toRtf(true));
    EXPECT_EQ(plainOf(*part.doc), u("üße "));
    const Read whole = readRtf(edit.toRtf());
    EXPECT_EQ(plainOf(*whole.doc), u("Grüße ж\nb\vc"));
}

TEST_F(RichEditFiles, ReadFailuresLeaveTheDocumentAlone)
{
    RichEdit edit;
    edit.setText(QStringLiteral("keep me"));
    edit.setModified(true);
    // A file that does not exist and a folder in place of a file: both must raise an error before
    // the document is touched.
    for (const QString& bad : {path("missing.rtf"), dir_.path()}) {
        try {
            edit.loadFromFile(bad);
            ADD_FAILURE() << "no error for " << bad.toStdString();
        } catch (const vellix::Error& e) {
            // The message must name the path in the platform's own separators.
            EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(bad))) << e.message().toStdString();
        }
        EXPECT_EQ(edit.text(), QStringLiteral("keep me"));
        EXPECT_TRUE(edit.isModified());
    }
}

TEST_F(RichEditFiles, SaveIntoAReadOnlyFolderKeepsThePreviousFile)
{
    const QString folder = path("locked");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString target = folder + "/doc.rtf";
    writeFile(target, "previous content");
    // The owner may list and enter the folder but not create files in it.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));

    RichEdit edit;
    fill(edit);
    {
        // The scope ends before the folder's permissions are restored, so the file checks below
        // run with the capabilities back in force.
        WithoutFileCapabilities asUser;
        // If a file can still be created, the folder is not read-only for this process, so the
        // test cannot show a failed save.
        const int probe = ::open(QFile::encodeName(folder + "/probe").constData(), O_CREAT | O_WRONLY, 0600);
        if (probe >= 0) {
            ::close(probe);
            // Write permission comes back before the skip, so the temporary folder can still be
            // removed.
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            GTEST_SKIP() << "this system lets the test write into a read-only folder";
        }
        // Both the rich and the plain way of saving must fail with the path in the message.
        for (bool plain : {false, true}) {
            edit.setPlainTextMode(plain);
            try {
                edit.saveToFile(target);
                ADD_FAILURE() << "the save did not fail";
            } catch (const vellix::Error& e) {
                EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(target))) << e.message().toStdString();
            }
        }
    }
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(readFile(target), QByteArray("previous content"));
    // Hidden files are listed too, so a temporary file left by the failed save would show up here.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"doc.rtf"});
}

TEST_F(RichEditFiles, SaveReplacesTheTargetOfALinkAndKeepsItsPermissions)
{
    // The new file takes the old one's place: a link must still point at the document, and
    // a document the user had made private must not become readable for others.
    const QString target = path("real.rtf");
    const QString link = path("link.rtf");
    writeFile(target, "previous content");
    // Private to the owner: the check below sees whether the saved file keeps this.
    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(QFile::link(target, link));

    RichEdit edit;
    edit.setPlainTextMode(true);
    edit.setText(QStringLiteral("new content"));
    edit.saveToFile(link);

    // The save wrote through the link: the link is still a link and its target now holds the new
    // text.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(target), QByteArray("new content"));
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                                      | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFile::permissions(target) & others, QFile::Permissions());
    // Only the link and its target remain, with no temporary file left next to them.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{"link.rtf", "real.rtf"}));
}

TEST_F(RichEditFiles, SaveThatFailsWhileWritingKeepsThePreviousFile)
{
    const QString target = path("doc.rtf");
    writeFile(target, "previous content");
    RichEdit edit;
    // 200000 characters are far more than the 4096 bytes allowed below, so the write fails partway
    // through.
    edit.setText(QString(200000, QLatin1Char('x')));
    {
        FileSizeLimit diskFull(4096);
        // The limit ends with this scope, so the next save can complete.
        EXPECT_THROW(edit.saveToFile(target), vellix::Error);
    }
    EXPECT_EQ(readFile(target), QByteArray("previous content"));
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"doc.rtf"});

    // And a save that can complete replaces the file whole.
    edit.saveToFile(target);
    // Reading the whole file back as RTF shows every one of the 200000 characters, not a truncated
    // copy.
    const Read back = readRtf(readFile(target));
    EXPECT_EQ(plainOf(*back.doc), QString(200000, QLatin1Char('x')));
}
