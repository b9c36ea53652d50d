// SPDX-License-Identifier: GPL-3.0-or-later
// The doubtful words as the text window marks them and the information box counts them.
#include "app/doubt_marks.h"
#include "editor/rich_edit.h"
#include "editor/scan_quality.h"
#include "editor/t_info.h"
#include "proofing/doubt_finder.h"
#include "proofing/proofing_context.h"
#include "proofing/spell_checker.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace vellix;

namespace {

class Words : public SpellChecker {
public:
    bool isCorrect(const QString& word) const override { return known.contains(word); }
    QStringList suggestions(const QString&) const override { return {}; }
    QSet<QString> known{QStringLiteral("Der"), QStringLiteral("Stift"), QStringLiteral("liest"),
                        QStringLiteral("gut")};
};

// "Der Stlft liest gut gnt": the second word misspelled, the fourth read badly, the fifth
// both; quality 0 on the characters marked in the pattern.
void fill(RichEdit& edit)
{
    const QString text = QStringLiteral("Der Stlft liest gut gnt");
    const QString bad = QStringLiteral("                0   00 ");
    for (qsizetype i = 0; i < text.size(); ++i) {
        QTextCharFormat f;
        setScanQuality(f, bad.at(i) == u'0' ? 0 : 3);
        edit.insertFormatted(text.mid(i, 1), f);
    }
}

} // namespace

TEST(DoubtMarks, WavyForSpellingDottedForQualityOnlyInTheRange)
{
    RichEdit edit;
    fill(edit);
    Words words;
    DoubtFinder finder;
    finder.setSpellChecker(&words);
    std::vector<std::tuple<int, int, MarkerStyle>> marks;
    for (const TextMarker& m : doubtMarks(finder, *edit.document(), 0, edit.document()->characterCount()))
        marks.emplace_back(m.position, m.length, m.style);
    EXPECT_EQ(marks, (std::vector<std::tuple<int, int, MarkerStyle>>{
                         {4, 5, MarkerStyle::Wavy}, {16, 3, MarkerStyle::Dotted}, {20, 3, MarkerStyle::Wavy}}));
    // Only the words touching the range asked for; an empty range asks nothing.
    const auto part = doubtMarks(finder, *edit.document(), 10, 18);
    ASSERT_EQ(part.size(), 1u);
    EXPECT_EQ(part.front().position, 16);
    EXPECT_TRUE(doubtMarks(finder, *edit.document(), 5, 5).empty());
    EXPECT_EQ(countDoubtfulWords(finder, *edit.document()), 3);
}

TEST(DoubtMarks, TheProgramsTextWindowAndInformationBoxShowThem)
{
    QTemporaryDir dir;
    ProofingContext proofing(dir.filePath(QStringLiteral("words.txt")));
    proofing.setDictionary(QString()); // no dictionary: scan quality alone
    RichEdit edit;
    T_Info info(&edit);
    showDoubtfulWords(&edit, &info, proofing);
    fill(edit);
    edit.resize(400, 120);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    const QImage marked = edit.viewport()->grab().toImage();
    edit.setMarkersShown(false);
    EXPECT_NE(edit.viewport()->grab().toImage(), marked);
    edit.setMarkersShown(true);

    info.show();
    EXPECT_EQ(info.zweifel->text(), QStringLiteral("2"));
    info.hide();
    // A stricter threshold finds nothing; the window is told to look again.
    proofing.setThreshold(-1);
    proofing.notifyChanged();
    EXPECT_EQ(edit.viewport()->grab().toImage(), [&] {
        edit.setMarkersShown(false);
        QImage plain = edit.viewport()->grab().toImage();
        edit.setMarkersShown(true);
        return plain;
    }());
    info.show();
    EXPECT_EQ(info.zweifel->text(), QStringLiteral("0"));
}
