// SPDX-License-Identifier: GPL-3.0-or-later
// Scenario files, the pen's character table in reverse, and the command line.

#include "pen-emulator/command_line.h"
#include "pen-emulator/pen_charset.h"
#include "pen-emulator/scenario.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vellix::emulator;

namespace {

std::vector<std::uint8_t> codesOf(const Scan& scan)
{
    std::vector<std::uint8_t> out;
    for (const PenChar& c : scan)
        out.push_back(c.code);
    return out;
}

// Codes are compared through their CP1252 byte, not directly, because several pen codes show as
// the same character. For example, 0x07 and 0x20 both show as a space, and the reverse lookup can
// only return one of them.
TEST(PenCharset, EveryPenCodeHasAWayBackToTheSameCharacter)
{
    for (int p = 0; p < 256; ++p) {
        const char32_t shown = penCodeToUnicode(std::uint8_t(p));
        const auto back = penCodeForCharacter(shown);
        if (p == 0x7F) { // shows as the code page's undefined 0x8D: no text writes that
            EXPECT_FALSE(back.has_value());
            continue;
        }
        ASSERT_TRUE(back.has_value()) << "pen code " << p;
        EXPECT_EQ(penCodeToCp1252(*back), penCodeToCp1252(std::uint8_t(p))) << "pen code " << p;
    }
}

TEST(PenCharset, SpecialCharactersTakeThePensOwnCodes)
{
    // Pairs of a character and the pen code expected back. For ¸ and the space, 0xB8 and 0x20 are
    // expected even though 0x85 and 0x07 show the same.
    const std::pair<char32_t, int> cases[] = {
        {U'œ', 0x00}, {U'Œ', 0x01}, {U'»', 0x10}, {U'«', 0x11}, {U'“', 0x12}, {U'”', 0x13},
        {U'‹', 0x1C}, {U'›', 0x1D}, {U'ƒ', 0xA8}, {U'¬', 0x17}, {U'´', 0xAF}, {U'ä', 0xE4},
        {U'ß', 0xDF}, {U'^', 0x5E}, {U'v', 0x76}, {U'ø', 0x16}, {U'\n', 0x0A}, {U' ', 0x20},
        {U'¸', 0xB8}, {U'Þ', 0xDE}, {U'¦', 0xA6},
    };
    for (const auto& [ch, code] : cases)
        EXPECT_EQ(penCodeForCharacter(ch), std::optional<std::uint8_t>(code)) << std::uint32_t(ch);
    // These have no pen code and must give an empty result: euro, curly apostrophe, en dash, tab,
    // ©, DEL, and a character outside the 16-bit range.
    for (char32_t none : {U'€', U'’', U'–', U'\t', U'©', U'\x7F', char32_t(0x1F600)})
        EXPECT_FALSE(penCodeForCharacter(none).has_value()) << std::uint32_t(none);
    // The two duplicates behind the choices above: 0x85 shows as the cedilla 0xB8, and 0x07 shows
    // as a space.
    EXPECT_EQ(penCodeToCp1252(0x85), 0xB8);
    EXPECT_EQ(penCodeToCp1252(0x07), 0x20);
}

TEST(ScenarioParse, ReadsEveryKindOfLine)
{
    // Covers several parsing rules at once. A '#' ends a command line but is plain text after '|'.
    // Leading blanks before a line are allowed. Exactly one blank after '|' is dropped, so "|  a"
    // keeps one space. Escapes \n and \x85 are accepted. Quality and size may be a name or one
    // digit per character.
    const Scenario s = parseScenario(QStringLiteral(
        "# a pen\n"
        "status version=2.5 free=40 battery=2   # comment\n"
        "config mode=translate menu=italiano source=FRANCAIS target=1\n"
        "timing latency=5 first-block=300 erase=100 param-timeout=800 paced=yes\n"
        "checksum long-scans=wrapped\n"
        "seed 0x2A\n"
        "word 0x12 52 0x56\n"
        "scan quality=good size=very-large | «Bäcker» # kein Kommentar\n"
        "  scan quality=3210 size=0123 |  a\\n\\x85\n"
        "scan |\n"
        "fault bad-check block=2 times=all\n"
        "fault hangup command=0x07\n"));
    EXPECT_EQ(s.memory.status, (PenStatus {40, 2, 2, 5}));
    EXPECT_EQ(s.memory.config, (PenConfig {1, 4, 2, 1}));
    // The timing fields follow the order of the line; paced=yes becomes true.
    EXPECT_EQ(s.timing, (PenTiming {5, 300, 100, 800, true}));
    EXPECT_EQ(s.longScanCheck, LongScanCheck::Wrapped);
    // The seed is read as hexadecimal here, so 0x2A becomes 42.
    EXPECT_EQ(s.faults.seed, 42u);
    ASSERT_EQ(s.memory.words.size(), 1u);
    // Word bytes may mix hexadecimal and decimal: 0x12, 52, 0x56.
    EXPECT_EQ(s.memory.words[0], (KeptWord {{0x12, 52, 0x56}}));
    ASSERT_EQ(s.memory.scans.size(), 3u);
    // « and » become the pen's 0x11 and 0x10, and ä becomes 0xE4; the "# kein Kommentar" after '|'
    // stays part of the text.
    const std::vector<std::uint8_t> first = {0x11, 'B', 0xE4, 'c', 'k', 'e', 'r', 0x10, ' ', '#', ' ', 'k', 'e', 'i', 'n', ' ',
                                             'K', 'o', 'm', 'm', 'e', 'n', 't', 'a', 'r'};
    EXPECT_EQ(codesOf(s.memory.scans[0]), first);
    // quality=good and size=very-large give 0x83, that is, quality 2 in the top two bits and size
    // 3 in the bottom two.
    EXPECT_EQ(s.memory.scans[0][0].attr, 0x83);
    EXPECT_EQ(codesOf(s.memory.scans[1]), (std::vector<std::uint8_t> {' ', 'a', 0x0A, 0x85}));
    // Per-character digits pack the same way: quality 3 with size 0 gives 0xC0, 2 with 1 gives
    // 0x81, 1 with 2 gives 0x42, and 0 with 3 gives 0x03.
    const std::vector<std::uint8_t> attrs = {0xC0, 0x81, 0x42, 0x03};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(s.memory.scans[1][i].attr, attrs[i]) << i;
    // "scan |" with nothing after the bar still adds a scan, just an empty one.
    EXPECT_TRUE(s.memory.scans[2].empty());
    ASSERT_EQ(s.faults.faults.size(), 2u);
    EXPECT_EQ(s.faults.faults[0].kind, Fault::Kind::BadCheck);
    EXPECT_EQ(s.faults.faults[0].block, 2);
    // times=all is stored as -1.
    EXPECT_EQ(s.faults.faults[0].times, -1);
    EXPECT_EQ(s.faults.faults[1].kind, Fault::Kind::Hangup);
    EXPECT_EQ(s.faults.faults[1].command, 7);
}

TEST(ScenarioParse, BadLinesAreRefusedWithTheirLineAndReason)
{
    struct Case {
        QString text;
        int line;
        const char* reason;
    };
    const Case cases[] = {
        {"status free=40\nbogus 1\n", 2, "unknown line 'bogus'"},
        {"status free=140x\n", 1, "free must be a number from 0 to 255"},
        {"status free\n", 1, "expected key=value"},
        {"status colour=red\n", 1, "unknown key 'colour'"},
        {"status free=1 free=2\n", 1, "given twice"},
        {"status version=1\n", 1, "major.minor"},
        {"status version=1.300\n", 1, "minor version"},
        {"config menu=KLINGON\n", 1, "menu must be one of"},
        {"timing paced=maybe\n", 1, "yes or no"},
        {"timing erase=-1\n", 1, "erase must be a number"},
        {"checksum long-scans=half\n", 1, "full or wrapped"},
        {"seed many\n", 1, "seed needs one whole number"},
        {"word 1 2\n", 1, "three data bytes"},
        {"word 1 2 256\n", 1, "word byte"},
        {"\n\nscan quality=3 Text\n", 3, "needs '| text'"},
        {"scanner | Text\n", 1, "unknown line 'scanner'"},
        {"scan | 5 €\n", 1, "no code for '€'"},
        {"scan | it’s\n", 1, "no code for '’'"},
        {"scan | a\\qb\n", 1, "unknown escape \\q"},
        {"scan | a\\x4\n", 1, "two hexadecimal digits"},
        {"scan | a\\xZZ\n", 1, "two hexadecimal digits"},
        {"scan | a\\\n", 1, "lone backslash"},
        {"scan quality=5 | a\n", 1, "quality must be 0..3"},
        {"scan size=12 | abc\n", 1, "size has 2 digits for 3 characters"},
        {"scan | " + QString(256, u'x') + "\n", 1, "at most 255 characters"},
        {"fault\n", 1, "needs a kind"},
        {"fault jitter rate=1\n", 1, "unknown fault 'jitter'"},
        {"fault bad-check times=2\n", 1, "bad-check needs block=N"},
        {"fault drop block=1\n", 1, "needs both block=N and byte=K"},
        {"fault drop block=1 byte=1 rate=0.5\n", 1, "either block=N byte=K or rate=R"},
        {"fault noise rate=2\n", 1, "rate must be a chance"},
        {"fault noise\n", 1, "noise needs rate=R"},
        {"fault no-answer times=1\n", 1, "no-answer needs command=C"},
        {"fault hangup byte=3 command=1\n", 1, "byte=K needs block=N"},
        {"fault hangup\n", 1, "hangup needs either"},
        {"fault bad-check block=0\n", 1, "block must be a number"},
    };
    for (const Case& c : cases) {
        try {
            parseScenario(c.text);
            // Reached only when a text that should be refused was parsed without throwing.
            ADD_FAILURE() << "accepted: " << c.text.toStdString();
        } catch (const ScenarioError& e) {
            EXPECT_EQ(e.line(), c.line) << c.text.toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.reason))) << e.message().toStdString();
            // Every message starts with "line N: ", so a user can find the line without the line()
            // number.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("line %1: ").arg(c.line))) << e.message().toStdString();
        }
    }
}

