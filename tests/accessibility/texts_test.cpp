// SPDX-License-Identifier: GPL-3.0-or-later
// Texts a user reads besides the controls' names: tool tips, status texts, descriptions and
// window titles follow the interface language in every window, and so does the cause of a
// failed connection that the link's status text carries as its tool tip.
#include "program_fixture.h"

#include "editor/status_line.h"
#include "editor/t_main.h"
#include "link/t_rs232.h"

#include <QAction>
#include <QLabel>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QToolButton>

namespace vellix::test {
namespace {

// Texts that are the same in every language by nature: the product, codes, numbers.
bool isLanguageNeutral(const QString& text)
{
    static const QSet<QString> neutral = {QStringLiteral("VELLIX"), QStringLiteral("Vellix"), QStringLiteral("RS232"),
                                          QStringLiteral("Info"), QStringLiteral("E-Mail")};
    static const QRegularExpression numeric(QStringLiteral("^[0-9 ;.,:/%?-]*$"));
    return neutral.contains(text) || numeric.match(text).hasMatch() || text.startsWith(QLatin1String("http"))
        || text.startsWith(QLatin1String("mailto:"));
}

// "window/child/grandchild" by object names, for the failure message.
QString pathOf(const QObject* o)
{
    QStringList parts;
    for (; o; o = o->parent())
        parts.prepend(o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className())
                                                : o->objectName());
    return parts.join(QLatin1Char('/'));
}

class ShownTexts : public ProgramFixture {
protected:
    // Every tool tip, status text, description and window title of every window, by where
    // it is and what it is.
    QMap<QString, QString> texts()
    {
        QMap<QString, QString> found;
        auto note = [&](const QObject* o, const char* what, const QString& text) {
            if (!text.trimmed().isEmpty())
                found.insert(pathOf(o) + QLatin1Char(' ') + QLatin1String(what), text);
        };
        for (QWidget* window : allWindows()) {
            QList<QWidget*> widgets = window->findChildren<QWidget*>();
            widgets.prepend(window);
            for (const QWidget* w : widgets) {
                if (w->isWindow())
                    note(w, "title", w->windowTitle());
                note(w, "tool tip", w->toolTip());
                note(w, "status tip", w->statusTip());
                note(w, "description", w->accessibleDescription());
            }
            for (const QAction* a : window->findChildren<QAction*>()) {
                note(a, "tool tip", a->toolTip() == a->text() ? QString() : a->toolTip());
                note(a, "status tip", a->statusTip());
            }
        }
        return found;
    }
};

TEST_F(ShownTexts, TipsDescriptionsAndTitlesFollowTheInterfaceLanguage)
{
    QMap<QString, QStringList> byPlace;
    for (int language = 0; language < 5; ++language) {
        chooseLanguage(language);
        const QMap<QString, QString> shown = texts();
        for (auto it = shown.cbegin(); it != shown.cend(); ++it)
            byPlace[it.key()].append(it.value());
    }
    QStringList fixed;
    for (auto it = byPlace.cbegin(); it != byPlace.cend(); ++it) {
        const QStringList& t = it.value();
        if (t.size() == 5 && t.count(t.first()) == 5 && !isLanguageNeutral(t.first()))
            fixed << it.key() + QStringLiteral(": ") + t.first();
    }
    EXPECT_TRUE(fixed.isEmpty()) << "texts that stay the same in all five languages:\n"
                                 << fixed.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ShownTexts, TheCauseOfAFailedConnectionIsInTheInterfaceLanguage)
{
    // The test's settings name a device for COM1 that does not exist: the fetch fails at once.
    const struct {
        int language;
        const char* cause;
    } cases[] = {
        {1, "The device /nonexistent/vellix-pen does not exist or is no serial port"},
        {2, "Le périphérique /nonexistent/vellix-pen n'existe pas ou n'est pas un port série"},
        {4, "Il dispositivo /nonexistent/vellix-pen non esiste o non è una porta seriale"},
    };
    QLabel* panel = windows.main->StatusLine->panel(0);
    for (const auto& c : cases) {
        chooseLanguage(c.language);
        windows.main->B_Tavik->click();
        windows.rs232->Timer1Timer();
        EXPECT_EQ(panel->text(), QStringLiteral("COM PORT ?"));
        EXPECT_EQ(panel->toolTip(), QString::fromUtf8(c.cause)) << "language " << c.language;
        EXPECT_EQ(panel->accessibleDescription(), QString::fromUtf8(c.cause)) << "language " << c.language;
        windows.rs232->UebertragungAbbrechenClick();
        windows.rs232->Timer1Timer();
    }
}

} // namespace
} // namespace vellix::test
