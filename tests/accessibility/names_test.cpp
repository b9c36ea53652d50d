// SPDX-License-Identifier: GPL-3.0-or-later
// Every window in every interface language, as a screen reader sees it: each control,
// menu, menu item, status panel, gauge and cell has a name, names follow the language, and a
// hint's long part is the description.
#include "accessible_tree.h"
#include "program_fixture.h"

#include "proofing/dictionary_catalog.h"

#include <QAbstractButton>
#include <QAction>
#include <QTabBar>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

namespace vellix::test {
namespace {

// Names that are the same in every language by nature: numbers, the product, codes.
bool isLanguageNeutral(const QString& name)
{
    static const QSet<QString> neutral = {
        QStringLiteral("OK"), QStringLiteral("VELLIX"), QStringLiteral("Vellix"), QStringLiteral("RS232"),
        QStringLiteral("offline"), QStringLiteral("TAB"), QStringLiteral("BLANK"), QStringLiteral("LF"),
        QStringLiteral("NONE"), QStringLiteral("DEUTSCH"), QStringLiteral("ENGLISH"),
        QStringLiteral("FRANÇAIS"), QStringLiteral("ESPAÑOL"), QStringLiteral("ITALIANO"),
        QStringLiteral("E-Mail")};
    static const QRegularExpression numeric(QStringLiteral("^[0-9 ;.,:/%?-]*$"));
    // The dictionaries are named in their own languages, as the languages of the settings are.
    for (const DictionaryEntry& dictionary : DictionaryCatalog::entries())
        if (dictionary.name == name)
            return true;
    return neutral.contains(name) || numeric.match(name).hasMatch() || name.startsWith(QLatin1String("http"))
        || name.startsWith(QLatin1String("/")) || name.startsWith(QLatin1String("Version"));
}

// Nodes a screen reader never meets on their own.
bool neverMet(const AccessibleNode& node)
{
    // The drop-down list of a combo box: the combo box is what is named and focused.
    if (node.role == QAccessible::List && node.parentRole == QAccessible::ComboBox)
        return true;
    const QObject* o = node.object.data();
    if (!o)
        return false;
    // The scroll arrows of a tab bar that never scrolls.
    if (const auto* bar = qobject_cast<const QTabBar*>(o->parent()); bar && !bar->usesScrollButtons()
        && qobject_cast<const QAbstractButton*>(o))
        return true;
    // The table dialog's hidden text window only carries the table to the clipboard.
    return o->objectName() == QLatin1String("tabTxt");
}

class AccessibleNames : public ProgramFixture {};

TEST_F(AccessibleNames, EveryControlHasANameInEveryLanguage)
{
    QStringList unnamed;
    for (int language = 0; language < 5; ++language) {
        chooseLanguage(language);
        for (QWidget* window : allWindows()) {
            for (const AccessibleNode& node : accessibleTree(window)) {
                if (roleNeedsName(node.role) && node.name.trimmed().isEmpty() && !neverMet(node))
                    unnamed << QStringLiteral("%1 %2 (%3)").arg(QLatin1String(kLanguageNames[language]),
                                                                node.path, roleName(node.role));
                // A combo box reports its current entry as its name: its label says what it is.
                if (node.role == QAccessible::ComboBox && node.labels.join(QString()).trimmed().isEmpty())
                    unnamed << QStringLiteral("%1 %2 (combo box without a label)")
                                   .arg(QLatin1String(kLanguageNames[language]), node.path);
            }
        }
    }
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(QLatin1Char('\n')).toStdString();
}

TEST_F(AccessibleNames, NamesFollowTheInterfaceLanguage)
{
    // path -> the names in the five languages
    QMap<QString, QStringList> names;
    for (int language = 0; language < 5; ++language) {
        chooseLanguage(language);
        for (QWidget* window : allWindows())
            for (const AccessibleNode& node : accessibleTree(window))
                if ((roleNeedsName(node.role) || node.role == QAccessible::StaticText) && !neverMet(node))
                    names[node.path + QLatin1Char(' ') + roleName(node.role)].append(node.name);
    }
    QStringList fixed;
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        const QStringList& n = it.value();
        if (n.size() == 5 && !n.first().isEmpty() && n.count(n.first()) == 5 && !isLanguageNeutral(n.first()))
            fixed << it.key() + QStringLiteral(": ") + n.first();
    }
    EXPECT_TRUE(fixed.isEmpty()) << "names that stay the same in all five languages:\n"
                                 << fixed.join(QLatin1Char('\n')).toStdString();
}

TEST_F(AccessibleNames, TheLongHintIsTheDescription)
{
    QStringList wrong;
    for (int language : {0, 1, 4}) {
        chooseLanguage(language);
        for (QWidget* window : allWindows()) {
            for (const AccessibleNode& node : accessibleTree(window)) {
                QString status;
                if (auto* w = qobject_cast<QWidget*>(node.object.data()))
                    status = w->statusTip();
                else if (auto* a = qobject_cast<QAction*>(node.object.data()))
                    status = a->statusTip();
                if (!status.isEmpty() && node.description != status)
                    wrong << QStringLiteral("%1 %2: \"%3\" instead of \"%4\"")
                                 .arg(QLatin1String(kLanguageNames[language]), node.path, node.description, status);
            }
        }
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace vellix::test
