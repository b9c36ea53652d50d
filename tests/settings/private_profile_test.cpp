// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/private_profile.h"

#include "platform/error.h"
#include "qt_print.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using vellix::PrivateProfile;

namespace {

// Each test gets its own temporary folder holding VellixPC.ini. writeFile and fileBytes work on
// raw bytes, so encodings, marks and line ends are checked exactly; fileBytes gives an empty array
// for a missing file.
class PrivateProfileTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath(QStringLiteral("VellixPC.ini")); }
    void writeFile(const QByteArray& bytes) const
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray fileBytes() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
};

// One read case: file holds the raw bytes, section and key are looked up, and fallback is what
// must come back when no usable integer is found.
struct IntegerCase {
    const char* name;
    const char* file;
    const char* section;
    const char* key;
    int fallback;
    int expected;
};

class IntegerRead : public PrivateProfileTest, public ::testing::WithParamInterface<IntegerCase> {};

TEST_P(IntegerRead, GivesValueOrFallback)
{
    const IntegerCase& c = GetParam();
    writeFile(c.file);
    const PrivateProfile ini(path());
    EXPECT_EQ(ini.readInteger(QString::fromLatin1(c.section), QString::fromLatin1(c.key), c.fallback), c.expected);
}

// The cases show the read rules. Names match without case and with blanks trimmed. Decimals and 0x
// hex with one to eight digits are integers, and 0xFFFFFFFF wraps to -1. Words, trailing text,
// empty or out-of-range values give the fallback. Lines starting with ; or # are comments. The
// first matching key or section wins, and CR LF lines read like LF.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntegerRead,
    ::testing::Values(
        IntegerCase{"Decimal", "[TAVIK]\nHintergrundlast=7\n", "TAVIK", "Hintergrundlast", 3, 7},
        IntegerCase{"Negative", "[TAVIK]\nComPort=-1\n", "TAVIK", "ComPort", 1, -1},
        IntegerCase{"SectionWithoutCase", "[TAVIK]\nComPort=4\n", "tavik", "ComPort", 1, 4},
        IntegerCase{"KeyWithoutCase", "[tavik]\nSchriftFarbe1=16711680\n", "TAVIK", "Schriftfarbe1", 0, 16711680},
        IntegerCase{"BlanksAroundNameAndValue", "[ TAVIK ]\n  ComPort = 5 \n", "TAVIK", "ComPort", 1, 5},
        IntegerCase{"HexLower", "[TAVIK]\nZeigeBold=0x1\n", "TAVIK", "ZeigeBold", 0, 1},
        IntegerCase{"HexUpper", "[TAVIK]\nSchriftFarbe3=0X00FF\n", "TAVIK", "SchriftFarbe3", 0, 255},
        IntegerCase{"HexAllBits", "[TAVIK]\nSchriftFarbe3=0xFFFFFFFF\n", "TAVIK", "SchriftFarbe3", 0, -1},
        IntegerCase{"HexTooShortIsNoInteger", "[TAVIK]\nZeigeBold=0x\n", "TAVIK", "ZeigeBold", 9, 9},
        IntegerCase{"HexBadDigits", "[TAVIK]\nZeigeBold=0xZZ\n", "TAVIK", "ZeigeBold", 9, 9},
        IntegerCase{"HexTooLong", "[TAVIK]\nZeigeBold=0x123456789\n", "TAVIK", "ZeigeBold", 9, 9},
        IntegerCase{"Word", "[TAVIK]\nZeigeBold=ja\n", "TAVIK", "ZeigeBold", 0, 0},
        IntegerCase{"NumberWithTrailingText", "[TAVIK]\nComPort=3x\n", "TAVIK", "ComPort", 1, 1},
        IntegerCase{"OutOfIntRange", "[TAVIK]\nComPort=99999999999\n", "TAVIK", "ComPort", 1, 1},
        IntegerCase{"EmptyValue", "[TAVIK]\nComPort=\n", "TAVIK", "ComPort", 1, 1},
        IntegerCase{"MissingKey", "[TAVIK]\nSpeed=3\n", "TAVIK", "ComPort", 1, 1},
        IntegerCase{"KeyOfOtherSection", "[Other]\nComPort=4\n[TAVIK]\n", "TAVIK", "ComPort", 1, 1},
        IntegerCase{"MissingSection", "ComPort=4\n", "TAVIK", "ComPort", 1, 1},
        IntegerCase{"CommentIsNoKey", "[TAVIK]\n;ComPort=4\n# ComPort=5\n", "TAVIK", "ComPort", 1, 1},
        IntegerCase{"FirstOfTwoKeys", "[TAVIK]\nComPort=4\ncomport=5\n", "TAVIK", "ComPort", 1, 4},
        IntegerCase{"FirstOfTwoSections", "[TAVIK]\nComPort=4\n[tavik]\nComPort=5\n", "TAVIK", "ComPort", 1, 4},
        IntegerCase{"WindowsLineEnds", "[TAVIK]\r\nComPort=6\r\n", "TAVIK", "ComPort", 1, 6}),
    [](const auto& info) { return std::string(info.param.name); });

