// SPDX-License-Identifier: GPL-3.0-or-later
#include "scenario.h"

#include "pen_charset.h"
#include "platform/cp1252.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <optional>

namespace vellix::emulator {

// A positive line number is put in front of the message; 0 leaves the message as it is, which
// loadScenario uses to wrap a message that already names its line.
ScenarioError::ScenarioError(int line, const QString& message)
    : Error(line > 0 ? QStringLiteral("line %1: %2").arg(line).arg(message) : message)
    , line_(line)
{
}

// Gives the spelling used in scenario fault lines; readFault matches the first word against these,
// so a change here changes what scenarios must write.
QString faultKindName(Fault::Kind kind)
{
    switch (kind) {
    case Fault::Kind::BadCheck: return QStringLiteral("bad-check");
    case Fault::Kind::Drop: return QStringLiteral("drop");
    case Fault::Kind::Extra: return QStringLiteral("extra");
    case Fault::Kind::Noise: return QStringLiteral("noise");
    case Fault::Kind::NoAnswer: return QStringLiteral("no-answer");
    case Fault::Kind::Hangup: return QStringLiteral("hangup");
    }
    return {};
}

namespace {

// A language's index in this list is the value stored in the configuration: DEUTSCH is 0, ITALIANO
// 4.
const QStringList kLanguages = {QStringLiteral("DEUTSCH"), QStringLiteral("ENGLISH"),
                                QStringLiteral("FRANÇAIS"), QStringLiteral("ESPAÑOL"),
                                QStringLiteral("ITALIANO")};
// The index is the class digit stored per character, bad 0 up to very-good 3, and likewise for the
// sizes.
const QStringList kQualities = {QStringLiteral("bad"), QStringLiteral("medium"),
                                QStringLiteral("good"), QStringLiteral("very-good")};
const QStringList kSizes = {QStringLiteral("small"), QStringLiteral("medium"),
                            QStringLiteral("large"), QStringLiteral("very-large")};

// Reads one line's words; every failure carries the line number.
class LineReader {
public:
    explicit LineReader(int line) : line_(line) {}

    [[noreturn]] void fail(const QString& message) const { throw ScenarioError(line_, message); }

    // Reads decimal, or hex after a 0x in either case; "0x" alone is read as decimal and fails.
    // Text that does not parse gives no value, which lets named tell a name from a number.
    std::optional<long long> tryNumber(const QString& text) const
    {
        bool ok = false;
        long long v = 0;
        if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) && text.size() > 2)
            v = text.mid(2).toLongLong(&ok, 16);
        else
            v = text.toLongLong(&ok, 10);
        if (!ok)
            return std::nullopt;
        return v;
    }

    // The range is checked on the 64-bit value before narrowing, so "99999999999" fails instead of
    // wrapping into range.
    int number(const QString& text, int min, int max, const QString& what) const
    {
        const auto v = tryNumber(text);
        if (!v || *v < min || *v > max)
            fail(QStringLiteral("%1 must be a number from %2 to %3, not '%4'").arg(what).arg(min).arg(max).arg(text));
        return static_cast<int>(*v);
    }

    std::uint8_t byte(const QString& text, const QString& what) const
    {
        return static_cast<std::uint8_t>(number(text, 0, 255, what));
    }

    // Accepts yes, on, true, 1 and no, off, false, 0 in any case; anything else fails.
    bool flag(const QString& text, const QString& what) const
    {
        const QString t = text.toLower();
        if (t == u"yes" || t == u"on" || t == u"true" || t == u"1")
            return true;
        if (t == u"no" || t == u"off" || t == u"false" || t == u"0")
            return false;
        fail(QStringLiteral("%1 must be yes or no, not '%2'").arg(what, text));
    }

