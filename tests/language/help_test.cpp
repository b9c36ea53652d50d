// SPDX-License-Identifier: GPL-3.0-or-later
// The help documents of the five languages and the help window that shows them.
#include "language/help_document.h"
#include "language/help_window.h"
#include "language/language_switch.h"

#include "platform/help.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace vellix {
namespace {

// Turns Qt strings into std::string so that gtest can print them in failure messages.
std::string str(const QString& s) { return s.toStdString(); }

class HelpFiles : public ::testing::TestWithParam<const char*> {};

TEST_P(HelpFiles, HaveEveryTopicTheProgramAsksFor)
{
    // load gives an empty optional for a file it cannot find, as the unknown and empty names
    // further down show.
    const auto doc = HelpDocument::load(QString::fromLatin1(GetParam()));
    ASSERT_TRUE(doc.has_value());
    EXPECT_FALSE(doc->title().isEmpty());
    for (const char* name : {"konfiguration", "einstellungen", "tabellenbearbeitung"})
        EXPECT_NE(doc->topic(QString::fromLatin1(name)), nullptr) << name;
    // Each context number the program asks for, paired with the topic name it must open.
    const std::pair<int, const char*> contexts[] = {{1, "uebersicht"}, {3, "einstellungen"}, {4, "holen"},
                                                    {5, "konfiguration"}, {7, "textfenster"},
                                                    {9, "tabellenbearbeitung"}};
    for (const auto& [context, name] : contexts) {
        const HelpTopic* topic = doc->topicForContext(context);
        ASSERT_NE(topic, nullptr) << context;
        EXPECT_EQ(str(topic->name), name);
    }
    // Every topic needs a title and keywords, because the index is built from both.
    for (const HelpTopic& topic : doc->topics()) {
        EXPECT_FALSE(topic.title.isEmpty()) << str(topic.name);
        EXPECT_FALSE(topic.keywords.isEmpty()) << str(topic.name);
    }
    // Connecting the pen on Linux.
    const HelpTopic* connecting = doc->topicForKeyword(QStringLiteral("dialout"));
    ASSERT_NE(connecting, nullptr);
    EXPECT_EQ(str(connecting->name), "anschliessen");
    // Each fact must appear literally in the document's HTML.
    for (const char* fact : {"ComDevice", "~/.config/VellixPC.ini", "/dev/ttyS", "usermod -aG dialout"})
        EXPECT_TRUE(doc->html().contains(QString::fromLatin1(fact))) << fact;
}

// Every language must list the same topics in the same order and with the same context numbers as
// the German help, so one context number opens the same topic in any language.
TEST_P(HelpFiles, ShareTheirTopicsWithTheGermanHelp)
{
    const auto german = HelpDocument::load(QStringLiteral("Vellx_d.hlp"));
    const auto doc = HelpDocument::load(QString::fromLatin1(GetParam()));
    ASSERT_TRUE(german && doc);
    ASSERT_EQ(doc->topics().size(), german->topics().size());
    for (qsizetype i = 0; i < doc->topics().size(); ++i) {
        EXPECT_EQ(str(doc->topics().at(i).name), str(german->topics().at(i).name));
        EXPECT_EQ(doc->topics().at(i).contexts, german->topics().at(i).contexts);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, HelpFiles,
                         ::testing::Values("Vellx_d.hlp", "Vellx_e.hlp", "Vellx_f.hlp", "Vellx_s.hlp", "Vellx_i.hlp"));

// Every file the language switch names must load; an unknown name and an empty one must not.
TEST(HelpFileNames, AreThoseTheLanguageSwitchUses)
{
    for (const QString& file : helpFiles())
        EXPECT_TRUE(HelpDocument::load(file).has_value()) << str(file);
    EXPECT_FALSE(HelpDocument::load(QStringLiteral("Vellx_x.hlp")).has_value());
    EXPECT_FALSE(HelpDocument::load(QString()).has_value());
}

TEST(HelpDocumentFormat, TopicsContextsKeywordsAndIndex)
{
    // A topic begins at an h2 heading with an anchor, and the anchor gives its name. The context
    // and keyword comments belong to it only when they follow the heading directly; the title has
    // its markup removed and its entities decoded.
    const HelpDocument doc = HelpDocument::fromHtml(QStringLiteral(
        "<html><head><title>Test &amp; Hilfe</title></head><body>"
        "<h2><a name=\"b\"></a>Zweites <i>Thema</i></h2>\n<!-- context: 3; 7 -->\n<!-- keywords: Beta; alpha -->\n<p>x</p>"
        "<h2><a name=\"a\"></a>Erstes</h2><p>no comments</p><!-- keywords: late -->"
        "</body></html>"));
    EXPECT_EQ(str(doc.title()), "Test & Hilfe");
    ASSERT_EQ(doc.topics().size(), 2);
    EXPECT_EQ(str(doc.topics().at(0).title), "Zweites Thema");
    EXPECT_EQ(doc.topics().at(0).contexts, QList<int>({3, 7}));
    EXPECT_EQ(doc.topics().at(0).keywords, QStringList({QStringLiteral("Beta"), QStringLiteral("alpha")}));
    // The second topic's keyword comment comes after its text, so the topic has no keywords.
    EXPECT_TRUE(doc.topics().at(1).keywords.isEmpty());   // a comment after the text is no keyword

    // Lookups return pointers into the topics list; a context that no topic carries gives null.
    EXPECT_EQ(doc.topicForContext(7), &doc.topics().at(0));
    EXPECT_EQ(doc.topicForContext(1), nullptr);
    // Names match regardless of case: "A" finds topic "a".
    EXPECT_EQ(doc.topic(QStringLiteral("A")), &doc.topics().at(1));
    // Keywords match whole and regardless of case, and a title counts as a keyword ("erstes" finds
    // "Erstes"). A mere start ("alp") matches nothing.
    EXPECT_EQ(doc.topicForKeyword(QStringLiteral("ALPHA")), &doc.topics().at(0));
    EXPECT_EQ(doc.topicForKeyword(QStringLiteral("erstes")), &doc.topics().at(1));
    EXPECT_EQ(doc.topicForKeyword(QStringLiteral("alp")), nullptr);

    // The index holds the keywords and titles sorted without regard to case: alpha, Beta, Erstes,
    // Zweites Thema. "late" is absent because it was never a keyword.
    QStringList keywords;
    for (const HelpIndexEntry& e : doc.index())
        keywords.append(e.keyword);
    EXPECT_EQ(keywords, QStringList({QStringLiteral("alpha"), QStringLiteral("Beta"), QStringLiteral("Erstes"),
                                     QStringLiteral("Zweites Thema")}));
    // With a prefix the index keeps only entries starting with it, regardless of case: "be" keeps
    // Beta alone, which points to topic "b".
    ASSERT_EQ(doc.index(QStringLiteral("be")).size(), 1);
    EXPECT_EQ(str(doc.index(QStringLiteral("be")).at(0).topic), "b");
}

// The help file is global state, so SetUp and TearDown both set German, and no test leaves another
// language behind for the next. install makes this window the help viewer.
class HelpWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setHelpFile(QStringLiteral("Vellx_d.hlp"));
        window.install();
    }
    void TearDown() override { setHelpFile(QStringLiteral("Vellx_d.hlp")); }
    HelpWindow window;
};

