// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/data_folder.h"
#include "settings/serial_devices.h"
#include "settings_fixture.h"

using namespace vellix;

namespace {

// One parameter row for the normalisation test. The instantiation's name generator turns name into
// the gtest case name, typed is the raw input and expected is the folder the function must return.
struct FolderCase {
    const char* name;
    QString typed;
    QString expected;
};

class NormaliseDataFolder : public ::testing::TestWithParam<FolderCase> {};

// Each row checks normaliseDataFolder against these rules: backslashes become slashes, and a
// leading tilde, alone or followed by a slash, becomes the home path. A tilde inside a name is
// kept. A single slash is appended unless one is already there, so "Texte/" is not doubled, and
// empty input stays empty.
TEST_P(NormaliseDataFolder, EndsWithSeparatorUnlessEmpty)
{
    EXPECT_EQ(normaliseDataFolder(GetParam().typed), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NormaliseDataFolder,
    ::testing::Values(FolderCase{"Empty", "", ""},
                      FolderCase{"NoFinalSeparator", "/home/leser/Texte", "/home/leser/Texte/"},
                      FolderCase{"FinalSeparatorKept", "/home/leser/Texte/", "/home/leser/Texte/"},
                      FolderCase{"Relative", "Texte", "Texte/"},
                      FolderCase{"WindowsSeparators", "\\home\\leser\\Texte", "/home/leser/Texte/"},
                      FolderCase{"WindowsFinalSeparator", "Texte\\", "Texte/"},
                      FolderCase{"Home", "~/Texte", QDir::homePath() + "/Texte/"},
                      FolderCase{"HomeAlone", "~", QDir::homePath() + "/"},
                      FolderCase{"TildeInsideName", "/a/~b", "/a/~b/"}),
    [](const auto& info) { return std::string(info.param.name); });

class DataFolderProbe : public test::SettingsFixture {};

// A probe of a writable folder returns an empty message and leaves last run's LastTXT.rtf byte for
// byte. It also removes whatever file it used, so the folder ends up holding only that one file.
TEST_F(DataFolderProbe, WritableFolderLeavesTheLastRunsFileAlone)
{
    const QString folder = path("daten/");
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        QFile previous(folder + "LastTXT.rtf");
        ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
        previous.write("{\\rtf1 letzter Lauf}");
    }
    EXPECT_EQ(probeAutomaticSave(folder), "");
    QFile previous(folder + "LastTXT.rtf");
    ASSERT_TRUE(previous.open(QIODevice::ReadOnly));
    EXPECT_EQ(previous.readAll(), "{\\rtf1 letzter Lauf}");
    // Hidden files are listed too, so a probe file with a dot name would also show up as left
    // over.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"LastTXT.rtf"}) << "probe file left over";
}

TEST_F(DataFolderProbe, EmptyFolderMeansCurrentFolder)
{
    // An empty folder argument probes the current working folder, which must afterwards hold no
    // files, hidden ones included.
    EXPECT_EQ(probeAutomaticSave(QString()), "");
    EXPECT_TRUE(QDir::current().entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// A failing probe returns a non-empty message. For a missing folder the message contains the full
// file path, and the folder is not created as a side effect.
TEST_F(DataFolderProbe, FailuresNameTheFile)
{
    const QString missing = path("fehlt/");
    EXPECT_TRUE(probeAutomaticSave(missing).contains(missing + "LastTXT.rtf"));
    EXPECT_FALSE(QDir(missing).exists()) << "the probe must not create the folder";

    const QString blocked = path("blockiert/");
    // mkpath makes LastTXT.rtf itself a folder, so the probe cannot open it as a file and must
    // report a failure.
    ASSERT_TRUE(QDir().mkpath(blocked + "LastTXT.rtf"));
    EXPECT_NE(probeAutomaticSave(blocked), "");
}

// listSerialDevices scans a root folder. The expected list puts ttyS before ttyUSB before ttyACM,
// then the serial/by-id entry, while tty1 and console are left out. Within a family numbers
// compare by value, so ttyS2 precedes ttyS10. A root that does not exist gives an empty list.
TEST(SerialDevices, PresentDevicesInNaturalOrder)
{
    QTemporaryDir dev;
    for (const char* name : {"ttyS10", "ttyS2", "ttyUSB1", "ttyUSB0", "ttyACM0", "tty1", "console", "serial/by-id/usb-Pen_42"}) {
        const QString p = dev.filePath(QString::fromLatin1(name));
        // Nested names such as serial/by-id/usb-Pen_42 need their parent folders before the file
        // can be created.
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString d = dev.path();
    EXPECT_EQ(listSerialDevices(d), (QStringList{d + "/ttyS2", d + "/ttyS10", d + "/ttyUSB0", d + "/ttyUSB1",
                                                  d + "/ttyACM0", d + "/serial/by-id/usb-Pen_42"}));
    EXPECT_TRUE(listSerialDevices(dev.filePath("nichts")).isEmpty());
}

} // namespace