    // A name from the list (case-insensitive) gives its index; a number 0..255 is taken as
    // it is, so that a scenario can send the program values it must cope with.
    std::uint8_t named(const QString& text, const QStringList& names, const QString& what) const
    {
        // The list is searched before numbers are tried: e.g. for languages "english" gives 1, "2"
        // gives 2 and "300" fails the byte range.
        for (int i = 0; i < names.size(); ++i)
            if (QString::compare(text, names[i], Qt::CaseInsensitive) == 0)
                return static_cast<std::uint8_t>(i);
        // ASCII spellings for keyboards without Ç and Ñ
        if (&names == &kLanguages) {
            if (QString::compare(text, u"FRANCAIS", Qt::CaseInsensitive) == 0)
                return 2;
            if (QString::compare(text, u"ESPANOL", Qt::CaseInsensitive) == 0)
                return 3;
        }
        // Any byte passes even past the end of the list, e.g. menu=9.
        if (!tryNumber(text))
            fail(QStringLiteral("%1 must be one of %2 or a number, not '%3'").arg(what, names.join(u", "), text));
        return byte(text, what);
    }

    // "key=value" words; a word without "=" or a key given twice is an error.
    QList<QPair<QString, QString>> keyValues(const QStringList& words, const QStringList& allowed,
                                             const QString& what) const
    {
        // Keys are lower-cased and values kept as written, in line order; "=x" with an empty key
        // and "x=" with an empty value both fail.
        QList<QPair<QString, QString>> out;
        QStringList seen;
        for (const QString& word : words) {
            const qsizetype eq = word.indexOf(u'=');
            if (eq <= 0 || eq == word.size() - 1)
                fail(QStringLiteral("expected key=value after '%1', not '%2'").arg(what, word));
            const QString key = word.left(eq).toLower();
            if (!allowed.contains(key))
                fail(QStringLiteral("unknown key '%1' for %2 (known: %3)").arg(key, what, allowed.join(u", ")));
            if (seen.contains(key))
                fail(QStringLiteral("key '%1' given twice").arg(key));
            seen << key;
            out.append({key, word.mid(eq + 1)});
        }
        return out;
    }

    // A class per scan ("3", "very-good") or per character (a digit string as long as the
    // text). Returns the digits; the length is checked once the text is known.
    QByteArray classes(const QString& text, const QStringList& names, const QString& what) const
    {
        // A class name gives one digit for the whole scan; a digit string gives one per character,
        // and a single digit such as "2" also gives one entry applying to all characters.
        for (int i = 0; i < names.size(); ++i)
            if (QString::compare(text, names[i], Qt::CaseInsensitive) == 0)
                return QByteArray(1, char(i));
        QByteArray out;
        for (QChar c : text) {
            if (c < u'0' || c > u'3')
                fail(QStringLiteral("%1 must be 0..3, one of %2, or a string of digits 0..3 with one per character, not '%3'")
                         .arg(what, names.join(u", "), text));
            // Digits become their values 0..3, not characters: "302" gives the bytes 3, 0, 2.
            out.append(char(c.unicode() - u'0'));
        }
        return out;
    }

    Scan scanText(const QString& text) const
    {
        std::vector<std::uint8_t> codes;
        const QList<uint> points = text.toUcs4();
        for (qsizetype i = 0; i < points.size(); ++i) {
            const char32_t ch = points[i];
            if (ch == u'\\') {
                if (i + 1 >= points.size())
                    fail(QStringLiteral("a scan text ends in a lone backslash; write \\\\ for a backslash"));
                const char32_t e = points[++i];
                if (e == u'n') {
                    codes.push_back(0x0A);
                } else if (e == u'\\') {
                    codes.push_back('\\');
                } else if (e == u'x') {
                    bool ok = false;
                    int v = -1;
                    // Both hex digits must still be inside the text, so "\x4" at the end of the
                    // line fails.
                    if (i + 2 < points.size())
                        v = QString::fromUcs4(reinterpret_cast<const char32_t*>(&points[i + 1]), 2).toInt(&ok, 16);
                    if (!ok || v < 0)
                        fail(QStringLiteral("\\x needs two hexadecimal digits"));
                    codes.push_back(static_cast<std::uint8_t>(v));
                    // Now on the second digit; the loop's own step moves past it.
                    i += 2;
                } else {
                    fail(QStringLiteral("unknown escape \\%1 (known: \\n, \\\\, \\xHH)").arg(QString::fromUcs4(&e, 1)));
                }
                continue;
            }
            const auto code = penCodeForCharacter(ch);
            if (!code)
                fail(QStringLiteral("the pen has no code for '%1' (U+%2); write \\xHH for a raw pen code")
                         .arg(QString::fromUcs4(&ch, 1))
                         .arg(static_cast<uint>(ch), 4, 16, QLatin1Char('0')));
            codes.push_back(*code);
        }
        Scan scan;
        for (std::uint8_t c : codes)
            scan.push_back(PenChar {c, 0});
        return scan;
    }

private:
    int line_;
};

