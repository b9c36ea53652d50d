// SPDX-License-Identifier: GPL-3.0-or-later
// The font dialog of the text window: the colour row beside Qt's font part, at the keyboard,
// named for screen readers, in every interface language on keys of its own.
#include "editor/editing_aids.h"
#include "editor/rich_edit.h"
#include "editor/t_main.h"
#include "language/language_switch.h"
#include "language/resources.h"
#include "language/t_base_multi_lang.h"
#include "language/t_multi_lang.h"
#include "platform/text_font_dialog.h"
#include "support/scripted_prompts.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QFontDialog>
#include <QAccessibleInterface>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vellix;

namespace {

// Tests TextFontDialog, the font dialog that adds a colour row to Qt's font part. It is built from
// a TextFontRequest that carries the font, the colour and every text the row shows. A standard
// colour appears under its name from colorNames; any other colour appears as the customColor text
// with its hex code filled in, and the "other colour" button fetches a colour through a colour
// prompt. The tests pick values at the keyboard, read the accessibility relation between the label
// and the list, and then go through five interface languages. In each language, acceleratorOf and
// colourRowClashesIn check that the row's two keys are used by no other visible control.
TextFontRequest germanTexts(const QColor& color)
{
    TextFontRequest request;
    request.font = QFont(QStringLiteral("Sans Serif"), 12);
    request.color = color;
    request.colorCaption = QStringLiteral("Far&be:");
    // The names pair up by position with the standard colours, which is why Down from "Rot" lands
    // on "Hellgrün" in the keyboard test.
    request.colorNames = QStringLiteral("Schwarz|Dunkelrot|Grün|Oliv|Marineblau|Violett|Blaugrün|Grau|"
                                        "Silber|Rot|Hellgrün|Gelb|Blau|Magenta|Türkis|Weiß")
                             .split(QLatin1Char('|'));
    // %1 takes the colour's hex code, for example "#123456".
    request.customColor = QStringLiteral("Eigene Farbe %1");
    request.otherColor = QStringLiteral("&Andere Farbe...");
    return request;
}

// The accelerator of a caption ("Far&be:" -> 'b'), none for "&&" or no marker.
QChar acceleratorOf(const QString& caption)
{
    // The loop stops one character before the end, so a trailing '&' with no letter after it gives
    // no key.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != QLatin1Char('&'))
            continue;
        // "&&" stands for a literal ampersand, so both characters are skipped.
        if (caption.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        // The key is lower-cased, so 'B' and 'b' count as the same key.
        return caption.at(i + 1).toLower();
    }
    return {};
}

// The keys of the colour row that another control of the dialog uses as well. (Qt's own
// translations of its font part are its own affair.)
QStringList colourRowClashesIn(const TextFontDialog& dialog, const TextFontRequest& texts)
{
    // Maps each key to a caption that uses it. If two other controls share a key, only the last
    // caption is kept, which is enough to report a clash.
    QMap<QChar, QString> others;
    auto note = [&](const QWidget* w, const QString& caption) {
        const QChar key = acceleratorOf(caption);
        // Skips captions with no key, hidden controls, the "other colour" button, and the colour
        // label, which is matched by its caption, so the row is not compared with itself.
        if (!key.isNull() && w->isVisibleTo(&dialog) && w != dialog.otherColorButton()
            && caption != texts.colorCaption)
            others.insert(key, caption);
    };
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        note(label, label->text());
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        note(button, button->text());
    for (const QGroupBox* box : dialog.findChildren<QGroupBox*>())
        note(box, box->title());
    QStringList clashes;
    // Each of the row's two texts must have a key, and that key must not belong to any other
    // control.
    for (const QString& own : {texts.colorCaption, texts.otherColor}) {
        const QChar key = acceleratorOf(own);
        if (key.isNull())
            clashes << QStringLiteral("\"%1\" has no key").arg(own);
        else if (others.contains(key))
            clashes << QStringLiteral("\"%1\" and \"%2\"").arg(own, others.value(key));
    }
    // The two texts must also differ from each other; two texts without keys are reported here
    // too.
    if (acceleratorOf(texts.colorCaption) == acceleratorOf(texts.otherColor))
        clashes << QStringLiteral("\"%1\" and \"%2\"").arg(texts.colorCaption, texts.otherColor);
    return clashes;
}

class TextFontDialogTest : public ::testing::Test {
protected:
    test::ScriptedPrompts prompts;
};

} // namespace