TEST_F(HelpWindowTest, NamedTopicsAndContextNumbers)
{
    ASSERT_EQ(helpViewer(), &window);
    helpTopic(QStringLiteral("konfiguration"));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(str(window.currentFile()), "Vellx_d.hlp");
    EXPECT_EQ(str(window.currentTopic()), "konfiguration");
    helpContext(9);
    EXPECT_EQ(str(window.currentTopic()), "tabellenbearbeitung");
    // A context no topic carries opens the contents: no current topic and no index.
    helpContext(42);                      // no such context: the contents
    EXPECT_EQ(str(window.currentTopic()), "");
    EXPECT_FALSE(window.indexShown());
}

TEST_F(HelpWindowTest, KeywordSearch)
{
    // With no keyword the search shows the whole index, which has more than 50 entries.
    helpKeywordSearch();
    EXPECT_TRUE(window.indexShown());
    const QStringList all = window.indexEntries();
    EXPECT_GT(all.size(), 50);
    // A keyword that is only partly typed narrows the list but opens no topic; the whole keyword
    // opens its topic, whatever its case.
    helpKeywordSearch(QStringLiteral("dial"));
    EXPECT_EQ(window.indexEntries(), QStringList{QStringLiteral("dialout")});
    EXPECT_EQ(str(window.currentTopic()), "");
    helpKeywordSearch(QStringLiteral("Dialout"));
    EXPECT_EQ(str(window.currentTopic()), "anschliessen");
    // The Parts name a topic by its keyword: it opens directly.
    helpKeywordSearch(QStringLiteral("einstellungen"));
    EXPECT_EQ(str(window.currentTopic()), "einstellungen");
}

