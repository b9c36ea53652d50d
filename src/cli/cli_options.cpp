// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli_options.h"

#include "cli_texts.h"
#include "link/pair_rule.h"

namespace vellix::cli {

namespace {

bool parseInt(const QString& text, int lo, int hi, int& value)
{
    // Fails on text that is not an integer and on values outside lo..hi, and then leaves value as
    // it was: "13" for the range 1..12 fails.
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < lo || v > hi)
        return false;
    value = v;
    return true;
}

int parseMode(const QString& text)
{
    // Case and surrounding blanks are ignored, so " Capture " gives 0; anything other than the two
    // words or digits gives -1, which the caller reports as a bad mode.
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("capture") || t == QLatin1String("0"))
        return 0;
    if (t == QLatin1String("translate") || t == QLatin1String("1"))
        return 1;
    return -1;
}

std::optional<FetchFormat> parseFormat(const QString& text)
{
    // Same matching as parseMode; an unknown name gives no value, and the caller reports it as a
    // bad format.
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("txt"))
        return FetchFormat::Txt;
    if (t == QLatin1String("rtf"))
        return FetchFormat::Rtf;
    if (t == QLatin1String("json"))
        return FetchFormat::Json;
    if (t == QLatin1String("html"))
        return FetchFormat::Html;
    return std::nullopt;
}

ParseResult failure(const QString& error)
{
    // No options, only the reason; runCli checks for options and prints the error followed by the
    // hint to see the help.
    return ParseResult{std::nullopt, error};
}

// The translate mode exists between German and English only: the same rule as the
// configuration dialog's, with the text language as the side the user chose.
QString applyPairRuleTo(CliOptions& o)
{
    // Only the translate mode is checked; capture takes any text and target language as given.
    if (o.mode != 1)
        return {};
    // In parseLanguage's table, indexes 0 and 1 are German and English, the only text languages
    // allowed for translate.
    if (o.text != 0 && o.text != 1)
        return cliText("@cliPairText");
    PairRuleState state;
    state.translateChecked = true;
    state.source = o.text;
    state.target = o.target;
    // A target that was given (not -1) must equal the one the rule derives, or it is refused; a
    // target not given is filled in from the rule.
    const PairRuleOutcome out = applyPairRule(state);
    if (o.target >= 0 && o.target != out.target)
        return cliText("@cliPairTarget");
    o.target = out.target;
    return {};
}

} // namespace

int parseLanguage(const QString& text)
{
    // The row number is the language index; each row holds a short code and two names.
    static const char* const names[5][3] = {
        {"de", "deutsch", "german"}, {"en", "english", "englisch"}, {"fr", "français", "francais"},
        {"es", "español", "espanol"}, {"it", "italiano", "italian"}};
    const QString t = text.trimmed().toLower();
    for (int i = 0; i < 5; ++i) {
        // Digits match their own index, so "3" gives 3; "5" and above match no row and end in -1.
        if (t == QString::number(i))
            return i;
        // The names are read as UTF-8 because some hold accented letters; the input was lowered,
        // so "Français" matches.
        for (const char* name : names[i])
            if (t == QString::fromUtf8(name))
                return i;
    }
    return -1;
}