// A # starts a comment only at the line start or after whitespace, so "value=a#b" keeps its #.
QString stripComment(const QString& line)
{
    for (qsizetype i = 0; i < line.size(); ++i)
        if (line[i] == u'#' && (i == 0 || line[i - 1].isSpace()))
            return line.left(i);
    return line;
}

// Splits on any run of whitespace and drops empty pieces, so leading and trailing blanks give no
// words.
QStringList words(const QString& text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return text.split(space, Qt::SkipEmptyParts);
}

// Reads "kind key=value ..." words into a Fault, checking the keys against the kind; a field not
// given keeps its Fault default.
Fault readFault(const LineReader& r, const QStringList& w)
{
    if (w.isEmpty())
        r.fail(QStringLiteral("a fault needs a kind: bad-check, drop, extra, noise, no-answer or hangup"));
    static const QList<Fault::Kind> kinds = {Fault::Kind::BadCheck, Fault::Kind::Drop, Fault::Kind::Extra,
                                             Fault::Kind::Noise, Fault::Kind::NoAnswer, Fault::Kind::Hangup};
    Fault f;
    bool known = false;
    // The names are distinct, so at most one kind matches.
    for (Fault::Kind k : kinds)
        if (faultKindName(k) == w[0].toLower()) {
            f.kind = k;
            known = true;
        }
    if (!known)
        r.fail(QStringLiteral("unknown fault '%1' (known: bad-check, drop, extra, noise, no-answer, hangup)").arg(w[0]));

    // Each kind admits only its own keys; any other fails in keyValues with the known keys listed.
    QStringList allowed;
    switch (f.kind) {
    case Fault::Kind::BadCheck: allowed = {"block", "times"}; break;
    case Fault::Kind::Drop: allowed = {"block", "byte", "times", "rate"}; break;
    case Fault::Kind::Extra: allowed = {"block", "byte", "value", "times", "rate"}; break;
    case Fault::Kind::Noise: allowed = {"rate"}; break;
    case Fault::Kind::NoAnswer: allowed = {"command", "times"}; break;
    case Fault::Kind::Hangup: allowed = {"block", "byte", "command"}; break;
    }
    const QString name = faultKindName(f.kind);
    bool hasBlock = false, hasByte = false, hasRate = false, hasCommand = false;
    for (const auto& [key, value] : r.keyValues(w.mid(1), allowed, name)) {
        if (key == u"block") {
            f.block = r.number(value, 1, 1000000, QStringLiteral("block"));
            hasBlock = true;
        } else if (key == u"byte") {
            // Offsets are bounded by kMaxScanLength, the longest scan readLine accepts.
            f.byte = r.number(value, 0, 2 + 2 * kMaxScanLength, QStringLiteral("byte"));
            hasByte = true;
        } else if (key == u"value") {
            f.value = r.byte(value, QStringLiteral("value"));
        } else if (key == u"command") {
            f.command = r.byte(value, QStringLiteral("command"));
            hasCommand = true;
        } else if (key == u"times") {
            // "all" is stored as -1, which the engine treats as no limit.
            f.times = value.compare(u"all", Qt::CaseInsensitive) == 0
                ? -1 : r.number(value, 1, 1000000, QStringLiteral("times"));
        } else if (key == u"rate") {
            bool ok = false;
            f.rate = value.toDouble(&ok);
            if (!ok || f.rate < 0.0 || f.rate > 1.0)
                r.fail(QStringLiteral("rate must be a chance from 0 to 1, not '%1'").arg(value));
            hasRate = true;
        }
    }
    switch (f.kind) {
    case Fault::Kind::BadCheck:
        if (!hasBlock)
            r.fail(QStringLiteral("bad-check needs block=N"));
        break;
    case Fault::Kind::Drop:
    case Fault::Kind::Extra:
        // Drop and extra take exactly one form, a rate alone or a block with a byte: "drop
        // rate=0.1 block=2" fails here, "drop block=2" fails on the next test.
        if (hasRate == (hasBlock || hasByte))
            r.fail(QStringLiteral("%1 needs either block=N byte=K or rate=R").arg(name));
        if (!hasRate && !(hasBlock && hasByte))
            r.fail(QStringLiteral("%1 needs both block=N and byte=K").arg(name));
        break;
    case Fault::Kind::Noise:
        if (!hasRate)
            r.fail(QStringLiteral("noise needs rate=R"));
        break;
    case Fault::Kind::NoAnswer:
        if (!hasCommand)
            r.fail(QStringLiteral("no-answer needs command=C"));
        break;
    case Fault::Kind::Hangup:
        // A hang-up is bound to a block or to a command, never both and never neither; byte needs
        // a block.
        if (hasCommand == hasBlock)
            r.fail(QStringLiteral("hangup needs either block=N [byte=K] or command=C"));
        if (hasByte && !hasBlock)
            r.fail(QStringLiteral("hangup byte=K needs block=N"));
        break;
    }
    return f;
}

