// SPDX-License-Identifier: GPL-3.0-or-later
// The pen link with the fetch archive, tick by tick against the pen model: the pen is erased
// only after the fetch is in the archive; when the archive cannot take it, no erase is made,
// neither the one after the fetch nor the erase command, and the user is told why.
#include "archive/archive_keeper.h"
#include "editor/rich_edit.h"
#include "language/messages.h"
#include "link/support/link_rig.h"
#include "small_disk.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

using namespace vellix;
using namespace vellix::archive;
using namespace vellix::test;

namespace {

// Each test builds one: a small mounted disk holding the archive file, a link rig wired to that
// archive, and a pen holding two scans. When the disk cannot be mounted, the constructor stops
// early and leaves keeper null, so a test that uses the keeper must check mounted() first.
struct ArchivedLink {
    ArchivedLink()
    {
        if (!disk.mounted())
            return;
        keeper = std::make_unique<ArchiveKeeper>(disk.filePath(QStringLiteral("a.sqlite")));
        // The archive keeps its repetition state per port, and fixing the port keeps every fetch
        // of a test on one pen.
        keeper->portName = [] { return QStringLiteral("COM 2"); };
        // open() reports its problem as a string; an empty one means the archive is ready.
        EXPECT_TRUE(keeper->open().isEmpty());
        rig.link().setArchiver(keeper.get());
        rig.settings.uebersetzungszeilen = 0;
        rig.settings.trennzeichenIndex = 1; // BLANK
        // With a blank as separator, the two scans arrive as the one fetch text "erster Text".
        rig.pen->scans = {PenScan::text("erster"), PenScan::text("Text")};
    }
    // The texts of the archived fetches, in list() order, which is newest first.
    QStringList archived() const
    {
        QStringList out;
        for (const FetchSummary& s : keeper->archive().list())
            out << s.text;
        return out;
    }

    SmallDisk disk{2 << 20};
    LinkRig rig;
    std::unique_ptr<ArchiveKeeper> keeper;
};

} // namespace

TEST(ArchiveLink, TheAutomaticEraseComesOnlyAfterTheFetchIsArchived)
{
    ArchivedLink a;
    if (!a.disk.mounted())
        GTEST_SKIP() << "no permission to mount a tmpfs";
    a.rig.settings.autoDelete = true;
    a.rig.prompts.questionAnswers = {true};
    a.rig.link().B_TavikClick();
    // Ticks until the first question appears or the rig has nothing more to do, so the archive can
    // be read at the very moment the erase is offered.
    while (a.rig.prompts.count(ShownPrompt::Question) == 0 && a.rig.tick()) {
    }
    ASSERT_EQ(a.rig.prompts.count(ShownPrompt::Question), 1);
    EXPECT_EQ(a.archived(), QStringList{QStringLiteral("erster Text")}) << "in the archive when the question comes";
    // The scripted yes answers the erase question, so the pen is erased once and no information
    // prompt about the archive appears.
    a.rig.run();
    EXPECT_EQ(a.rig.pen->erases, 1);
    EXPECT_EQ(a.rig.prompts.count(ShownPrompt::Information), 0);
}