TEST_F(TextFontDialogTest, ShowsTheTextColourAsAStandardColourOrAnEntryOfItsOwn)
{
    // #123456 is not a standard colour, so it shows as the custom entry.
    const struct { QColor color; const char* shown; } cases[] = {
        {QColor(0xFF, 0x00, 0x00), "Rot"},
        {QColor(0x00, 0x00, 0x00), "Schwarz"},
        {QColor(0x12, 0x34, 0x56), "Eigene Farbe #123456"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        TextFontDialog dialog(germanTexts(c.color));
        EXPECT_EQ(dialog.colorList()->currentText(), QString::fromUtf8(c.shown));
        EXPECT_EQ(dialog.selectedColor(), c.color);
        EXPECT_EQ(dialog.selectedFont().pointSize(), 12);
    }
}

TEST_F(TextFontDialogTest, AColourChosenAtTheKeyboardAndOkGiveTheChoice)
{
    TextFontDialog dialog(germanTexts(QColor(0xFF, 0x00, 0x00)));
    QList<QAbstractButton*> checks;
    for (QAbstractButton* b : dialog.fontPart()->findChildren<QAbstractButton*>())
        if (b->isCheckable())
            checks << b;
    // The font part must have exactly two checkable buttons for the Space presses below to mean
    // strike-out and underline.
    ASSERT_EQ(checks.size(), 2) << "strike-out and underline";
    // A zero timer fires once exec() has started its event loop, so the keys reach the shown
    // dialog. If Enter does not close the dialog, reject() ends exec() so the test cannot hang.
    QTimer::singleShot(0, &dialog, [&] {
        // Down in the colour list: from red to lime; Space ticks the effects; Enter is OK.
        QTest::keyClick(dialog.colorList(), Qt::Key_Down);
        for (QAbstractButton* check : checks)
            QTest::keyClick(check, Qt::Key_Space);
        QTest::keyClick(dialog.colorList(), Qt::Key_Return);
        if (dialog.isVisible()) {
            ADD_FAILURE() << "Enter did not confirm the dialog";
            dialog.reject();
        }
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.selectedColor(), QColor(0x00, 0xFF, 0x00));
    EXPECT_EQ(dialog.colorList()->currentText(), QStringLiteral("Hellgrün"));
    EXPECT_TRUE(dialog.selectedFont().underline());
    EXPECT_TRUE(dialog.selectedFont().strikeOut());
}

TEST_F(TextFontDialogTest, OtherColourOpensTheColourDialogAndTakesItsChoice)
{
    TextFontDialog dialog(germanTexts(QColor(0xFF, 0x00, 0x00)));
    // The first colour prompt is cancelled (nullopt) and the second returns #ABCDEF.
    prompts.colorAnswers = {std::nullopt, QColor(0xAB, 0xCD, 0xEF)};
    dialog.otherColorButton()->click();
    EXPECT_EQ(dialog.selectedColor(), QColor(0xFF, 0x00, 0x00)) << "cancelled: no change";
    dialog.otherColorButton()->click();
    EXPECT_EQ(dialog.selectedColor(), QColor(0xAB, 0xCD, 0xEF));
    EXPECT_EQ(dialog.colorList()->currentText(), QStringLiteral("Eigene Farbe #ABCDEF"));
    EXPECT_EQ(prompts.count(test::ShownPrompt::Color), 2);
}

TEST_F(TextFontDialogTest, TheColourListIsNamedByItsLabel)
{
    TextFontDialog dialog(germanTexts(QColor(0xFF, 0x00, 0x00)));
    dialog.show();
    // A combo box reports its entry as its name; its label, related to it, says what it is.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(dialog.colorList());
    ASSERT_NE(list, nullptr);
    QStringList labels;
    for (const auto& [label, relation] : list->relations(QAccessible::Label))
        labels << label->text(QAccessible::Name);
    // The name read through the relation is the label's text without its '&' marker.
    EXPECT_EQ(labels, QStringList{QStringLiteral("Farbe:")});
    QAccessibleInterface* other = QAccessible::queryAccessibleInterface(dialog.otherColorButton());
    ASSERT_NE(other, nullptr);
    // The accessible name of the button also drops the '&'.
    EXPECT_EQ(other->text(QAccessible::Name), QStringLiteral("Andere Farbe..."));
}

TEST_F(TextFontDialogTest, EveryLanguageNamesTheColourRowWithoutTwoControlsOnOneKey)
{
    initLanguageResources();
    T_Main main;
    installMultiLang(&main, QStringLiteral("T_Main"));
    RichEdit edit;
    EditingAids aids(&edit, &main);
    aids.setWordProvider([&main](const QString& id) { return wordById(&main, id); });
    // The expected colour captions for languages 0 to 4, in that order.
    const char* const captions[] = {"Far&be:", "Colo&r:", "Cou&leur :", "Co&lor:", "Co&lore:"};
    for (int language = 0; language < 5; ++language) {
        SCOPED_TRACE(language);
        TBaseMultiLang::SetGlobalLanguage(static_cast<quint8>(language));
        // Qt's own font part is translated as well, so its captions in this language take part in
        // the clash check.
        installQtTranslation(language);
        TextFontRequest request = aids.fontDialogTexts();
        request.color = QColor(0x12, 0x34, 0x56);
        EXPECT_EQ(request.colorCaption, QString::fromUtf8(captions[language]));
        EXPECT_EQ(request.colorNames.size(), standardTextColors().size());
        TextFontDialog dialog(request);
        dialog.show();
        // An empty joined list means no clash was found.
        EXPECT_EQ(colourRowClashesIn(dialog, request).join(QStringLiteral("; ")).toStdString(), "");
        EXPECT_TRUE(dialog.colorList()->currentText().contains(QStringLiteral("#123456")));
    }
    // The global language and Qt's translation are shared by the whole process, so both are set
    // back once the loop ends.
    TBaseMultiLang::SetGlobalLanguage(0);
    installQtTranslation(1);
}