TEST_F(HelpWindowTest, AnUnknownTopicBecomesASearch)
{
    // A name no topic has is looked up as a keyword. "Batterie" opens konfiguration; a text that
    // matches nothing leaves the list empty.
    helpTopic(QStringLiteral("Batterie"));
    EXPECT_TRUE(window.indexShown());
    EXPECT_EQ(str(window.currentTopic()), "konfiguration");
    helpTopic(QStringLiteral("nichts dergleichen"));
    EXPECT_TRUE(window.indexEntries().isEmpty());
}

TEST_F(HelpWindowTest, FollowsTheHelpFileOfTheLanguage)
{
    helpContents();
    EXPECT_EQ(str(window.windowTitle()), "VELLIX-Hilfe");
    // After the file changes, the next request loads the new language; the window title and the
    // file follow, and the topic name stays the same.
    setHelpFile(QStringLiteral("Vellx_s.hlp"));
    helpContext(5);
    EXPECT_EQ(str(window.currentFile()), "Vellx_s.hlp");
    EXPECT_EQ(str(window.windowTitle()), "Ayuda de VELLIX");
    EXPECT_EQ(str(window.currentTopic()), "konfiguration");
}

TEST_F(HelpWindowTest, AMissingHelpFileIsSaidNotFailed)
{
    // With a file that does not exist no request fails: the window is still shown, with no topic.
    setHelpFile(QStringLiteral("Vellx_x.hlp"));
    helpTopic(QStringLiteral("konfiguration"));
    helpContext(5);
    helpContents();
    EXPECT_EQ(str(window.currentTopic()), "");
    EXPECT_TRUE(window.isVisible());
}

// Closing from the keyboard, wherever the focus is in the window.
TEST_F(HelpWindowTest, EscapeAndTheCloseKeysCloseTheWindow)
{
    struct Case {
        const char* focus;
        QKeySequence keys;
    };
    // Each case names the object that takes the focus and the keys pressed there.
    const Case cases[] = {
        {"helpBrowser", QKeySequence(Qt::Key_Escape)},
        {"helpContents", QKeySequence(Qt::Key_Escape)},
        {"helpKeyword", QKeySequence(Qt::Key_Escape)},
        {"helpBrowser", QKeySequence(Qt::CTRL | Qt::Key_W)},
        {"helpIndex", QKeySequence(Qt::CTRL | Qt::Key_F4)},
    };
    for (const Case& c : cases) {
        // Each round reopens the window with the index, since the previous round closed it.
        helpKeywordSearch();
        ASSERT_TRUE(window.isVisible());
        QWidget* focus = window.findChild<QWidget*>(QLatin1String(c.focus));
        ASSERT_NE(focus, nullptr) << c.focus;
        QTest::keySequence(focus, c.keys);
        EXPECT_FALSE(window.isVisible()) << c.focus << " " << c.keys.toString().toStdString();
    }
}