// Reading from a missing file returns each fallback and creates nothing.
TEST_F(PrivateProfileTest, MissingFileGivesDefaults)
{
    const PrivateProfile ini(path());
    EXPECT_EQ(ini.readInteger("TAVIK", "ComPort", 1), 1);
    EXPECT_TRUE(ini.readBool("TAVIK", "AutoLaden", true));
    EXPECT_EQ(ini.readString("TAVIK", "SchriftMonospace", "Courier New"), "Courier New");
    EXPECT_FALSE(QFile::exists(path())) << "reading must not create the file";
}

// readBool reads an integer, so any non-zero value, hex included, is true. A word falls back, so F
// gives whichever fallback is passed.
TEST_F(PrivateProfileTest, BooleansAreIntegersAndAnyNonZeroIsTrue)
{
    writeFile("[TAVIK]\nA=1\nB=0\nC=-1\nD=2\nE=0x1\nF=nein\n");
    const PrivateProfile ini(path());
    EXPECT_TRUE(ini.readBool("TAVIK", "A", false));
    EXPECT_FALSE(ini.readBool("TAVIK", "B", true));
    EXPECT_TRUE(ini.readBool("TAVIK", "C", false));
    EXPECT_TRUE(ini.readBool("TAVIK", "D", false));
    EXPECT_TRUE(ini.readBool("TAVIK", "E", false));
    EXPECT_FALSE(ini.readBool("TAVIK", "F", false));
    EXPECT_TRUE(ini.readBool("TAVIK", "F", true));
}

// Key names match without case, and surrounding quotes are stripped while inner blanks stay. Only
// the first equals sign splits key from value, and longer values are cut to maxValueLength.
TEST_F(PrivateProfileTest, TextValues)
{
    const QByteArray longValue(1500, 'a');
    writeFile("[TAVIK]\nSchriftMonospace=DejaVu Sans Mono\nQuoted=\"  x  \"\nEquals=a=b\nLong=" + longValue + "\n");
    const PrivateProfile ini(path());
    EXPECT_EQ(ini.readString("TAVIK", "schriftmonospace", ""), "DejaVu Sans Mono");
    EXPECT_EQ(ini.readString("TAVIK", "Quoted", ""), "  x  ");
    EXPECT_EQ(ini.readString("TAVIK", "Equals", ""), "a=b");
    EXPECT_EQ(ini.readString("TAVIK", "Long", "").size(), PrivateProfile::maxValueLength);
}

// Byte 0xE7 is not valid UTF-8, so the file is read as Windows-1252, which turns it into ç.
TEST_F(PrivateProfileTest, WindowsFileIsReadAsWindows1252)
{
    writeFile("[TAVIK]\nDatenverzeichnis=C:\\Texte\\Fran\xE7" "ais\\\n");
    const PrivateProfile ini(path());
    EXPECT_EQ(ini.readString("TAVIK", "Datenverzeichnis", ""), QString::fromUtf8("C:\\Texte\\Français\\"));
}

