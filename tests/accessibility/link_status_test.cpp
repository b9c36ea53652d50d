// SPDX-License-Identifier: GPL-3.0-or-later
// The link's status words in panel 0 of the status line reach assistive technology as they
// change, and the growing character count of a fetch at most once a second.
#include "editor/status_line.h"
#include "editor/t_main.h"
#include "language/t_base_multi_lang.h"
#include "language/t_multi_lang.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QTest>
#include <QLabel>
#include <gtest/gtest.h>

namespace vellix::test {
namespace {

// Panel 0 tells assistive technology of a change by changing its accessible name (Qt sends
// the name-change event with it; the label's own event on every text stays off while the
// panel carries a name). The announcements are therefore the name changes, read here the
// way a screen reader reads the panel.
class LinkStatus : public ::testing::Test {
protected:
    void SetUp() override { line.setClock([this] { return now; }); }

    void show(const QString& text)
    {
        line.setPanelText(0, text);
        noteAnnouncement();
    }
    void noteAnnouncement()
    {
        const QString name = spoken();
        if (name != last)
            announced << name;
        last = name;
    }
    // What a screen reader reads in panel 0 now.
    QString spoken() const
    {
        return QAccessible::queryAccessibleInterface(line.panel(0))->text(QAccessible::Name);
    }

    StatusLine line;
    qint64 now = 100000;
    QStringList announced;
    QString last = QStringLiteral("offline");
};

TEST_F(LinkStatus, EveryStateWordIsAnnouncedAtOnce)
{
    for (const char* word : {"FIND", "CONNECT", "> PC", "OFFLINE", "COM PORT ?", "ERROR", "FIND"})
        show(QString::fromLatin1(word));
    EXPECT_EQ(line.announcedLinkStatus(), "FIND");
    EXPECT_EQ(announced, (QStringList{"FIND", "CONNECT", "> PC", "OFFLINE", "COM PORT ?", "ERROR", "FIND"}));
    EXPECT_EQ(spoken(), "FIND");
}

TEST_F(LinkStatus, TheCharacterCountIsAnnouncedAtMostOnceASecond)
{
    show(QStringLiteral("> PC"));
    // A fast fetch: a block every 20 ms for three seconds.
    for (int chars = 0; chars <= 3000; chars += 20) {
        show(QString::number(chars));
        now += 20;
    }
    // The first count at once, then one a second: 0 at 0 ms, 1000 at 1000 ms, 2000 at 2000 ms,
    // 3000 at 3000 ms.
    EXPECT_EQ(announced, (QStringList{"> PC", "0", "1000", "2000", "3000"}));
    EXPECT_EQ(line.panelText(0), "3000") << "the panel itself shows every count";
}

TEST_F(LinkStatus, TheLastCountIsAnnouncedWhenItsTurnComes)
{
    show(QStringLiteral("120"));
    now += 300;
    show(QStringLiteral("240"));
    now += 300;
    show(QStringLiteral("260"));
    EXPECT_EQ(announced, QStringList{"120"});
    ASSERT_TRUE(line.hasPendingAnnouncement()) << "the newest count waits for its turn";
    now += 400;
    line.announcePending();  // what the waiting timer does when the second is over
    noteAnnouncement();
    EXPECT_EQ(announced, (QStringList{"120", "260"}));
    EXPECT_EQ(spoken(), "260");
    EXPECT_FALSE(line.hasPendingAnnouncement());
}

TEST_F(LinkStatus, AWordAfterACountIsNotHeldBack)
{
    show(QStringLiteral("500"));
    now += 10;
    show(QStringLiteral("520"));
    show(QStringLiteral("OFFLINE"));
    EXPECT_EQ(announced, (QStringList{"500", "OFFLINE"}));
    EXPECT_FALSE(line.hasPendingAnnouncement()) << "no stale count after the word";
    // A new fetch starts counting afresh: its first count goes out at once.
    show(QStringLiteral("20"));
    EXPECT_EQ(announced.constLast(), "20");
}

// What panel 0 put on screen: the text of each of its paints.
class PaintLog : public QObject {
public:
    explicit PaintLog(QLabel* panel) : panel_(panel) { panel->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == panel_ && event->type() == QEvent::Paint)
            painted << panel_->text();
        return false;
    }
    QStringList painted;

private:
    QLabel* panel_;
};

TEST(LinkStatusPaint, CountsRepaintThePanelAtMostOncePerIntervalAndTheNewestReachesTheScreen)
{
    StatusLine line;
    line.resize(400, 30);
    line.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&line));
    PaintLog log(line.panel(0));

    line.setPanelText(0, QStringLiteral("100"));
    QCoreApplication::processEvents();
    ASSERT_EQ(log.painted, QStringList{"100"}) << "a first count is painted at once";

    // A fast fetch: counts as quickly as the link can give them.
    QElapsedTimer elapsed;
    elapsed.start();
    for (int chars = 160; chars <= 2500; chars += 60) {
        line.setPanelText(0, QString::number(chars));
        QCoreApplication::processEvents();
    }
    const qint64 spent = elapsed.elapsed();
    EXPECT_EQ(line.panelText(0), "2500") << "the panel's text is always the newest count";
    EXPECT_LE(log.painted.size(), 2 + spent / StatusLine::kCountRepaintInterval) << log.painted.join(u' ').toStdString();

    // The newest count reaches the screen within the interval.
    QTest::qWait(3 * StatusLine::kCountRepaintInterval);
    ASSERT_FALSE(log.painted.isEmpty());
    EXPECT_EQ(log.painted.back(), "2500");

    // A state word is painted at once, even right after a count.
    line.setPanelText(0, QStringLiteral("2560"));
    line.setPanelText(0, QStringLiteral("OFFLINE"));
    QCoreApplication::processEvents();
    EXPECT_EQ(log.painted.back(), "OFFLINE");
    EXPECT_TRUE(line.panel(0)->updatesEnabled());
}

TEST(LinkStatusLanguage, ALanguageSwitchRenewsWhatPanelZeroSays)
{
    T_Main window;
    installMultiLang(&window, QStringLiteral("T_Main"));
    window.setLinkStatus(QStringLiteral("COM PORT ?"));
    TBaseMultiLang::SetGlobalLanguage(1);
    const QLabel* panel = window.StatusLine->panel(0);
    EXPECT_EQ(panel->text(), "offline");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(const_cast<QLabel*>(panel))->text(QAccessible::Name), "offline");
    TBaseMultiLang::SetGlobalLanguage(0);
}

} // namespace
} // namespace vellix::test