// The first line of the topic's heading, in the coordinates of the page's viewport.
QRect headingInView(const HelpWindow& window)
{
    // Looks for the fragment whose anchor is named after the current topic and takes the first
    // line of its block. The line is moved to the block's place in the document, then up by the
    // scroll value, so that 0 is the viewport's top. An empty rectangle means no such anchor was
    // found.
    const auto* browser = window.findChild<QTextBrowser*>(QStringLiteral("helpBrowser"));
    const QTextDocument* doc = browser->document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (!it.fragment().charFormat().anchorNames().contains(window.currentTopic()))
                continue;
            const QRectF blockRect = doc->documentLayout()->blockBoundingRect(block);
            const QRectF line = block.layout()->lineAt(0).rect();
            return line.translated(blockRect.topLeft()).translated(0, -browser->verticalScrollBar()->value()).toRect();
        }
    }
    return {};
}

// Lets the window lay itself out as it does on the screen after a request.
void settle()
{
    // Three rounds let events posted while handling earlier ones, such as a new layout, be handled
    // too.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// F1 in one language after help in another: the lists beside the page take the width of
// the new language's entries, the page is laid out anew, and the topic's heading must
// still be in view, after every change of language and for every context the windows ask
// for.
TEST_F(HelpWindowTest, EveryContextOpensWithItsHeadingInView)
{
    auto* browser = window.findChild<QTextBrowser*>(QStringLiteral("helpBrowser"));
    // Every ordered pair of two different languages, 20 pairs with the five files. Context 7 is
    // opened in the first language before the switch.
    for (const QString& before : helpFiles()) {
        for (const QString& file : helpFiles()) {
            if (file == before)
                continue;
            setHelpFile(before);
            helpContext(7);
            settle();
            setHelpFile(file);
            for (int context : {3, 5, 7, 4, 9, 1}) {
                helpContext(context);
                settle();
                const QRect heading = headingInView(window);
                ASSERT_FALSE(heading.isEmpty()) << str(file) << " " << context;
                // The heading's whole first line must be inside the viewport, not just partly.
                EXPECT_TRUE(heading.top() >= 0 && heading.bottom() <= browser->viewport()->height())
                    << str(before) << " then " << str(file) << ", context " << context << ": heading at "
                    << heading.top() << ".." << heading.bottom() << " in a page " << browser->viewport()->height()
                    << " high";
            }
        }
    }
}

// Once the user scrolls, the page stays where the user put it, also when it is laid out anew.
TEST_F(HelpWindowTest, TheUserScrollingTakesOverFromTheHeading)
{
    helpContext(5);
    settle();
    auto* browser = window.findChild<QTextBrowser*>(QStringLiteral("helpBrowser"));
    // After Page Down the heading lies above the view. A resize of one pixel then makes the page
    // be laid out again, and the scroll position must not jump back to the heading.
    QTest::keyClick(browser, Qt::Key_PageDown);
    const int scrolled = browser->verticalScrollBar()->value();
    EXPECT_LT(headingInView(window).bottom(), 0);
    window.resize(window.width() + 1, window.height());
    settle();
    EXPECT_EQ(browser->verticalScrollBar()->value(), scrolled);
}

// A destroyed window must give up the viewer slot, so that helpViewer gives null afterwards.
TEST(HelpWindowLifetime, LeavesTheViewerSlotWhenDestroyed)
{
    {
        HelpWindow window;
        window.install();
        EXPECT_EQ(helpViewer(), &window);
    }
    EXPECT_EQ(helpViewer(), nullptr);
}

} // namespace
} // namespace vellix