// Writes change the value in the first matching section, whose lower-case header is kept. New keys
// are added after that section's last key, before its blank line. A new section goes at the end
// after a blank line, and comments and other sections stay untouched.
TEST_F(PrivateProfileTest, WriteUpdatesOneKeyInPlaceAndKeepsEverythingElse)
{
    writeFile("; Vellix settings\n[Other]\nComPort=9\n\n[tavik]\n; the port\nComPort=4\nspeed0to8=6\n\n[Later]\nX=1\n");
    PrivateProfile ini(path());
    ini.writeInteger("TAVIK", "ComPort", 2);
    ini.writeBool("TAVIK", "ZeigeBold", true);
    ini.writeString("Neu", "Key", "Wert");
    EXPECT_EQ(fileBytes(),
              "; Vellix settings\n[Other]\nComPort=9\n\n[tavik]\n; the port\nComPort=2\nspeed0to8=6\nZeigeBold=1\n"
              "\n[Later]\nX=1\n\n[Neu]\nKey=Wert\n");
    // A fresh object sees what was written.
    const PrivateProfile again(path());
    EXPECT_EQ(again.readInteger("TAVIK", "ComPort", 0), 2);
    EXPECT_EQ(again.readInteger("Other", "ComPort", 0), 9);
}

// An existing byte order mark and CR LF line ends are kept on write.
TEST_F(PrivateProfileTest, WriteKeepsWindowsLineEndsAndByteOrderMark)
{
    writeFile("\xEF\xBB\xBF[TAVIK]\r\nComPort=4\r\n");
    PrivateProfile ini(path());
    ini.writeInteger("TAVIK", "ComPort", 3);
    EXPECT_EQ(fileBytes(), "\xEF\xBB\xBF[TAVIK]\r\nComPort=3\r\n");
}

TEST_F(PrivateProfileTest, RepeatedByteOrderMarksReadAsOne)
{
    // The section line after three marks is the same section before and after a write.
    writeFile("\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF[T\nX=1\n");
    PrivateProfile ini(path());
    EXPECT_EQ(ini.readInteger("t", "X", 0), 1);
    // The section line [T has no closing bracket, yet it names section T, which lookups match as
    // t.
    ini.writeInteger("t", "ComPort", 2);
    EXPECT_EQ(fileBytes(), "\xEF\xBB\xBF[T\nX=1\nComPort=2\n");
    const PrivateProfile again(path());
    EXPECT_EQ(again.readInteger("T", "ComPort", 0), 2);
    EXPECT_EQ(again.readInteger("T", "X", 0), 1);
}

// A file read as Windows-1252 is written back as UTF-8 with the same characters.
TEST_F(PrivateProfileTest, WindowsFileRewrittenAsUtf8KeepsItsText)
{
    writeFile("[TAVIK]\nSchriftMonospace=Fran\xE7" "ais\n");
    PrivateProfile ini(path());
    ini.writeInteger("TAVIK", "ComPort", 3);
    EXPECT_EQ(fileBytes(), QString::fromUtf8("[TAVIK]\nSchriftMonospace=Français\nComPort=3\n").toUtf8());
}

// The first write to a path under missing folders creates those folders as well as the file.
TEST_F(PrivateProfileTest, FirstWriteCreatesFileAndFolder)
{
    const QString nested = dir.filePath(QStringLiteral("a/b/VellixPC.ini"));
    PrivateProfile ini(nested);
    ini.writeInteger("TAVIK", "SchriftFarbe1", 16711680);
    EXPECT_EQ(PrivateProfile(nested).readInteger("tavik", "Schriftfarbe1", 0), 16711680);
}