ParseResult parseCommandLine(const QStringList& arguments)
{
    CliOptions o;
    bool haveCommand = false;
    bool haveFormat = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        // Options with a value take it from the next argument or after "=".
        QString name = arg;
        std::optional<QString> inlineValue;
        // Only long options split on "=": "--com=3" gives the name "--com" and the value "3", and
        // section(…, 1) keeps the rest, so "--device=a=b" gives "a=b". A short "-o=x" stays one
        // name and is refused as an unknown option.
        if (arg.startsWith(QLatin1String("--")) && arg.contains(QLatin1Char('='))) {
            name = arg.section(QLatin1Char('='), 0, 0);
            inlineValue = arg.section(QLatin1Char('='), 1);
        }
        // Takes the inline value, or else consumes the next argument by advancing i so the loop
        // skips it; false when the arguments end here, which leaves v empty for the message.
        const auto value = [&](QString& out) {
            if (inlineValue) {
                out = *inlineValue;
                return true;
            }
            if (i + 1 >= arguments.size())
                return false;
            out = arguments[++i];
            return true;
        };
        QString v;
        if (name == QLatin1String("-h") || name == QLatin1String("--help")) {
            // Help returns at once and ignores every later argument, even wrong ones.
            o.command = Command::Help;
            return ParseResult{o, {}};
        } else if (name == QLatin1String("--device")) {
            if (!value(v) || v.isEmpty())
                return failure(cliText("@cliNeedsValue").arg(name));
            o.device = v;
        } else if (name == QLatin1String("--com")) {
            // parseInt writes o.com only when the value is good, so a failure changes nothing; the
            // message quotes v as read.
            if (!value(v) || !parseInt(v, 1, 12, o.com))
                return failure(cliText("@cliBadCom").arg(v));
        } else if (name == QLatin1String("--speed")) {
            if (!value(v) || !parseInt(v, 0, 8, o.speed))
                return failure(cliText("@cliBadSpeed").arg(v));
        } else if (name == QLatin1String("--settings")) {
            if (!value(v) || v.isEmpty())
                return failure(cliText("@cliNeedsValue").arg(name));
            o.settingsFile = v;
        } else if (name == QLatin1String("--no-archive")) {
            o.archive = false;
        } else if (name == QLatin1String("-o") || name == QLatin1String("--output")) {
            if (!value(v) || v.isEmpty())
                return failure(cliText("@cliNeedsValue").arg(name));
            o.output = v;
        } else if (name == QLatin1String("--format")) {
            // The value may be empty here; parseFormat then rejects it as a bad format.
            if (!value(v))
                return failure(cliText("@cliNeedsValue").arg(name));
            const auto format = parseFormat(v);
            if (!format)
                return failure(cliText("@cliBadFormat").arg(v));
            o.format = *format;
            // Kept apart from o.format because the default Txt cannot tell whether --format was
            // given.
            haveFormat = true;
        } else if (name == QLatin1String("--keep-words")) {
            o.keepWords = true;
        } else if (name == QLatin1String("--json")) {
            o.json = true;
        } else if (name == QLatin1String("--menu") || name == QLatin1String("--text")
                   || name == QLatin1String("--target")) {
            if (!value(v))
                return failure(cliText("@cliNeedsValue").arg(name));
            const int language = parseLanguage(v);
            if (language < 0)
                return failure(cliText("@cliBadLanguage").arg(v));
            (name == QLatin1String("--menu") ? o.menu : name == QLatin1String("--text") ? o.text : o.target) = language;
        } else if (name == QLatin1String("--mode")) {
            // The assignment inside the test stores the mode and checks it in one step; -1 fails.
            if (!value(v) || (o.mode = parseMode(v)) < 0)
                return failure(cliText("@cliBadMode").arg(v));
        } else if (!arg.startsWith(QLatin1Char('-')) && !haveCommand) {
            static const std::pair<const char*, Command> commands[] = {
                {"fetch", Command::Fetch}, {"erase", Command::Erase}, {"status", Command::Status},
                {"config", Command::Config}, {"ports", Command::Ports}, {"help", Command::Help}};
            bool known = false;
            for (const auto& [word, command] : commands)
                if (arg == QLatin1String(word)) {
                    o.command = command;
                    known = true;
                }
            if (!known)
                return failure(cliText("@cliUnknownCommand").arg(arg));
            haveCommand = true;
        } else {
            return failure(cliText("@cliUnknownOption").arg(arg));
        }
    }
    // Options without a command are refused, even valid ones.
    if (!haveCommand)
        return failure(cliText("@cliNoCommand"));

    // Options that belong to another command are a mistake, not something to ignore.
    const auto only = [&](bool given, Command command, const char* option) -> QString {
        return given && o.command != command ? cliText("@cliOptionNotHere").arg(QLatin1String(option)) : QString();
    };
    for (const QString& misplaced : {only(!o.output.isEmpty(), Command::Fetch, "-o"),
                                     only(haveFormat, Command::Fetch, "--format"),
                                     only(o.keepWords, Command::Erase, "--keep-words"),
                                     only(o.json, Command::Status, "--json"),
                                     only(o.menu >= 0 || o.text >= 0 || o.mode >= 0 || o.target >= 0,
                                          Command::Config, "--menu/--text/--mode/--target")})
        if (!misplaced.isEmpty())
            return failure(misplaced);

    // Menu, text and mode are required; the target may stay -1 because the pair rule can supply it
    // in translate mode.
    if (o.command == Command::Config) {
        if (o.menu < 0 || o.text < 0 || o.mode < 0)
            return failure(cliText("@cliConfigNeeds"));
        const QString pairError = applyPairRuleTo(o);
        if (!pairError.isEmpty())
            return failure(pairError);
    }
    return ParseResult{o, {}};
}

QString usageText()
{
    return cliText("@cliUsage");
}

} // namespace vellix::cli