TEST(ScenarioFormat, MemoryWrittenOutReadsBackTheSame)
{
    PenMemory m;
    m.status = {7, 1, 3, 14};
    m.config = {1, 3, 9, 0};
    m.words = {KeptWord {{0, 0xFF, 0x80}}, KeptWord {{1, 2, 3}}};
    // Every pen code once, each with its own classes, so codes without a character of their
    // own, line feeds, backslashes and a final blank all have to survive.
    Scan all, rest;
    // This stops at 254, so code 0xFF is covered by `rest` instead.
    for (int p = 0; p < 255; ++p)
        all.push_back(PenChar {std::uint8_t(p), makeAttr(p % 4, (p / 4) % 4)});
    // A code shown as ÿ, a backslash and a trailing blank: each needs its own treatment when
    // written out.
    rest = {{0xFF, 0xC3}, {'\\', 0x00}, {' ', 0x41}};
    m.scans = {all, rest, Scan {}, Scan {{'x', 0x81}, {'y', 0x81}}};

    const QString text = formatMemory(m);
    EXPECT_EQ(parseScenario(text).memory, m) << text.toStdString();
    // A scan whose characters share one attribute is written with single digits: 0x81 gives
    // quality=2 size=1.
    EXPECT_TRUE(text.contains(QStringLiteral("scan quality=2 size=1 | xy\n"))) << text.toStdString();
    // The backslash is doubled, and the final blank is written as \x20 so that it survives being
    // read back.
    EXPECT_EQ(formatScanText(rest), QStringLiteral("ÿ\\\\\\x20"));
}

