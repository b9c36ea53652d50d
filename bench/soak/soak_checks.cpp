// SPDX-License-Identifier: GPL-3.0-or-later
#include "soak_checks.h"

#include "expected_text.h"
#include "pen-emulator/pen_memory.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>

namespace vellix::soak {

namespace {

// The numbers as WireEvent.state records them. They are used to tell which bytes were read or sent
// in which part of the exchange.
constexpr std::uint8_t kEndOfData = 0x83;
constexpr std::uint8_t kBlockFollows = 0x84;
constexpr int kBlockHeaderState = 132;
constexpr int kTextBlockState = 1004;
constexpr int kKeptWordState = 1008;
constexpr int kStatusRecordState = 130;
constexpr int kAcknowledgeState = 5;
constexpr int kRepeatState = 6;

// Turns bytes into spaced upper-case hex. For example, bytes 0x84 and 0x0A give "84 0A".
QString bytesText(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

// Only message boxes count, and the text must match exactly.
bool shownMessage(const CommandRecord& r, const QString& text)
{
    return std::any_of(r.boxes.begin(), r.boxes.end(), [&](const ShownBox& b) {
        return b.kind == ShownBox::Message && b.text == text;
    });
}

// The failure the user was shown, or an empty text.
QString shownFailure(const CommandRecord& r)
{
    // An empty result means no failure was shown. run() then counts a command that returned to
    // idle and was not declined as Completed.
    QStringList how;
    if (r.statuses.contains(QStringLiteral("COM PORT ?")))
        how << QStringLiteral("COM PORT ?");
    if (r.statuses.contains(QStringLiteral("ERROR")))
        how << QStringLiteral("ERROR");
    if (shownMessage(r, r.connectionErrorText))
        how << QStringLiteral("connection error message");
    if (shownMessage(r, QStringLiteral("RS232 error")))
        how << QStringLiteral("RS232 error");
    // A cancel by the soak counts as a shown failure too, with its reason.
    if (r.cancelledBySoak)
        how << QStringLiteral("cancelled (%1)").arg(r.cancelReason);
    return how.join(QStringLiteral(", "));
}

// A negative keep counts as 0. For example, five words with keep 2 give the last two, and keep 9
// gives all five.
std::vector<emulator::KeptWord> lastWords(const std::vector<emulator::KeptWord>& words, int keep)
{
    const size_t n = std::min(words.size(), static_cast<size_t>(std::max(keep, 0)));
    return {words.end() - static_cast<std::ptrdiff_t>(n), words.end()};
}

QString wordsText(const std::vector<emulator::KeptWord>& words)
{
    QStringList out;
    for (const emulator::KeptWord& w : words)
        out << QStringLiteral("%1%2%3").arg(w.data[0], 2, 16, QLatin1Char('0'))
                   .arg(w.data[1], 2, 16, QLatin1Char('0')).arg(w.data[2], 2, 16, QLatin1Char('0'));
    return QStringLiteral("[%1]").arg(out.join(u' '));
}

// The configuration the pen keeps after taking the record, as the pen's rules say: it
// refuses a language it does not know and keeps its own.
emulator::PenConfig configAfterWrite(emulator::PenConfig c, const std::array<std::uint8_t, 5>& sent)
{
    // Any non-zero mode byte means translate. The first byte of the sent record is not looked at.
    // For example, sent {x,1,7,2,0} on a pen with menu 3 keeps menu 3 and gives mode 1, source 2
    // and target 0.
    c.mode = sent[1] == 0 ? 0 : 1;
    if (sent[2] <= 4)
        c.menu = sent[2];
    if (sent[3] <= 4)
        c.source = sent[3];
    if (sent[4] <= 1)
        c.target = sent[4];
    return c;
}

// Builds the values the configuration dialog should show for a pen. Unknown menu, source or target
// become -1. Memory is 100 minus the free percentage, clamped, so free 120 gives 0. Battery is 34
// per step capped at 100, so 2 gives 68 and 3 gives 100. The version string carries four leading
// spaces and must match exactly.
KonfigFields fieldsOf(const emulator::PenMemory& pen)
{
    KonfigFields f;
    f.menu = pen.config.menu <= 4 ? pen.config.menu : -1;
    f.source = pen.config.source <= 4 ? pen.config.source : -1;
    f.target = pen.config.target <= 1 ? pen.config.target : -1;
    f.capture = pen.config.mode == 0;
    f.translate = pen.config.mode != 0;
    f.memory = std::clamp(100 - int(pen.status.freePercent), 0, 100);
    f.battery = std::clamp(34 * int(pen.status.battery), 0, 100);
    f.version = QStringLiteral("    %1.%2").arg(pen.status.versionMajor).arg(pen.status.versionMinor);
    return f;
}

QString fieldsText(const KonfigFields& f)
{
    return QStringLiteral("menu %1 source %2 target %3 %4 memory %5 battery %6 version '%7'")
        .arg(f.menu).arg(f.source).arg(f.target)
        .arg(f.translate ? QStringLiteral("translate") : (f.capture ? QStringLiteral("capture") : QStringLiteral("no mode")))
        .arg(f.memory).arg(f.battery).arg(f.version);
}

// The bytes the link read while it ran the given state.
QByteArray readIn(const std::vector<WireEvent>& wire, int state)
{
    // This collects the reads of every tick that ran the state. A record read twice, for example
    // after a repeat request, appears twice in a row.
    QByteArray out;
    for (const WireEvent& e : wire)
        if (e.kind == WireEvent::Read && e.state == state)
            out.append(char(e.value));
    return out;
}

// Judges one recorded command against the settings it ran with. run() must be called once. It
// settles the outcome and runs lookAtTheLine first, because the per-kind checks read unseenDamage_
// and silentRepeat_, which that step sets.
class Judge {
public:
    Judge(const CommandRecord& r, const PcSettings& s) : r_(r), s_(s) {}

    Verdict run()
    {
        v_.failure = shownFailure(r_);
        lookAtTheLine();
        // A link that never returned to idle outranks a declined command, and a declined command
        // outranks a shown failure.
        if (!r_.returnedToIdle) {
            v_.outcome = Outcome::NotIdle;
            violation(QStringLiteral("link not idle"),
                      QStringLiteral("still running after %1 cancels and %2 ms").arg(r_.cancels).arg(r_.durationMs));
        } else if (r_.declined) {
            v_.outcome = Outcome::Declined;
        } else {
            v_.outcome = v_.failure.isEmpty() ? Outcome::Completed : Outcome::Failed;
        }
        // This applies to the follow-up fetch from a working pen. Anything short of Completed
        // there is a violation.
        if (r_.followUp && v_.outcome != Outcome::Completed)
            violation(QStringLiteral("next command failed"),
                      QStringLiteral("a fetch from a working pen after the faults ended with: %1")
                          .arg(v_.failure.isEmpty() ? QStringLiteral("no return to idle") : v_.failure));
        // The reason must match the soak's cancel text character for character.
        if (r_.cancelledBySoak && r_.cancelReason == QLatin1String("a block never completed"))
            violation(QStringLiteral("stalled in a block"),
                      QStringLiteral("the link waited for the rest of a block until the user cancelled"));
        for (const ShownBox& box : r_.boxes)
            if (box.kind == ShownBox::Error)
                violation(QStringLiteral("error box"), box.text);

        switch (r_.kind) {
        case CommandKind::Fetch: checkFetch(); break;
        case CommandKind::Erase: checkErase(); break;
        case CommandKind::ReadStatus: checkRead(); break;
        case CommandKind::WriteConfiguration: checkWrite(); break;
        }
        if (r_.returnedToIdle)
            checkIdle();
        return v_;
    }

private:
    void violation(const QString& kind, const QString& detail)
    {
        v_.findings.push_back({Finding::Violation, kind, detail});
    }
    // A wrong result that damage the checks cannot see explains, or the program's fault.
    void wrongResult(const QString& kind, const QString& detail)
    {
        // Once lookAtTheLine has seen the link take a record the pen never sent, every later wrong
        // result is filed as a line limit with that reason added. Otherwise it is a violation.
        if (unseenDamage_)
            v_.findings.push_back({Finding::LineLimit, kind, detail + QStringLiteral("; ") + unseenWhy_});
        else
            violation(kind, detail);
    }
    bool completed() const { return v_.outcome == Outcome::Completed; }
    // NotIdle counts as failed. Declined is neither completed nor failed.
    bool failed() const { return v_.outcome == Outcome::Failed || v_.outcome == Outcome::NotIdle; }

    void lookAtTheLine()
    {
        // Works as a set of the pen's real text blocks, keyed by the length byte and the bytes
        // after it. That is the shape in which takenRecords gives them back.
        std::map<std::pair<int, QByteArray>, int> blocks;
        for (const emulator::Scan& scan : r_.penBefore.scans) {
            const QByteArray b = emulator::textBlock(scan);
            blocks[{static_cast<std::uint8_t>(b[1]), b.mid(2)}] = 1;
        }
        std::vector<QByteArray> records;
        for (const emulator::KeptWord& w : r_.penBefore.words)
            records.push_back(emulator::keptWordRecord(w).mid(1));
        for (const TakenRecord& t : takenRecords(r_.wire)) {
            const bool real = t.keptWord
                                  ? std::find(records.begin(), records.end(), t.body) != records.end()
                                  : blocks.count({t.length, t.body}) > 0;
            // Only the first record the pen never sent is described in unseenWhy_. Later ones add
            // nothing.
            if (!real && !unseenDamage_) {
                unseenDamage_ = true;
                unseenWhy_ = QStringLiteral("the link took %1 %2 that the pen never sent; its check byte "
                                            "holds: %3")
                                 .arg(t.keptWord ? QStringLiteral("a kept-word record") : QStringLiteral("a block"))
                                 .arg(t.keptWord ? QString() : QStringLiteral("of length %1").arg(t.length))
                                 .arg(bytesText(t.body.left(40)));
            }
        }
        for (const WireEvent& e : r_.wire)
            if (e.kind == WireEvent::Read && e.state == kBlockHeaderState && e.value == kEndOfData && e.waitingAfter > 0)
                v_.notes << QStringLiteral("end of data taken while %1 more bytes waited").arg(e.waitingAfter);
        // A repeat request with nothing from the pen since the acknowledgement before it: the
        // pen either missed the acknowledgement or its whole next record was lost.
        bool sinceAck = false;
        bool penAnswered = false;
        // An acknowledgement opens a window. Any read, or an input flush that threw bytes away,
        // counts as the pen answering. A repeat request while the window is open and silent sets
        // silentRepeat_, and it stays set for the whole command.
        for (const WireEvent& e : r_.wire) {
            if (e.kind == WireEvent::Sent && e.state == kAcknowledgeState && e.value == 0x05) {
                sinceAck = true;
                penAnswered = false;
            } else if (e.kind == WireEvent::Read || (e.kind == WireEvent::FlushInput && e.value != 0)) {
                penAnswered = true;
            } else if (e.kind == WireEvent::Sent && e.state == kRepeatState && e.value == 0x06) {
                silentRepeat_ = silentRepeat_ || (sinceAck && !penAnswered);
                sinceAck = false;
            }
        }
        // Requests the pen did not take as such, e.g. a repeat request after its end of data.
        static const QRegularExpression ignored(QStringLiteral("(0x[0-9A-F]{2}) is no command, ignored"));
        for (const QString& line : r_.penLog)
            if (const auto m = ignored.match(line); m.hasMatch())
                v_.notes << QStringLiteral("the pen ignored %1 outside an exchange").arg(m.captured(1));
    }

    void checkFetch()
    {
        QString fetched;
        // fetchedPart returns false when the text around the caret changed. The text checks stop
        // there, since nothing after it can be lined up.
        if (!fetchedPart(r_.textAfter, r_.textBefore, r_.caret, fetched)) {
            violation(QStringLiteral("text before the fetch changed"),
                      QStringLiteral("before '%1', after '%2'").arg(excerpt(r_.textBefore, 0), excerpt(r_.textAfter, 0)));
            return;
        }
        const RenderRules rules{s_.trennzeichenChar(), s_.showLastBlank};
        // The expected text depends on whether the window was empty before the fetch.
        const ExpectedText expected = renderScans(r_.penBefore.scans, r_.textBefore.isEmpty(), rules);
        const int scans = static_cast<int>(r_.penBefore.scans.size());
        const int whole = wholeScansIn(fetched, expected);
        // Any question answered yes is taken as the auto-delete erase after the fetch. That answer
        // switches off the character count check and adds the erase check.
        const bool autoDelete = std::any_of(r_.boxes.begin(), r_.boxes.end(), [](const ShownBox& b) {
            return b.kind == ShownBox::Question && b.answer;
        });

        if (completed()) {
            if (fetched != expected.text) {
                // A mismatch is forgiven only when it is exactly the pen's scans with one of two
                // equal neighbours left out, after a silent repeat request.
                if (twinLostWhole(r_.penBefore.scans, [&](const std::vector<emulator::Scan>& fewer) {
                        return renderScans(fewer, r_.textBefore.isEmpty(), rules).text == fetched;
                    }))
                    return;
                wrongResult(QStringLiteral("completed fetch differs"), differenceText(fetched, expected, whole, scans));
                return;
            }
            if (!autoDelete && r_.charsLoaded != fetched.size())
                violation(QStringLiteral("count of added characters"),
                          QStringLiteral("charsLoaded %1, the fetch added %2").arg(r_.charsLoaded).arg(fetched.size()));
            // The no-data message must show exactly when the fetch added nothing.
            if (fetched.isEmpty() != shownMessage(r_, r_.noDataText))
                violation(QStringLiteral("no-data message"),
                          fetched.isEmpty() ? QStringLiteral("nothing came and the message was not shown")
                                            : QStringLiteral("text came and the no-data message was shown"));
        } else if (whole < 0) {
            wrongResult(QStringLiteral("failed fetch left part of a scan"), differenceText(fetched, expected, whole, scans));
            return;
        }
        // whole can only be negative here for a completed fetch that matched exactly, so all scans
        // are checked.
        checkFormats(expected, whole < 0 ? scans : whole);
        if (autoDelete)
            checkEraseResult();
    }

    QString differenceText(const QString& fetched, const ExpectedText& expected, int whole, int scans) const
    {
        qsizetype at = 0;
        // Finds the length of the common prefix. For example, "abcX" against "abcd" gives 3.
        while (at < fetched.size() && at < expected.text.size() && fetched[at] == expected.text[at])
            ++at;
        return QStringLiteral("%1 of %2 scans expected (%3 characters), got %4 characters (%5); "
                              "first difference at %6: got '%7', expected '%8'")
            .arg(completed() ? scans : 0).arg(scans).arg(expected.text.size()).arg(fetched.size())
            .arg(whole >= 0 ? QStringLiteral("the first %1 scans whole").arg(whole) : QStringLiteral("no whole scans"))
            .arg(at).arg(excerpt(fetched, int(at)), excerpt(expected.text, int(at)));
    }

    void checkFormats(const ExpectedText& expected, int scans)
    {
        if (scans <= 0)
            return;
        // pieces and fetchedChars are walked one to one up to the end of the last scan checked.
        // When fewer shown characters were recorded, the attributes are not checked.
        const int pieces = expected.scanPieceEnds[scans - 1];
        if (static_cast<int>(r_.fetchedChars.size()) < pieces)
            return;
        for (int i = 0; i < pieces; ++i) {
            const ExpectedPiece& p = expected.pieces[i];
            const ShownChar& c = r_.fetchedChars[i];
            if (p.kind == ExpectedPiece::Separator && p.text.size() == 1) {
                // A separator goes in with the size the last character before it left: a block
                // sent again after a repeat request must find it as it was before the block.
                QStringList wrong;
                // A separator with size -1 has no character before it to take a size from, so it
                // is not checked.
                if (s_.showSize && p.size >= 0 && c.pointSize != s_.schrifthoehe[p.size])
                    wrong << QStringLiteral("size %1 instead of %2").arg(c.pointSize).arg(s_.schrifthoehe[p.size]);
                if (!wrong.isEmpty()) {
                    wrongResult(QStringLiteral("separator attributes"),
                                QStringLiteral("separator at %1: %2").arg(i).arg(wrong.join(QStringLiteral(", "))));
                    // This check and the character check below stop at the first wrong piece, so a
                    // command gives at most one attribute finding.
                    return;
                }
            }
            if (p.kind != ExpectedPiece::Character)
                continue;
            // Quality is counted the other way from the colour table: quality 0 uses farbe[3].
            // With colour off, the reference 0 is expected.
            const QColor colour = colorFromRef(s_.showFarbe ? s_.farbe[3 - p.quality] : 0);
            QStringList wrong;
            if (c.colour != colour)
                wrong << QStringLiteral("colour %1 instead of %2").arg(c.colour.name(), colour.name());
            if (s_.showSize && c.pointSize != s_.schrifthoehe[p.size])
                wrong << QStringLiteral("size %1 instead of %2").arg(c.pointSize).arg(s_.schrifthoehe[p.size]);
            if (c.bold != s_.showBold || c.italic != s_.showKursiv)
                wrong << QStringLiteral("bold %1 italic %2").arg(c.bold).arg(c.italic);
            if (!wrong.isEmpty()) {
                wrongResult(QStringLiteral("character attributes"),
                          QStringLiteral("fetched character %1 '%2': %3").arg(i).arg(p.text, wrong.join(QStringLiteral(", "))));
                return;
            }
        }
    }

    // The pen after an erase with kept words (or a direct one when none are kept).
    void checkEraseResult()
    {
        const emulator::PenMemory& before = r_.penBefore;
        const emulator::PenMemory& after = r_.penAfter;
        const auto expectedWords = lastWords(before.words, s_.uebersetzungszeilen);
        if (completed()) {
            // After a completed erase, a wrong word list is forgiven only when it is the last
            // words of the pen's list with one of two equal neighbours left out.
            if (after.scans.empty() && after.words != expectedWords
                && twinLostWhole(before.words, [&](const std::vector<emulator::KeptWord>& fewer) {
                       return after.words == lastWords(fewer, s_.uebersetzungszeilen);
                   }))
                return;
            if (!after.scans.empty() || after.words != expectedWords)
                wrongResult(QStringLiteral("completed erase left the wrong pen"),
                            QStringLiteral("pen holds %1 scans and words %2; expected no scans and words %3 "
                                           "(the last %4 of %5)")
                                .arg(after.scans.size()).arg(wordsText(after.words), wordsText(expectedWords))
                                .arg(s_.uebersetzungszeilen).arg(wordsText(before.words)));
            return;
        }
        // An erase that failed before it touched the pen is acceptable.
        if (after.scans == before.scans && after.words == before.words)
            return; // the erase never reached the pen
        // Scans left after a failed erase that changed the pen are always a violation. No line
        // damage is taken to explain them.
        if (!after.scans.empty()) {
            violation(QStringLiteral("failed erase changed the pen"),
                      QStringLiteral("pen holds %1 of %2 scans and words %3 (before %4)")
                          .arg(after.scans.size()).arg(before.scans.size()).arg(wordsText(after.words), wordsText(before.words)));
            return;
        }
        // Whatever was written back must be the pen's own words, each at most as often as
        // the pen held it.
        std::vector<emulator::KeptWord> seen;
        for (const emulator::KeptWord& w : after.words) {
            seen.push_back(w);
            // Counts each word as it comes. For example, before [A,B] and after [A,A]: at the
            // second A, seen holds 2 and the pen held 1, so it fails.
            if (std::count(seen.begin(), seen.end(), w) > std::count(before.words.begin(), before.words.end(), w)) {
                wrongResult(QStringLiteral("kept word doubled or made up"),
                            QStringLiteral("pen holds words %1, held %2").arg(wordsText(after.words), wordsText(before.words)));
                return;
            }
        }
        // Losing kept words after a shown failure is only noted.
        if (after.words != expectedWords)
            v_.notes << QStringLiteral("kept words lost after a failure was shown");
    }

    void checkErase()
    {
        if (r_.textAfter != r_.textBefore)
            violation(QStringLiteral("erase changed the text"), excerpt(r_.textAfter, 0));
        if (v_.outcome == Outcome::Declined) {
            // A declined erase must send nothing and leave the pen exactly as it was.
            const bool sent = std::any_of(r_.wire.begin(), r_.wire.end(), [](const WireEvent& e) { return e.kind == WireEvent::Sent; });
            if (sent || !(r_.penAfter == r_.penBefore))
                violation(QStringLiteral("declined erase ran"), QStringLiteral("the erase question was answered Cancel"));
            return;
        }
        checkEraseResult();
    }

    void checkRead()
    {
        if (r_.textAfter != r_.textBefore)
            violation(QStringLiteral("status read changed the text"), excerpt(r_.textAfter, 0));
        const KonfigFields expected = fieldsOf(r_.penBefore);
        if (completed()) {
            if (!r_.konfigAfter.sameFields(expected) || !r_.konfigAfter.panelShown) {
                const QByteArray record = emulator::statusRecord(r_.penBefore.status, r_.penBefore.config);
                const QByteArray read = readIn(r_.wire, kStatusRecordState);
                const QString detail = QStringLiteral("dialog shows %1%2; the pen holds %3")
                                           .arg(fieldsText(r_.konfigAfter),
                                                r_.konfigAfter.panelShown ? QString() : QStringLiteral(" (panel hidden)"),
                                                fieldsText(expected));
                // The status record has no check byte, so when the bytes read differ from the
                // record the pen would send, a wrong dialog is put down to the line. If they
                // match, the program is at fault.
                if (read != record)
                    v_.findings.push_back({Finding::LineLimit, QStringLiteral("status record damaged on the line"),
                                           detail + QStringLiteral("; read %1, sent %2 (the record has no check byte)")
                                                        .arg(bytesText(read), bytesText(record))});
                else
                    violation(QStringLiteral("status read shows the wrong values"), detail);
            }
        } else if (v_.failure.contains(QStringLiteral("RS232 error"))) {
            if (!r_.konfigAfter.sameFields(r_.konfigBefore))
                violation(QStringLiteral("failed status read changed the dialog"),
                          QStringLiteral("before %1, after %2").arg(fieldsText(r_.konfigBefore), fieldsText(r_.konfigAfter)));
            if (r_.konfigAfter.visible)
                violation(QStringLiteral("failed status read left the dialog open"), QString());
        }
    }

    void checkWrite()
    {
        if (r_.textAfter != r_.textBefore)
            violation(QStringLiteral("configuration write changed the text"), excerpt(r_.textAfter, 0));
        const emulator::PenConfig expected = configAfterWrite(r_.penBefore.config, r_.configSent);
        const emulator::PenConfig& after = r_.penAfter.config;
        const auto text = [](const emulator::PenConfig& c) {
            return QStringLiteral("mode %1 menu %2 source %3 target %4").arg(c.mode).arg(c.menu).arg(c.source).arg(c.target);
        };
        // A completed write must leave the configuration the pen's rules give. A failed one may
        // leave that or the old configuration, but nothing else. A declined write is not checked.
        if (completed() && !(after == expected))
            violation(QStringLiteral("configuration write not taken"),
                      QStringLiteral("pen holds %1, expected %2").arg(text(after), text(expected)));
        else if (failed() && !(after == expected) && !(after == r_.penBefore.config))
            violation(QStringLiteral("failed configuration write left a third configuration"), text(after));
    }

    void checkIdle()
    {
        QStringList wrong;
        // A port that fails on the last byte of the off-line state (the device went away)
        // leaves the idle link showing why.
        const bool portFailed = std::any_of(r_.wire.begin(), r_.wire.end(),
                                            [](const WireEvent& e) { return e.kind == WireEvent::Failure; });
        // OFFLINE is expected. COM PORT ? is also accepted when any port operation in the command
        // failed.
        if (r_.status != QLatin1String("OFFLINE") && !(portFailed && r_.status == QLatin1String("COM PORT ?")))
            wrong << QStringLiteral("status '%1'").arg(r_.status);
        if (!r_.commandsEnabled)
            wrong << QStringLiteral("pen commands disabled");
        if (r_.animationVisible)
            wrong << QStringLiteral("an animation shown");
        if (r_.collapsed)
            wrong << QStringLiteral("text window collapsed");
        if (!r_.windowEnabled)
            wrong << QStringLiteral("text window disabled");
        // The title must be the bare application name, with nothing added.
        if (r_.applicationTitle != QLatin1String("Vellix"))
            wrong << QStringLiteral("title '%1'").arg(r_.applicationTitle);
        if (!wrong.isEmpty())
            violation(QStringLiteral("idle link in a wrong state"), wrong.join(QStringLiteral(", ")));
    }

    // Whether the result is the pen's records with one of two equal neighbours left out, after
    // a repeat request on a silent line: the bytes are exactly those of a lost acknowledgement,
    // which the link takes it for. Noted as the limit of the protocol it is.
    template <typename Record, typename Matches>
    bool twinLostWhole(const std::vector<Record>& records, Matches matches)
    {
        // Tries removing each record that equals the one before it, in order. The first removal
        // that matches is filed as a line limit with its position counted from 1. For example,
        // records A B B C with the second B gone give "record 3 of 4 missing".
        if (!silentRepeat_)
            return false;
        for (size_t i = 1; i < records.size(); ++i) {
            if (!(records[i] == records[i - 1]))
                continue;
            std::vector<Record> fewer = records;
            fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(i));
            if (matches(fewer)) {
                v_.findings.push_back({Finding::LineLimit, QStringLiteral("one of two equal records lost whole"),
                                       QStringLiteral("record %1 of %2 missing; the line was silent from an "
                                                      "acknowledgement to the repeat request after it")
                                           .arg(i + 1).arg(records.size())});
                return true;
            }
        }
        return false;
    }

    // These are references, so a Judge must not outlive the record and settings it was given.
    // judgeCommand keeps it to one expression.
    const CommandRecord& r_;
    const PcSettings& s_;
    Verdict v_;
    // Set by lookAtTheLine before any check runs. From then on it decides whether wrongResult
    // files a violation or a line limit.
    bool unseenDamage_ = false;
    QString unseenWhy_;
    // Set in lookAtTheLine. twinLostWhole reads it, and while it is false no result is put down to
    // a lost twin.
    bool silentRepeat_ = false;
};

} // namespace

bool Verdict::violated() const
{
    // Line-limit findings and notes do not make a command violated.
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding& f) { return f.severity == Finding::Violation; });
}