// Blanks at both ends, quotes, non-ASCII text, the empty string and comment or equals signs all
// read back exactly as written.
TEST_F(PrivateProfileTest, TextValuesRoundTrip)
{
    const QStringList values = {QStringLiteral(" leading and trailing "), QStringLiteral("\"quoted\""),
                                QStringLiteral("Ordner/mit Ümlaut/"), QString(), QStringLiteral("a;b#c=d")};
    PrivateProfile ini(path());
    for (int i = 0; i < values.size(); ++i)
        ini.writeString("TAVIK", QStringLiteral("V%1").arg(i), values[i]);
    const PrivateProfile again(path());
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(again.readString("TAVIK", QStringLiteral("V%1").arg(i), "x"), values[i]) << i;
}

// A line break in a value is written as a space, so the value stays on one line and adds no
// ComPort key.
TEST_F(PrivateProfileTest, LineBreakInValueCannotAddKeys)
{
    PrivateProfile ini(path());
    ini.writeString("TAVIK", "Datenverzeichnis", "a\nComPort=7");
    const PrivateProfile again(path());
    EXPECT_FALSE(again.contains("TAVIK", "ComPort"));
    EXPECT_EQ(again.readString("TAVIK", "Datenverzeichnis", ""), "a ComPort=7");
}

TEST_F(PrivateProfileTest, RefusedWriteRaisesErrorAndKeepsTheFile)
{
    // A folder in the way of the file refuses the write even for a privileged user.
    writeFile("[TAVIK]\nComPort=4\n");
    const QString blocked = dir.filePath(QStringLiteral("blocked.ini"));
    ASSERT_TRUE(QDir().mkdir(blocked));
    // The profile points at the folder, while the file written above at path() is checked at the
    // end to show it was not touched.
    PrivateProfile ini(blocked);
    try {
        ini.writeInteger("TAVIK", "ComPort", 2);
        FAIL() << "no error raised";
    } catch (const vellix::Error& e) {
        // German until a language is chosen, with the reason.
        EXPECT_EQ(e.message(), QStringLiteral("nach %1 kann nicht geschrieben werden: Das ist ein Ordner. "
                                              "Die Einstellungsdatei bleibt unverändert.").arg(blocked));
    }
    EXPECT_FALSE(ini.contains("TAVIK", "ComPort")) << "a failed write must not pretend to have changed the key";
    EXPECT_EQ(fileBytes(), "[TAVIK]\nComPort=4\n");
}

// holdWrites keeps writes in memory, where reads see them at once. The file changes only on flush,
// with both keys written in one go.
TEST_F(PrivateProfileTest, HeldWritesReachTheFileTogether)
{
    writeFile("[TAVIK]\nComPort=4\n");
    PrivateProfile ini(path());
    ini.holdWrites();
    ini.writeInteger("TAVIK", "ComPort", 2);
    ini.writeInteger("TAVIK", "speed0to8", 5);
    EXPECT_EQ(ini.readInteger("TAVIK", "speed0to8", 0), 5);
    EXPECT_EQ(fileBytes(), "[TAVIK]\nComPort=4\n") << "nothing on disk before flush";
    ini.flush();
    EXPECT_EQ(fileBytes(), "[TAVIK]\nComPort=2\nspeed0to8=5\n");
}

// When held writes fail at flush, Error is thrown and the held values are dropped too, so contains
// reports neither key.
TEST_F(PrivateProfileTest, RefusedHeldWritesChangeNothing)
{
    const QString blocked = dir.filePath(QStringLiteral("blocked.ini"));
    ASSERT_TRUE(QDir().mkdir(blocked));
    PrivateProfile ini(blocked);
    ini.holdWrites();
    ini.writeInteger("TAVIK", "ComPort", 2);
    ini.writeInteger("TAVIK", "speed0to8", 5);
    EXPECT_THROW(ini.flush(), vellix::Error);
    EXPECT_FALSE(ini.contains("TAVIK", "ComPort"));
    EXPECT_FALSE(ini.contains("TAVIK", "speed0to8"));
}

} // namespace
