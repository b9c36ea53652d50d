// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/private_profile.h"
#include "settings/settings_file.h"
#include "settings/settings_store.h"
#include "settings_fixture.h"

#include <functional>

using namespace vellix;

namespace {

// Every load goes through a fresh PrivateProfile on the fixture's redirected path, the same way in
// each test below.
class SettingsStoreTest : public test::SettingsFixture {
protected:
    PcSettings load() const { return readPcSettings(PrivateProfile(settingsFilePath())); }
};

TEST_F(SettingsStoreTest, FirstStartWithoutFileGivesEveryDefault)
{
    const PcSettings s = load();
    EXPECT_EQ(s.comPortNumber(), 2);
    EXPECT_EQ(s.speedIndex, 6);
    EXPECT_EQ(s.sprachePcIndex, 1);
    EXPECT_EQ(s.trennzeichenIndex, 3);
    // Index 3 yields character 0, meaning no separator; the LoadValue cases map indices 0, 1 and 2
    // to tab, blank and line feed.
    EXPECT_EQ(s.trennzeichenChar(), 0);
    EXPECT_TRUE(s.showSize);
    EXPECT_FALSE(s.showFarbe);
    EXPECT_FALSE(s.showBold);
    EXPECT_FALSE(s.showKursiv);
    EXPECT_TRUE(s.showLastBlank);
    EXPECT_TRUE(s.autoLoad);
    EXPECT_FALSE(s.autoDelete);
    EXPECT_TRUE(s.autoSave);
    EXPECT_FALSE(s.showTransmit);
    EXPECT_FALSE(s.tavikTrennzeichen);
    EXPECT_EQ(s.schriftMonospace, "Courier New");
    EXPECT_EQ(s.datenDir, "");
    EXPECT_EQ(s.last, 3);
    // The arrays are copied into vectors so that a mismatch prints all four entries.
    EXPECT_EQ(std::vector<int>(s.schrifthoehe, s.schrifthoehe + 4), (std::vector<int>{8, 10, 12, 16}));
    EXPECT_EQ(std::vector<int>(s.farbe, s.farbe + 4), (std::vector<int>{0, 16711680, 32768, 255}));
    EXPECT_EQ(s.farbeEdit, 16711680);
    EXPECT_EQ(s.uebersetzungszeilen, 0);
    // This matches the /dev/ttyS(n-1) default that ComDeviceOfEachPort shows for port n, here with
    // n = 2.
    EXPECT_EQ(s.comDevice, "/dev/ttyS1");
    EXPECT_EQ(s.vorleseTempo, 175);
    EXPECT_EQ(s.vorleseStimme, "");
    EXPECT_TRUE(s.buchstabieren);
    // Reading alone must not create the file.
    EXPECT_FALSE(QFile::exists(settingsFilePath()));
}

// The field lambda pulls one int out of the loaded settings, so a single test body covers ints,
// bools as 0 or 1, and the separator character.
struct LoadCase {
    const char* name;
    const char* line;
    std::function<int(const PcSettings&)> field;
    int expected;
};

class LoadValue : public SettingsStoreTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadValue, IsBroughtIntoItsListOrRange)
{
    // A case's line may hold several lines, as in DeviceOfChosenPort, which puts ComPort and
    // ComDevice1 into one string.
    writeSettings(QByteArray("[tavik]\n") + GetParam().line + "\n");
    EXPECT_EQ(GetParam().field(load()), GetParam().expected);
}