void readLine(Scenario& s, int number, const QString& raw)
{
    const LineReader r(number);
    const QString trimmed = raw.trimmed();
    // Blank lines and lines starting with # are skipped before anything else is read.
    if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
        return;

    // The first | splits a scan line and all after it is the text, taken as written, so # and |
    // inside a scan text are kept.
    const qsizetype bar = raw.indexOf(u'|');
    // Only the words before the bar decide whether this is a scan line.
    if (words(bar < 0 ? raw : raw.left(bar)).value(0).toLower() == u"scan") {
        if (bar < 0)
            r.fail(QStringLiteral("a scan line needs '| text' after its classes"));
        QString text = raw.mid(bar + 1);
        // One space after the bar separates it from the text and is removed; further spaces belong
        // to the text. A trailing CR from CRLF files is dropped.
        if (text.startsWith(u' '))
            text.remove(0, 1);
        if (text.endsWith(u'\r'))
            text.chop(1);
        // Defaults: quality 3 and size 1 for every character.
        QByteArray quality(1, char(3)), size(1, char(1));
        const QStringList head = words(raw.left(bar)).mid(1);
        for (const auto& [key, value] : r.keyValues(head, {"quality", "size"}, QStringLiteral("scan"))) {
            if (key == u"quality")
                quality = r.classes(value, kQualities, QStringLiteral("quality"));
            else
                size = r.classes(value, kSizes, QStringLiteral("size"));
        }
        Scan scan = r.scanText(text);
        if (scan.size() > kMaxScanLength)
            r.fail(QStringLiteral("a scan holds at most %1 characters, this one has %2").arg(kMaxScanLength).arg(scan.size()));
        // Each class string needs one digit or one per character: "quality=3012 | abc" fails with
        // 4 digits for 3 characters.
        for (const auto& [digits, what] : {std::pair {&quality, "quality"}, std::pair {&size, "size"}})
            if (digits->size() != 1 && digits->size() != qsizetype(scan.size()))
                r.fail(QStringLiteral("%1 has %2 digits for %3 characters").arg(QLatin1String(what)).arg(digits->size()).arg(scan.size()));
        for (size_t i = 0; i < scan.size(); ++i) {
            // A single digit applies to every character.
            const int q = quality.size() == 1 ? quality[0] : quality[qsizetype(i)];
            const int z = size.size() == 1 ? size[0] : size[qsizetype(i)];
            scan[i].attr = makeAttr(q, z);
        }
        s.memory.scans.push_back(std::move(scan));
        return;
    }

    // Unlike scan lines, other lines may end in a comment.
    const QStringList w = words(stripComment(raw));
    if (w.isEmpty())
        return;
    const QString keyword = w[0].toLower();
    const QStringList rest = w.mid(1);

    if (keyword == u"status") {
        for (const auto& [key, value] : r.keyValues(rest, {"version", "free", "battery"}, keyword)) {
            if (key == u"version") {
                // Exactly one dot: "1.22" gives major 1 and minor 22; "1" or "1.2.3" fail.
                const QStringList parts = value.split(u'.');
                if (parts.size() != 2)
                    r.fail(QStringLiteral("version must be major.minor, like 1.22, not '%1'").arg(value));
                s.memory.status.versionMajor = r.byte(parts[0], QStringLiteral("the major version"));
                s.memory.status.versionMinor = r.byte(parts[1], QStringLiteral("the minor version"));
            } else if (key == u"free") {
                s.memory.status.freePercent = r.byte(value, QStringLiteral("free"));
            } else {
                s.memory.status.battery = r.byte(value, QStringLiteral("battery"));
            }
        }
    } else if (keyword == u"config") {
        for (const auto& [key, value] : r.keyValues(rest, {"mode", "menu", "source", "target"}, keyword)) {
            // mode takes capture or translate, the languages take their names, and all of them
            // take any byte 0..255.
            if (key == u"mode")
                s.memory.config.mode = r.named(value, {QStringLiteral("capture"), QStringLiteral("translate")}, key);
            else if (key == u"menu")
                s.memory.config.menu = r.named(value, kLanguages, key);
            else if (key == u"source")
                s.memory.config.source = r.named(value, kLanguages, key);
            else
                s.memory.config.target = r.named(value, kLanguages, key);
        }
    } else if (keyword == u"timing") {
        for (const auto& [key, value] : r.keyValues(rest, {"latency", "first-block", "erase", "param-timeout", "paced"}, keyword)) {
            if (key == u"latency")
                s.timing.latencyMs = r.number(value, 0, 600000, key);
            else if (key == u"first-block")
                s.timing.firstBlockMs = r.number(value, 0, 600000, key);
            else if (key == u"erase")
                s.timing.eraseMs = r.number(value, 0, 600000, key);
            else if (key == u"param-timeout")
                s.timing.paramTimeoutMs = r.number(value, 1, 600000, key);
            else
                s.timing.paced = r.flag(value, key);
        }
    } else if (keyword == u"checksum") {
        for (const auto& [key, value] : r.keyValues(rest, {"long-scans"}, keyword)) {
            // Only full or wrapped, in any case; a later checksum line overrides an earlier one.
            if (value.compare(u"full", Qt::CaseInsensitive) == 0)
                s.longScanCheck = LongScanCheck::Full;
            else if (value.compare(u"wrapped", Qt::CaseInsensitive) == 0)
                s.longScanCheck = LongScanCheck::Wrapped;
            else
                r.fail(QStringLiteral("%1 must be full or wrapped, not '%2'").arg(key, value));
        }
    } else if (keyword == u"seed") {
        // Exactly one word; base 0 lets toULongLong read it as decimal, as hex after 0x, or as
        // octal after a leading 0.
        bool ok = rest.size() == 1;
        const quint64 seed = ok ? rest[0].toULongLong(&ok, 0) : 0;
        if (!ok)
            r.fail(QStringLiteral("seed needs one whole number"));
        s.faults.seed = seed;
    } else if (keyword == u"word") {
        // A kept word here is its three data bytes only, with no check byte.
        if (rest.size() != 3)
            r.fail(QStringLiteral("a kept word has three data bytes, this line has %1").arg(rest.size()));
        KeptWord k;
        for (int i = 0; i < 3; ++i)
            k.data[i] = r.byte(rest[i], QStringLiteral("a word byte"));
        s.memory.words.push_back(k);
    } else if (keyword == u"fault") {
        s.faults.faults.push_back(readFault(r, rest));
    } else {
        // Any other first word fails, listing the known ones.
        r.fail(QStringLiteral("unknown line '%1' (known: status, config, timing, checksum, seed, word, scan, fault)").arg(w[0]));
    }
}

} // namespace