Verdict judgeCommand(const CommandRecord& record, const PcSettings& settings)
{
    return Judge(record, settings).run();
}

std::vector<TakenRecord> takenRecords(const std::vector<WireEvent>& wire)
{
    std::vector<TakenRecord> out;
    int length = -1;
    size_t i = 0;
    // Events are grouped by tick, and a group takes the state of its first event. This assumes
    // each tick's events lie together. Reads between ticks, with tick 0, are skipped.
    while (i < wire.size()) {
        // The reads of one tick.
        const int tick = wire[i].tick;
        const int state = wire[i].state;
        QByteArray reads;
        size_t j = i;
        for (; j < wire.size() && wire[j].tick == tick; ++j)
            if (wire[j].kind == WireEvent::Read)
                reads.append(char(wire[j].value));
        i = j;
        if (tick == 0 || reads.isEmpty())
            continue;
        // The length carries from the last header tick into the block reads that follow. For
        // example, a header tick reading 84 0A sets length 10, and the next tick in the text-block
        // state yields a record of length 10. A header of 83, or 84 with L arriving in a later
        // tick, sets -1.
        if (state == kBlockHeaderState) {
            // The header byte, then L when the header announced a block.
            length = reads.size() >= 2 && static_cast<std::uint8_t>(reads[0]) == kBlockFollows
                         ? static_cast<std::uint8_t>(reads[1]) : -1;
        } else if (state == kTextBlockState) {
            out.push_back({false, length, reads});
        } else if (state == kKeptWordState) {
            out.push_back({true, 0, reads});
        }
    }
    return out;
}

QString excerpt(const QString& text, int at, int most)
{
    // The window starts a third of its width before the position of interest. For example, at 50
    // with most 60 it shows characters 30 to 89.
    const int from = std::max(0, at - most / 3);
    QString out;
    for (const QChar c : QStringView(text).mid(from, most)) {
        if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    // An ellipsis marks each side where the text was cut.
    return (from > 0 ? QStringLiteral("…") : QString()) + out
           + (from + most < text.size() ? QStringLiteral("…") : QString());
}

} // namespace vellix::soak