TEST(ArchiveLink, AFullDiskRefusesBothErasesAndThePenKeepsItsText)
{
    struct Case {
        const char* name;
        bool autoDelete;
        bool readOnly;
        const char* reason;
    };
    const Case cases[] = {
        {"full disk, erase offered after the fetch", true, false, "@archiveFull"},
        {"full disk, erase command only", false, false, "@archiveFull"},
    };
    for (const Case& c : cases) {
        const bool autoDelete = c.autoDelete;
        ArchivedLink a;
        if (!a.disk.mounted())
            GTEST_SKIP() << "no permission to mount a tmpfs";
        a.rig.settings.autoDelete = autoDelete;
        a.rig.settings.uebersetzungszeilen = 1; // the erase command fetches the kept words first
        if (c.readOnly)
            ASSERT_TRUE(a.disk.setReadOnly(true));
        else
            a.disk.fill();
        // The fetch still reaches the text window; only archiving fails, which withholds the erase
        // question and shows one information naming the reason.
        a.rig.link().B_TavikClick();
        a.rig.run();
        EXPECT_EQ(a.rig.host.edit->text(), QStringLiteral("erster Text")) << autoDelete;
        EXPECT_EQ(a.rig.prompts.count(ShownPrompt::Question), 0) << "no erase offered; " << autoDelete;
        ASSERT_EQ(a.rig.prompts.count(ShownPrompt::Information), 1) << autoDelete;
        EXPECT_EQ(a.rig.prompts.lastText(ShownPrompt::Information),
                  messageText(QStringLiteral("@archiveNotStored")).arg(messageText(QString::fromLatin1(c.reason)))) << c.name;

        // The erase command is refused too, before its question.
        a.rig.link().TavikLoeschenClick();
        a.rig.run();
        EXPECT_EQ(a.rig.prompts.count(ShownPrompt::Question), 0) << autoDelete;
        ASSERT_EQ(a.rig.prompts.count(ShownPrompt::Information), 2) << autoDelete;
        EXPECT_EQ(a.rig.prompts.lastText(ShownPrompt::Information),
                  messageText(QStringLiteral("@archiveEraseRefused")).arg(messageText(QString::fromLatin1(c.reason)))) << c.name;
        // After both refusals the pen was never erased and still holds both scans.
        EXPECT_EQ(a.rig.pen->erases, 0) << autoDelete;
        EXPECT_EQ(a.rig.pen->scans.size(), 2u) << autoDelete;

        // Room again: the fetch that waited goes in first, then the pen is erased.
        if (c.readOnly)
            ASSERT_TRUE(a.disk.setReadOnly(false));
        else
            a.disk.free();
        // The yes is scripted only now, for the question of this erase command.
        a.rig.prompts.questionAnswers = {true};
        a.rig.link().TavikLoeschenClick();
        a.rig.run();
        // One entry only: the failed attempts stored nothing, and the fetch run by the erase
        // command is stored once before the pen is erased.
        EXPECT_EQ(a.archived(), QStringList{QStringLiteral("erster Text")}) << autoDelete;
        EXPECT_EQ(a.rig.pen->erases, 1) << autoDelete;
    }
}

TEST(ArchiveLink, AfterAnEraseTheSameTextIsANewFetch)
{
    // Without the erase being noted the second fetch would count as the first sent again.
    ArchivedLink a;
    // The first fetch is stored and then erased with a yes; refilling the pen with the same words
    // makes its next fetch identical to the first.
    a.rig.link().B_TavikClick();
    a.rig.run();
    a.rig.prompts.questionAnswers = {true};
    a.rig.link().TavikLoeschenClick();
    a.rig.run();
    ASSERT_EQ(a.rig.pen->erases, 1);
    a.rig.pen->scans = {PenScan::text("erster"), PenScan::text("Text")};
    a.rig.link().B_TavikClick();
    a.rig.run();
    EXPECT_EQ(a.archived(), (QStringList{QStringLiteral("erster Text"), QStringLiteral("erster Text")}));
}

TEST(ArchiveLink, AFetchNotErasedIsNotArchivedTwice)
{
    ArchivedLink a;
    if (!a.disk.mounted())
        GTEST_SKIP() << "no permission to mount a tmpfs";
    a.rig.link().B_TavikClick();
    a.rig.run();
    // Without an erase, the pen sends its earlier scans again with the new one behind; only "dazu"
    // is stored, and the list is newest first.
    a.rig.pen->scans.push_back(PenScan::text("dazu"));
    a.rig.link().B_TavikClick();
    a.rig.run();
    EXPECT_EQ(a.archived(), (QStringList{QStringLiteral("dazu"), QStringLiteral("erster Text")}));
}

TEST(ArchiveLink, KeepingOnlyTheLastDaysRemovesOlderFetchesWhenTheNextIsStored)
{
    ArchivedLink a;
    if (!a.disk.mounted())
        GTEST_SKIP() << "no permission to mount a tmpfs";
    constexpr qint64 kDay = 24 * 3600 * 1000;
    const qint64 now = 100 * kDay;
    {
        QTextDocument old;
        QTextCursor(&old).insertText(QStringLiteral("vor zehn Tagen"));
        // An old fetch stored directly, ten days before the fixed now, on COM 9, a port of its
        // own, so the pen's fetch on COM 2 is no repetition of it.
        a.keeper->archive().storeFetch(old, 0, old.characterCount() - 1, {now - 10 * kDay, QStringLiteral("COM 9"), 0, {}, 1});
    }
    // Time is fixed at day 100 and seven days are kept, so the cut lies at day 93; the fetch of
    // day 90 goes when the pen's fetch is stored.
    a.keeper->nowMs = [now] { return now; };
    a.keeper->keepDays = [] { return 7; };
    a.rig.link().B_TavikClick();
    a.rig.run();
    EXPECT_EQ(a.archived(), QStringList{QStringLiteral("erster Text")});
}