Scenario parseScenario(const QString& text)
{
    Scenario s;
    // Lines are numbered from 1 for the messages; a CR left by CRLF files is removed by trimming
    // and word splitting, and explicitly for scan text.
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i)
        readLine(s, int(i + 1), lines[i]);
    return s;
}

Scenario loadScenario(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ScenarioError(0, QStringLiteral("cannot read the scenario %1: %2").arg(path, file.errorString()));
    // A leading byte-order mark is removed after decoding so that it does not join the first word.
    QString text = decodeUtf8OrCp1252(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    try {
        return parseScenario(text);
    } catch (const ScenarioError& e) {
        throw ScenarioError(0, QStringLiteral("%1: %2").arg(path, e.message()));
    }
}

Fault parseFault(const QString& text)
{
    return readFault(LineReader(0), words(text));
}

// Writes a scan in the text syntax scanText reads: newline and backslash as escapes, a final space
// as \x20, and any code whose character does not map back to the same code as \xHH, so reading the
// result gives the same codes.
QString formatScanText(const Scan& scan)
{
    QString out;
    for (size_t i = 0; i < scan.size(); ++i) {
        const std::uint8_t code = scan[i].code;
        const bool last = i + 1 == scan.size();
        if (code == 0x0A) {
            out += QStringLiteral("\\n");
        } else if (code == '\\') {
            out += QStringLiteral("\\\\");
        } else if (code == 0x20 && last) {
            out += QStringLiteral("\\x20");
        } else {
            const char32_t ch = penCodeToUnicode(code);
            if (penCodeForCharacter(ch) == code)
                out += QString::fromUcs4(&ch, 1);
            else
                out += QStringLiteral("\\x") + QString::number(code, 16).rightJustified(2, u'0').toUpper();
        }
    }
    return out;
}

QString formatMemory(const PenMemory& m)
{
    // A language value outside the list is written as a plain number, which named reads back as
    // that byte.
    auto language = [](std::uint8_t v) { return v < kLanguages.size() ? kLanguages[v] : QString::number(v); };
    QString out = QStringLiteral("# Pen memory\n");
    out += QStringLiteral("status version=%1.%2 free=%3 battery=%4\n")
               .arg(m.status.versionMajor).arg(m.status.versionMinor).arg(m.status.freePercent).arg(m.status.battery);
    out += QStringLiteral("config mode=%1 menu=%2 source=%3 target=%4\n")
               .arg(m.config.mode == 0 ? QStringLiteral("capture") : m.config.mode == 1 ? QStringLiteral("translate") : QString::number(m.config.mode),
                    language(m.config.menu), language(m.config.source), language(m.config.target));
    for (const KeptWord& k : m.words)
        out += QStringLiteral("word 0x%1 0x%2 0x%3\n")
                   .arg(k.data[0], 2, 16, QLatin1Char('0')).arg(k.data[1], 2, 16, QLatin1Char('0')).arg(k.data[2], 2, 16, QLatin1Char('0'));
    for (const Scan& scan : m.scans) {
        QString quality, size;
        // One digit per character for quality and for size, taken from its attribute byte.
        for (const PenChar& c : scan) {
            quality += QChar(u'0' + qualityOf(c.attr));
            size += QChar(u'0' + sizeOf(c.attr));
        }
        // Equal digits collapse to one, e.g. "3333" to "3"; an empty scan gets "0", which the
        // length check accepts as a single class.
        auto collapse = [](const QString& digits) {
            if (digits.isEmpty())
                return QStringLiteral("0");
            return digits.count(digits[0]) == digits.size() ? QString(digits[0]) : digits;
        };
        // Each scan becomes one scan line, so the whole output can be loaded again as a scenario.
        out += QStringLiteral("scan quality=%1 size=%2 | %3\n").arg(collapse(quality), collapse(size), formatScanText(scan));
    }
    return out;
}

} // namespace vellix::emulator
