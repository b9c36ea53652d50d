// SPDX-License-Identifier: GPL-3.0-or-later
#include "run_plan.h"

#include "soak_random.h"

#include <QStringList>
#include <algorithm>

namespace vellix::soak {

using emulator::KeptWord;
using emulator::PenChar;
using emulator::Scan;

// Gives the name a command has in the command line of describePlan's report. A value outside the
// four kinds falls through the switch and yields an empty string.
QString commandName(CommandKind kind)
{
    switch (kind) {
    case CommandKind::Fetch: return QStringLiteral("fetch");
    case CommandKind::Erase: return QStringLiteral("erase");
    case CommandKind::ReadStatus: return QStringLiteral("read status");
    case CommandKind::WriteConfiguration: return QStringLiteral("write configuration");
    }
    return {};
}

// The names are looked up by the enum's position, so this table must list them in FaultKind's
// declaration order. The static_assert catches a wrong count but not two names swapped.
QString faultKindName(FaultKind kind)
{
    static const char* const kNames[] = {
        "wrong check byte", "byte dropped in a block", "extra byte in a block",
        "noise between blocks", "line noise (rate)", "bytes dropped (rate)",
        "extra bytes (rate)", "late answers", "late first block", "late end of erase",
        "pen stops answering", "acknowledgement not heard", "pen found only after a few tries",
        "status request not answered", "configuration not confirmed", "erase never ends",
        "write-back not answered", "hang-up in mid-transfer", "hang-up on a command",
        "device gone and back",
    };
    static_assert(std::size(kNames) == static_cast<size_t>(FaultKind::Count));
    return QString::fromLatin1(kNames[static_cast<int>(kind)]);
}

namespace {

// Draws one character code for a scan from eight weighted groups that total 96. Letters and digits
// are drawn 60 times in 96, a space 12, a high byte 8, punctuation 6, low control codes 5, the
// 0x02..0x0F codes 2, LF 2 and 0x7F 1.
std::uint8_t drawCode(SoakRandom& r)
{
    switch (r.weighted({60, 12, 6, 5, 2, 2, 8, 1})) {
    case 0: {
        static const char kPlain[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        // sizeof counts the terminating zero of the literal, and the -1 keeps that zero from being
        // drawn.
        return static_cast<std::uint8_t>(kPlain[r.below(int(sizeof kPlain) - 1)]);
    }
    case 1: return 0x20;
    case 2: {
        static const char kPunct[] = ".,;:!?-()'\"/&%+=*#@[]<>";
        return static_cast<std::uint8_t>(kPunct[r.below(int(sizeof kPunct) - 1)]);
    }
    // In 30% of draws this gives 0x00 or 0x01. Otherwise it gives a code from 0x10 to 0x1F.
    case 3: return static_cast<std::uint8_t>(r.chance(0.3) ? r.below(2) : r.between(0x10, 0x1F));
    case 4: {
        const int c = r.between(0x02, 0x0E);
        // Shifting from 0x0A upward skips LF. For example, 0x09 stays 0x09, 0x0A becomes 0x0B, and
        // 0x0E becomes 0x0F, so LF comes only from its own group.
        return static_cast<std::uint8_t>(c >= 0x0A ? c + 1 : c); // 0x02..0x0F without LF
    }
    case 5: return 0x0A;
    case 6: return static_cast<std::uint8_t>(r.between(0x80, 0xFF));
    default: return 0x7F;
    }
}

// The length buckets are weighted 3/35/45/9/4/2. They give an empty scan, 1..12, 13..60, 100..160,
// 126..130, or exactly 255 characters.
Scan drawScan(SoakRandom& r)
{
    int length = 0;
    switch (r.weighted({3, 35, 45, 9, 4, 2})) {
    case 0: length = 0; break;
    case 1: length = r.between(1, 12); break;
    case 2: length = r.between(13, 60); break;
    case 3: length = r.between(100, 160); break;
    case 4: length = r.between(126, 130); break;  // around the length where a count wraps
    default: length = 255; break;
    }
    // In half of all scans each character draws its own quality and size. In the others every
    // character shares the one quality and size drawn here.
    const bool perChar = r.chance(0.5);
    const int quality = r.below(4);
    const int size = r.below(4);
    Scan scan;
    for (int i = 0; i < length; ++i) {
        PenChar c;
        c.code = drawCode(r);
        c.attr = emulator::makeAttr(perChar ? r.below(4) : quality, perChar ? r.below(4) : size);
        scan.push_back(c);
    }
    // In 8% of non-empty scans the first character is forced to LF.
    if (length > 0 && r.chance(0.08))
        scan.front().code = 0x0A;
    // This applies only to scans of two or more characters. A quarter of them end in a blank,
    // which is usually 0x20.
    if (length > 1 && r.chance(0.25))
        scan.back().code = r.chance(0.85) ? 0x20 : 0x05; // 0x05 shows as a blank too
    return scan;
}

// A user who scans the same line twice, or keeps the same word twice, gives the pen two equal
// neighbours: the one record the link must not take for the other sent again. `twins` decides
// where they go; it is a stream of its own, so that the rest of a run stays as the seed drew it.
constexpr double kTwinChance = 0.1;

// The weighted draw returns an index, so a pen holds 0 to 7 scans. Zero scans makes an empty pen.
std::vector<Scan> drawScans(SoakRandom& r, SoakRandom& twins)
{
    const int count = r.weighted({8, 15, 20, 20, 15, 10, 7, 5});
    std::vector<Scan> scans;
    while (static_cast<int>(scans.size()) < count) {
        // The scan is drawn from r before twins is asked. This way r advances the same way whether
        // or not a twin then replaces the scan.
        Scan s = drawScan(r);
        if (!scans.empty() && twins.chance(kTwinChance))
            s = scans.back();
        scans.push_back(std::move(s));
    }
    return scans;
}

// Gives 0 to 5 kept words of three random bytes each. A word repeats the previous one at twice the
// scan twin chance, 20%. The bytes are still drawn from r first, so r's sequence does not depend
// on the twins stream.
std::vector<KeptWord> drawWords(SoakRandom& r, SoakRandom& twins)
{
    const int count = r.weighted({3, 3, 3, 2, 1, 1});
    std::vector<KeptWord> words;
    while (static_cast<int>(words.size()) < count) {
        KeptWord w{{r.byte(), r.byte(), r.byte()}};
        if (!words.empty() && twins.chance(2 * kTwinChance))
            w = words.back();
        words.push_back(w);
    }
    return words;
}

emulator::PenConfig drawConfig(SoakRandom& r)
{
    emulator::PenConfig c;
    c.menu = static_cast<std::uint8_t>(r.chance(0.1) ? r.between(5, 9) : r.below(5));
    if (r.chance(0.4)) {
        // Translate mode exists only between German and English.
        c.mode = 1;
        c.source = static_cast<std::uint8_t>(r.below(2));
        c.target = static_cast<std::uint8_t>(1 - c.source);
    } else {
        c.mode = 0;
        c.source = static_cast<std::uint8_t>(r.chance(0.1) ? 7 : r.below(5));
        c.target = static_cast<std::uint8_t>(r.chance(0.1) ? 3 : r.below(2));
    }
    return c;
}

PcSettings drawSettings(SoakRandom& r)
{
    PcSettings s;
    s.comPortIndex = 0;
    // Repeated entries weight the draw. Index 8 comes up in 3 of 8 draws, 6 and 7 in 2 of 8 each,
    // and 5 in 1 of 8.
    static const int kSpeeds[] = {5, 6, 6, 7, 7, 8, 8, 8};
    s.speedIndex = kSpeeds[r.below(8)];
    s.last = r.between(1, 3);
    // -1 turns up in 1 draw of 11, next to the separators 0..3.
    static const int kSeparators[] = {0, 0, 1, 1, 1, 2, 2, 2, 3, 3, -1};
    s.trennzeichenIndex = kSeparators[r.below(11)];
    s.showFarbe = r.chance(0.6);
    s.showSize = r.chance(0.7);
    s.showBold = r.chance(0.3);
    s.showKursiv = r.chance(0.3);
    s.showLastBlank = r.chance(0.5);
    // Auto-load is never on in a soak run.
    s.autoLoad = false;
    s.autoDelete = r.chance(0.15);
    s.autoSave = r.chance(0.25);
    s.showTransmit = false; // the run plan decides it from the seed
    static const char* const kFonts[] = {"Courier New", "DejaVu Sans Mono", "Liberation Mono"};
    s.schriftMonospace = QString::fromLatin1(kFonts[r.below(3)]);
    for (int i = 0; i < 4; ++i) {
        s.schrifthoehe[i] = r.between(4, 32);
        // Only the low 24 bits of the random word are kept as the colour reference.
        s.farbe[i] = static_cast<ColorRef>(r.next() & 0xFFFFFF);
    }
    // No kept words in 4 runs of 11. The largest count, 5, comes once in 11.
    static const int kKeep[] = {0, 0, 0, 0, 1, 1, 1, 2, 2, 3, 5};
    s.uebersetzungszeilen = kKeep[r.below(11)];
    return s;
}

// Gives an empty window in 40% of runs. Otherwise the text is 1 to 3 lines of 1 to 5 words each.
// In 30% of those cases an empty last line is added, so the text ends with '\n'.
QString drawInitialText(SoakRandom& r)
{
    if (r.chance(0.4))
        return {};
    static const char* const kWords[] = {"Notiz", "vom", "Montag", "Seite", "12", "Kapitel",
                                         "drei", "über", "Straße", "und", "Ende"};
    QStringList lines;
    const int count = r.between(1, 3);
    for (int l = 0; l < count; ++l) {
        QStringList words;
        const int n = r.between(1, 5);
        for (int w = 0; w < n; ++w)
            words << QString::fromUtf8(kWords[r.below(11)]);
        lines << words.join(u' ');
    }
    if (r.chance(0.3))
        lines << QString();
    return lines.join(u'\n');
}

// Every field is drawn whatever the command's kind, even those only one kind reads. The number of
// draws still depends on the translate branch.
PlannedCommand drawCommand(SoakRandom& r)
{
    PlannedCommand c;
    c.kind = static_cast<CommandKind>(r.weighted({50, 22, 14, 14}));
    c.moveCaret = r.chance(0.5);
    c.caretPick = static_cast<std::uint32_t>(r.next());
    c.selectText = r.chance(0.2);
    c.selectionPick = static_cast<std::uint32_t>(r.next());
    c.eraseAnswer = r.chance(0.9);
    c.autoDeleteAnswer = r.chance(0.7);
    c.translate = r.chance(0.4);
    // -1 stands for a dialog left with no menu selected. It is drawn in 10% of commands.
    c.menu = r.chance(0.1) ? -1 : r.below(5);
    if (c.translate) {
        c.source = r.below(2);
        c.target = 1 - c.source;
    } else {
        c.source = r.chance(0.1) ? -1 : r.below(5);
        c.target = r.chance(0.1) ? -1 : r.below(2);
    }
    return c;
}

// Formats a byte as two upper-case hex digits. For example, 5 gives "0x05" and 0x83 gives "0x83".
QString hex(int b)
{
    return QStringLiteral("0x") + QString::number(b, 16).rightJustified(2, u'0').toUpper();
}

// Adds one fault to the plan: into the pen's fault list, its timing, or the soak's own
// device handling.
void drawFault(SoakRandom& r, RunPlan& plan)
{
    const auto& scans = plan.scenario.memory.scans;
    // With no scans and no words this is still 1, so the draw of block below always has a valid
    // range.
    const int records = std::max<int>({1, int(scans.size()), int(plan.scenario.memory.words.size())});
    const int block = r.between(1, records);
    // The bytes of the record aimed at: 0x84, L, pairs, check byte (or a kept-word record).
    const int recordBytes = block <= int(scans.size()) ? 2 * int(scans[block - 1].size()) + 3 : 5;

    // There are twenty weights, one for each FaultKind in declaration order. So Count is never
    // drawn.
    const auto kind = static_cast<FaultKind>(
        r.weighted({12, 10, 7, 9, 5, 4, 4, 6, 5, 2, 5, 6, 4, 3, 3, 1, 3, 6, 3, 6}));
    QStringList emulatorFaults;
    QString text;
    emulator::PenTiming& timing = plan.scenario.timing;
    switch (kind) {
    case FaultKind::BadCheck: {
        static const int kTimes[] = {1, 1, 1, 1, 1, 1, 2, 2, 2, 3, 9};
        // The pen repeats the wrong check once in 6 of 11 faults, twice in 3, and three or nine
        // times in one each.
        emulatorFaults << QStringLiteral("bad-check block=%1 times=%2").arg(block).arg(kTimes[r.below(11)]);
        break;
    }
    case FaultKind::DroppedByte:
        // The position of a dropped byte runs from 0 to recordBytes-1, so it always lies inside
        // the record.
        emulatorFaults << QStringLiteral("drop block=%1 byte=%2").arg(block).arg(r.below(recordBytes));
        break;
    case FaultKind::ExtraByte:
        // An extra byte is placed from position 1 up, so it lands after the block has begun.
        // Position 0 is left to NoiseBetweenBlocks, which puts the byte before the header.
        emulatorFaults << QStringLiteral("extra block=%1 byte=%2").arg(block).arg(r.between(1, recordBytes));
        break;
    case FaultKind::NoiseBetweenBlocks: {
        // A stray byte that reads as one of the pen's replies matters most; any other value
        // is as good as any.
        static const int kValues[] = {0x83, 0x84, 0x80, 0x85};
        emulatorFaults << (r.chance(0.5) ? QStringLiteral("extra block=%1 byte=0 value=%2").arg(block).arg(hex(kValues[r.below(4)]))
                                         : QStringLiteral("extra block=%1 byte=0").arg(block));
        break;
    }
    case FaultKind::LineNoise:
        // The rate is 0.002 to 0.015, written with four decimals. For example, unit() = 0.5 gives
        // "0.0085".
        emulatorFaults << QStringLiteral("noise rate=%1").arg(0.002 + 0.013 * r.unit(), 0, 'f', 4);
        break;
    case FaultKind::DroppedBytes:
        emulatorFaults << QStringLiteral("drop rate=%1").arg(0.001 + 0.007 * r.unit(), 0, 'f', 4);
        break;
    case FaultKind::ExtraBytes:
        emulatorFaults << QStringLiteral("extra rate=%1").arg(0.001 + 0.007 * r.unit(), 0, 'f', 4);
        break;
    case FaultKind::LateAnswers:
        // The timing faults overwrite the values makeRunPlan set before the faults were drawn. No
        // emulator fault string is made, so text carries the description.
        timing.latencyMs = r.between(30, 250);
        text = QStringLiteral("timing latency=%1").arg(timing.latencyMs);
        break;
    case FaultKind::LateFirstBlock:
        // This is well past the 250..320 ms a normal run draws.
        timing.firstBlockMs = r.between(400, 1500);
        text = QStringLiteral("timing first-block=%1").arg(timing.firstBlockMs);
        break;
    case FaultKind::LateErase:
        timing.eraseMs = r.between(6000, 8500);
        text = QStringLiteral("timing erase=%1").arg(timing.eraseMs);
        break;
    case FaultKind::PenStopsAnswering:
        // Both commands go unanswered for good. These are the bytes soak_checks.cpp sees sent in
        // the acknowledge and repeat states.
        emulatorFaults << QStringLiteral("no-answer command=0x05 times=all")
                       << QStringLiteral("no-answer command=0x06 times=all");
        break;
    case FaultKind::AckNotHeard:
        emulatorFaults << QStringLiteral("no-answer command=0x05 times=%1").arg(r.between(1, 2));
        break;
    case FaultKind::PenFoundLate:
        emulatorFaults << QStringLiteral("no-answer command=0x00 times=%1").arg(r.between(1, 3));
        break;
    case FaultKind::StatusNotAnswered:
        emulatorFaults << QStringLiteral("no-answer command=0x02 times=1");
        break;
    case FaultKind::ConfigNotConfirmed:
        emulatorFaults << QStringLiteral("no-answer command=0x03 times=1");
        break;
    case FaultKind::EraseNeverEnds:
        emulatorFaults << QStringLiteral("no-answer command=0x07 times=1");
        break;
    case FaultKind::WriteBackNotAnswered:
        emulatorFaults << QStringLiteral("no-answer command=0x08 times=1");
        break;
    case FaultKind::HangupMidTransfer:
        emulatorFaults << QStringLiteral("hangup block=%1 byte=%2").arg(block).arg(r.below(recordBytes));
        break;
    case FaultKind::HangupOnCommand: {
        static const int kCommands[] = {0x00, 0x02, 0x03, 0x04, 0x05, 0x07};
        emulatorFaults << QStringLiteral("hangup command=%1").arg(hex(kCommands[r.below(6)]));
        break;
    }
    case FaultKind::DeviceGoneAndBack: {
        // The pick is safe only because makeRunPlan draws the commands before any fault, so the
        // list is never empty.
        PlannedCommand& c = plan.commands[r.below(int(plan.commands.size()))];
        // Mostly early, where the search, the fetch and the exchanges happen.
        c.unplugAtMs = r.chance(0.7) ? r.between(0, 1500) : r.between(1500, 8000);
        c.replugAfterMs = r.between(100, 1500);
        text = QStringLiteral("device gone at %1 ms of command %2, back after %3 ms")
                   .arg(c.unplugAtMs).arg(&c - plan.commands.data() + 1).arg(c.replugAfterMs);
        break;
    }
    case FaultKind::Count:
        break;
    }
    // Each emulator fault string is parsed into the scenario's fault list. The report text falls
    // back to these strings joined when no timing or unplug text was set.
    for (const QString& f : emulatorFaults)
        plan.scenario.faults.faults.push_back(emulator::parseFault(f));
    if (text.isEmpty())
        text = emulatorFaults.join(QStringLiteral("; "));
    plan.faults.push_back({kind, text});
}

} // namespace

// The draws come in a fixed order from r. Adding, removing or reordering a draw shifts every later
// value and changes the plan an existing seed gives. The twins stream is seeded from the same seed
// with a fixed constant mixed in.
RunPlan makeRunPlan(std::uint64_t seed)
{
    SoakRandom r(seed);
    SoakRandom twins(seed ^ 0x74776E73ull);
    RunPlan plan;
    plan.seed = seed;
    emulator::PenMemory& memory = plan.scenario.memory;
    memory.scans = drawScans(r, twins);
    memory.words = drawWords(r, twins);
    memory.status.versionMajor = static_cast<std::uint8_t>(r.below(10));
    memory.status.versionMinor = static_cast<std::uint8_t>(r.below(100));
    // In 10% of runs the free space is 101..130%. fieldsOf clamps the memory figure of such a pen
    // to 0.
    memory.status.freePercent = static_cast<std::uint8_t>(r.chance(0.1) ? r.between(101, 130) : r.between(0, 100));
    memory.status.battery = static_cast<std::uint8_t>(r.below(6));
    memory.config = drawConfig(r);

    emulator::PenTiming& timing = plan.scenario.timing;
    timing.latencyMs = 0;
    // The link changes its speed and empties its input 200 ms after the fetch command.
    timing.firstBlockMs = r.between(250, 320);
    timing.eraseMs = r.between(60, 250);
    timing.paced = r.chance(0.4);
    // The emulator's own fault randomness is tied to the run seed, so a seed replays the same line
    // damage.
    plan.scenario.faults.seed = seed;

    plan.settings = drawSettings(r);
    // Every other run watches the text arrive; the seed decides, so that the other draws of
    // a seed stay as they were.
    plan.settings.showTransmit = seed % 2 == 1;
    plan.initialText = drawInitialText(r);
    // One command in 70% of runs, otherwise two.
    const int commands = r.chance(0.7) ? 1 : 2;
    for (int i = 0; i < commands; ++i)
        plan.commands.push_back(drawCommand(r));

    // Zero, one or two faults, weighted 15/55/30. They are drawn after the commands because
    // DeviceGoneAndBack picks one of them.
    const int faults = r.weighted({15, 55, 30});
    for (int i = 0; i < faults; ++i)
        drawFault(r, plan);
    return plan;
}

emulator::Scenario cleanScenario(const emulator::PenMemory& memory)
{
    emulator::Scenario s;
    s.memory = memory;
    s.timing.latencyMs = 0;
    // Well clear of the link's speed change 200 ms after the fetch command, even when a busy
    // machine runs that tick late: this pen is to show whether the link still works, not
    // how much margin its timing has.
    s.timing.firstBlockMs = 400;
    // latencyMs is set to 0 here and firstBlockMs and eraseMs to short fixed values. The fault
    // list stays as the emulator::Scenario default gives it.
    s.timing.eraseMs = 100;
    return s;
}

namespace {

QString onOff(bool on)
{
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

} // namespace

// Each chained arg() fills the lowest placeholder still open. So the chain must follow %1..%17 in
// order, and the final two-argument call fills %18 and %19, which sit after the scan lengths and
// the word count.
QString describePlan(const RunPlan& plan)
{
    const emulator::PenMemory& m = plan.scenario.memory;
    const PcSettings& s = plan.settings;
    QStringList lengths;
    for (const Scan& scan : m.scans)
        lengths << QString::number(scan.size());
    // Equal neighbours, which the link must not take for one record sent twice.
    const auto alike = [](const auto& records) {
        int n = 0;
        for (size_t i = 1; i < records.size(); ++i)
            n += records[i] == records[i - 1] ? 1 : 0;
        return n > 0 ? QStringLiteral(", %1 alike the one before").arg(n) : QString();
    };
    QStringList commands;
    for (const PlannedCommand& c : plan.commands)
        commands << commandName(c.kind);
    QStringList faults;
    for (const PlannedFault& f : plan.faults)
        faults << QStringLiteral("%1 [%2]").arg(faultKindName(f.kind), f.text);
    return QStringLiteral("  pen: %1 scans (lengths %2%18), %3 kept words%19, first block %4 ms, erase %5 ms%6\n"
                          "  settings: speed index %7, load %8, separator %9, last blank %10, colour %11, "
                          "size %12, keep %13 words, auto-delete %14, auto-save %15\n"
                          "  commands: %16\n"
                          "  faults: %17")
        .arg(m.scans.size()).arg(lengths.join(u' ')).arg(m.words.size())
        .arg(plan.scenario.timing.firstBlockMs).arg(plan.scenario.timing.eraseMs)
        .arg(plan.scenario.timing.paced ? QStringLiteral(", paced") : QString())
        .arg(s.speedIndex).arg(s.last).arg(s.trennzeichenChar())
        .arg(s.showLastBlank ? QStringLiteral("shown") : QStringLiteral("dropped"))
        .arg(onOff(s.showFarbe)).arg(onOff(s.showSize)).arg(s.uebersetzungszeilen)
        .arg(onOff(s.autoDelete)).arg(onOff(s.autoSave))
        .arg(commands.join(QStringLiteral(", ")))
        .arg(faults.isEmpty() ? QStringLiteral("none") : faults.join(QStringLiteral("; ")))
        .arg(alike(m.scans), alike(m.words));
}

} // namespace vellix::soak