TEST(ScenarioFile, LoadsUtf8AndNamesTheFileInErrors)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.txt"));
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file starts with a byte-order mark and uses CRLF line ends; both must be accepted, and
    // the text is read as UTF-8.
    f.write(QStringLiteral("\xFEFF# pen\r\nscan | Grüße\r\n").toUtf8());
    f.close();
    const Scenario s = loadScenario(good);
    ASSERT_EQ(s.memory.scans.size(), 1u);
    // ü and ß keep their Latin-1 values 0xFC and 0xDF as pen codes.
    EXPECT_EQ(codesOf(s.memory.scans[0]), (std::vector<std::uint8_t> {'G', 'r', 0xFC, 0xDF, 'e'}));

    try {
        loadScenario(dir.filePath(QStringLiteral("missing.txt")));
        ADD_FAILURE() << "a missing file was read";
    } catch (const ScenarioError& e) {
        // A load error names the file, not just a line.
        EXPECT_TRUE(e.message().contains(QStringLiteral("missing.txt")));
    }
}

TEST(CommandLine, OptionsOverTheScenario)
{
    // The last argument that is not an option is taken as the scenario path.
    const CommandLine line = parseCommandLine({"--link", "/tmp/pen", "--log", "pen.log", "--paced", "--latency", "5",
                                               "--first-block", "300", "--erase-time", "10", "--seed", "9",
                                               "--fault", "bad-check block=3", "--strict-line", "--save", "m.txt", "demo.txt"});
    EXPECT_EQ(line.scenarioPath, QStringLiteral("demo.txt"));
    EXPECT_EQ(line.options.linkPath, QStringLiteral("/tmp/pen"));
    EXPECT_EQ(line.options.logPath, QStringLiteral("pen.log"));
    EXPECT_FALSE(line.options.logToStderr);
    EXPECT_TRUE(line.options.strictLine);
    EXPECT_EQ(line.options.savePath, QStringLiteral("m.txt"));
    const Scenario s = applyCommandLine(parseScenario(QStringLiteral("timing latency=1 erase=2000\n")), line);
    // Options override the scenario: latency 1 becomes 5 and erase 2000 becomes 10. param-timeout
    // is set by neither, so it is 1000.
    EXPECT_EQ(s.timing, (PenTiming {5, 300, 10, 1000, true}));
    EXPECT_EQ(s.faults.seed, 9u);
    ASSERT_EQ(s.faults.faults.size(), 1u);
    EXPECT_EQ(s.faults.faults[0].block, 3);
    // Without --log, logging goes to stderr.
    EXPECT_TRUE(parseCommandLine({}).options.logToStderr);
}

TEST(CommandLine, BadOptionsAreRefused)
{
    // Refused cases: a missing value, a non-number, a negative time, an incomplete fault, a bad
    // seed, an unknown option, and two scenario paths.
    const QStringList cases[] = {
        {"--latency"}, {"--latency", "soon"}, {"--erase-time", "-4"}, {"--fault", "bad-check"},
        {"--seed", "x"}, {"--colour"}, {"a.txt", "b.txt"},
    };
    for (const QStringList& args : cases)
        EXPECT_THROW(parseCommandLine(args), vellix::Error) << args.join(u' ').toStdString();
}

} // namespace