// The cases show the load rules. Sizes are held to 4..32 (Schrifthoehe2=99 gives 32), load to
// 1..40, kept words to 0..20 and rate to 80..450. Speed, port and language values outside their
// lists become -1, while a separator outside its list gives character 0. A word where a number
// belongs leaves the default, and 0x hex is accepted. ComPort=0 reads its device from ComDevice1.
// The last lambda makes each case's name the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadValue,
    ::testing::Values(
        LoadCase{"SizeAboveRange", "Schrifthoehe2=99", [](const PcSettings& s) { return s.schrifthoehe[2]; }, 32},
        LoadCase{"SizeBelowRange", "Schrifthoehe0=2", [](const PcSettings& s) { return s.schrifthoehe[0]; }, 4},
        LoadCase{"LoadZero", "Hintergrundlast=0", [](const PcSettings& s) { return s.last; }, 1},
        LoadCase{"LoadAboveRange", "Hintergrundlast=41", [](const PcSettings& s) { return s.last; }, 40},
        LoadCase{"KeptWordsAbove", "Uebersetzungszeilen=25", [](const PcSettings& s) { return s.uebersetzungszeilen; }, 20},
        LoadCase{"KeptWordsNegative", "Uebersetzungszeilen=-3", [](const PcSettings& s) { return s.uebersetzungszeilen; }, 0},
        LoadCase{"SpeedOutsideList", "speed0to8=12", [](const PcSettings& s) { return s.speedIndex; }, -1},
        LoadCase{"SpeedLastEntry", "speed0to8=8", [](const PcSettings& s) { return s.speedIndex; }, 8},
        LoadCase{"PortOutsideList", "ComPort=15", [](const PcSettings& s) { return s.comPortIndex; }, -1},
        LoadCase{"PortNoSelection", "ComPort=-1", [](const PcSettings& s) { return s.comPortIndex; }, -1},
        LoadCase{"LanguageOutsideList", "SprachePC=7", [](const PcSettings& s) { return s.sprachePcIndex; }, -1},
        LoadCase{"SeparatorTab", "Trennzeichen1=0", [](const PcSettings& s) { return int(s.trennzeichenChar()); }, 9},
        LoadCase{"SeparatorBlank", "Trennzeichen1=1", [](const PcSettings& s) { return int(s.trennzeichenChar()); }, 32},
        LoadCase{"SeparatorLineFeed", "Trennzeichen1=2", [](const PcSettings& s) { return int(s.trennzeichenChar()); }, 10},
        LoadCase{"SeparatorOutsideList", "Trennzeichen1=4", [](const PcSettings& s) { return int(s.trennzeichenChar()); }, 0},
        LoadCase{"BoldHexOne", "ZeigeBold=0x1", [](const PcSettings& s) { return int(s.showBold); }, 1},
        LoadCase{"BoldWord", "ZeigeBold=fett", [](const PcSettings& s) { return int(s.showBold); }, 0},
        LoadCase{"SizeShownWordKeepsDefault", "ZeigeHoehe=ja", [](const PcSettings& s) { return int(s.showSize); }, 1},
        LoadCase{"ColourWrittenSpelling", "SchriftFarbe1=255", [](const PcSettings& s) { return s.farbe[1]; }, 255},
        LoadCase{"EditColourHex", "SchriftFarbeEdit=0x00FF00", [](const PcSettings& s) { return s.farbeEdit; }, 0xFF00},
        LoadCase{"RateBelowRange", "VorleseTempo=20", [](const PcSettings& s) { return s.vorleseTempo; }, 80},
        LoadCase{"RateAboveRange", "VorleseTempo=9000", [](const PcSettings& s) { return s.vorleseTempo; }, 450},
        LoadCase{"RateWordKeepsDefault", "VorleseTempo=schnell", [](const PcSettings& s) { return s.vorleseTempo; }, 175},
        LoadCase{"SpellingOff", "Buchstabieren=0", [](const PcSettings& s) { return int(s.buchstabieren); }, 0},
        LoadCase{"DeviceOfChosenPort", "ComPort=0\nComDevice1=/dev/ttyUSB0",
                 [](const PcSettings& s) { return int(s.comDevice == "/dev/ttyUSB0"); }, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Values away from the defaults, including speed -1 and a folder with a blank and a non-ASCII
// letter, test both the written key order and a lossless round trip.
TEST_F(SettingsStoreTest, SaveWritesEveryKeyInOrderAndLoadReadsItBack)
{
    PcSettings s;
    s.comPortIndex = 4;
    s.speedIndex = -1;
    s.trennzeichenIndex = 2;
    s.sprachePcIndex = 0;
    s.showBold = true;
    s.autoSave = false;
    s.tavikTrennzeichen = true;
    s.schriftMonospace = QStringLiteral("DejaVu Sans Mono");
    s.datenDir = QStringLiteral("/home/leser/Texte mit Ü/");
    s.last = 17;
    s.schrifthoehe[3] = 30;
    s.farbe[1] = 16711680;
    s.farbeEdit = 0x123456;
    s.uebersetzungszeilen = 5;
    s.vorleseTempo = 240;
    s.vorleseStimme = QStringLiteral("f3");
    s.buchstabieren = false;
    {
        // ini lives in its own block, so it is gone before the file is read back below.
        PrivateProfile ini(settingsFilePath());
        writePcSettings(ini, s);
    }
    // settingsKeys() keeps file order, so this checks both which keys are written and in what
    // order.
    EXPECT_EQ(settingsKeys(),
              (QStringList{"ComPort", "Trennzeichen1", "speed0to8", "SprachePC", "ZeigeFarbe", "ZeigeHoehe",
                           "ZeigeBold", "ZeigeKursiv", "ZeigeLetztesBlank", "AutoLaden", "AutoLoeschen",
                           "AutoSichern", "ShowTransmit", "TavikTrennzeichen", "SchriftMonospace",
                           "Datenverzeichnis", "Hintergrundlast", "Schrifthoehe0", "Schrifthoehe1",
                           "Schrifthoehe2", "Schrifthoehe3", "SchriftFarbe0", "SchriftFarbe1", "SchriftFarbe2",
                           "SchriftFarbe3", "SchriftFarbeEdit", "Uebersetzungszeilen", "VorleseTempo",
                           "VorleseStimme", "Buchstabieren"}));
    // The raw bytes are checked too: -1 is written as a signed decimal and a colour in decimal,
    // although loading also accepts 0x forms.
    EXPECT_TRUE(settingsBytes().contains("\nspeed0to8=-1\n"));
    EXPECT_TRUE(settingsBytes().contains("\nSchriftFarbe1=16711680\n"));

    // Each field set above must come back as it was written.
    const PcSettings back = load();
    EXPECT_EQ(back.comPortIndex, 4);
    EXPECT_EQ(back.speedIndex, -1);
    EXPECT_EQ(back.trennzeichenIndex, 2);
    EXPECT_EQ(back.sprachePcIndex, 0);
    EXPECT_TRUE(back.showBold);
    EXPECT_FALSE(back.autoSave);
    EXPECT_TRUE(back.tavikTrennzeichen);
    EXPECT_EQ(back.schriftMonospace, s.schriftMonospace);
    EXPECT_EQ(back.datenDir, s.datenDir);
    EXPECT_EQ(back.last, 17);
    EXPECT_EQ(back.schrifthoehe[3], 30);
    EXPECT_EQ(back.farbe[1], 16711680);
    EXPECT_EQ(back.farbeEdit, 0x123456);
    EXPECT_EQ(back.uebersetzungszeilen, 5);
    EXPECT_EQ(back.vorleseTempo, 240);
    EXPECT_EQ(back.vorleseStimme, "f3");
    EXPECT_FALSE(back.buchstabieren);
}

// The default for port n is /dev/ttyS(n-1): port 1 gives ttyS0, port 12 gives ttyS11 and port 0
// gives an empty string. The blank-only comdevice4 entry still yields the default.
TEST_F(SettingsStoreTest, ComDeviceOfEachPort)
{
    writeSettings("[TAVIK]\nComDevice3=/dev/ttyUSB0\ncomdevice4=  \n");
    EXPECT_EQ(readComDevice(1), "/dev/ttyS0");
    EXPECT_EQ(readComDevice(3), "/dev/ttyUSB0");
    EXPECT_EQ(readComDevice(4), "/dev/ttyS3") << "an empty entry means the default";
    EXPECT_EQ(readComDevice(12), "/dev/ttyS11");
    EXPECT_EQ(readComDevice(0), "");
    // Writing port 12 must leave the seeded port-3 entry alone.
    writeComDevice(12, QStringLiteral("/dev/serial/by-id/usb-Pen"));
    EXPECT_EQ(readComDevice(12), "/dev/serial/by-id/usb-Pen");
    EXPECT_EQ(readComDevice(3), "/dev/ttyUSB0");
}

TEST_F(SettingsStoreTest, WindowPositionOnlyWhenRemembered)
{
    // FensterTop alone brings no position back; the next test shows that a Fensterposition=1 entry
    // does.
    writeSettings("[TAVIK]\nFensterTop=50\n");
    EXPECT_FALSE(readWindowPosition().has_value());

    // The file is removed so the written keys can be listed without the seeded FensterTop.
    ASSERT_TRUE(QFile::remove(settingsFilePath()));
    // The braces fill left, top, width and height, as the checks below confirm, while the file
    // lists Fensterposition first, then top, width, height and left.
    writeWindowPosition({10, 20, 640, 480});
    EXPECT_EQ(settingsKeys(),
              (QStringList{"Fensterposition", "FensterTop", "FensterWidth", "FensterHeight", "FensterLeft"}));
    const auto p = readWindowPosition();
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->left, 10);
    EXPECT_EQ(p->top, 20);
    EXPECT_EQ(p->width, 640);
    EXPECT_EQ(p->height, 480);
}

// Only width 800 comes from the file; the missing bounds fall back to left 1, top 1 and height
// 360.
TEST_F(SettingsStoreTest, WindowPositionDefaultsForMissingBounds)
{
    writeSettings("[TAVIK]\nFensterposition=1\nFensterWidth=800\n");
    const auto p = readWindowPosition();
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->left, 1);
    EXPECT_EQ(p->top, 1);
    EXPECT_EQ(p->width, 800);
    EXPECT_EQ(p->height, 360);
}

} // namespace
