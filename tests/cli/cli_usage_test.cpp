// SPDX-License-Identifier: GPL-3.0-or-later
// Wrong calls of vellix-cli end with exit code 2 and say what is wrong, before any port is
// opened; --help gives the usage in the environment's language.
#include "cli_run.h"

#include <gtest/gtest.h>

using namespace vellix::test;

// Each case runs the tool once under the given locale and checks three things: exit code 2, the
// reason somewhere in the error text, and nothing written to standard output.
TEST(CliUsage, WrongCallsEndWithExitTwoAndTheReason)
{
    // The message is matched as a UTF-8 substring of the error text, so a translated reason only
    // needs its distinctive part listed, as the German and Italian cases do.
    struct Case {
        QStringList args;
        const char* lang;
        const char* message;
    };
    // The cases walk from no command at all to per-command rules; the French, German, Italian and
    // Spanish cases prove the reason follows the environment's language and not a fixed English
    // table.
    const Case cases[] = {
        {{}, "en_US.UTF-8", "No command given"},
        {{QStringLiteral("pull")}, "en_US.UTF-8", "Unknown command: pull"},
        {{QStringLiteral("fetch"), QStringLiteral("--speed"), QStringLiteral("9")}, "en_US.UTF-8", "Invalid speed index \"9\""},
        {{QStringLiteral("fetch"), QStringLiteral("--format"), QStringLiteral("pdf")}, "fr_FR.UTF-8", "Format inconnu « pdf »"},
        {{QStringLiteral("status"), QStringLiteral("--keep-words")}, "en_US.UTF-8", "--keep-words does not belong to this command"},
        {{QStringLiteral("config"), QStringLiteral("--menu"), QStringLiteral("de")}, "en_US.UTF-8", "config needs --menu, --text and --mode"},
        {{QStringLiteral("config"), QStringLiteral("--menu"), QStringLiteral("de"), QStringLiteral("--text"), QStringLiteral("fr"),
          QStringLiteral("--mode"), QStringLiteral("translate")}, "de_DE.UTF-8", "nur zwischen Deutsch und Englisch"},
        {{QStringLiteral("config"), QStringLiteral("--menu"), QStringLiteral("de"), QStringLiteral("--text"), QStringLiteral("de"),
          QStringLiteral("--mode"), QStringLiteral("translate"), QStringLiteral("--target"), QStringLiteral("de")}, "it_IT.UTF-8",
         "la lingua di destinazione (--target) deve essere l'altra"},
        {{QStringLiteral("fetch"), QStringLiteral("--settings"), QStringLiteral("/nonexistent/VellixPC.ini")}, "es_ES.UTF-8",
         "no existe"},
    };
    for (const Case& c : cases) {
        // A fresh runner per case keeps one case's language from leaking into the next.
        CliRunner cli;
        cli.lang = QLatin1String(c.lang);
        const CliResult r = cli.run(c.args);
        // The joined arguments label failures; the no-arguments case gets an empty label.
        const std::string name = c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(r.exitCode, 2) << name;
        EXPECT_TRUE(r.errText().contains(QString::fromUtf8(c.message))) << name << ": " << r.errText().toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << name;
    }
}

// Help must succeed with exit 0 and begin with the usage line; "C" and nl_NL, which has no table
// of its own here, both expect the English line, as en_GB does.
TEST(CliUsage, HelpInTheEnvironmentsLanguage)
{
    const std::pair<const char*, const char*> cases[] = {
        {"de_DE.UTF-8", "Aufruf: vellix-cli BEFEHL"}, {"en_GB.UTF-8", "Usage: vellix-cli COMMAND"},
        {"fr_FR.UTF-8", "Usage : vellix-cli COMMANDE"}, {"es_ES.UTF-8", "Uso: vellix-cli ORDEN"},
        {"it_IT.UTF-8", "Uso: vellix-cli COMANDO"}, {"C", "Usage: vellix-cli COMMAND"},
        {"nl_NL.UTF-8", "Usage: vellix-cli COMMAND"}};
    for (const auto& [lang, first] : cases) {
        CliRunner cli;
        cli.lang = QLatin1String(lang);
        const CliResult r = cli.run({QStringLiteral("--help")});
        EXPECT_EQ(r.exitCode, 0) << lang;
        EXPECT_TRUE(QString::fromUtf8(r.out).startsWith(QString::fromUtf8(first))) << lang << ": " << r.out.toStdString();
    }
}
