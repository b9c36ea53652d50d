// SPDX-License-Identifier: GPL-3.0-or-later
// The connection doctor's findings on small system trees: one case per cause a user meets.

#include "fixture_tree.h"

#include "doctor/connection_doctor.h"

#include <gtest/gtest.h>
#include <functional>

using namespace vellix::doctor;
using vellix::test::FixtureTree;
using vellix::test::UsbAdapter;

namespace {

// kUsers serves both as the user's primary gid and as the gid that account() writes for the
// "users" group.
constexpr uint kUid = 4242, kUsers = 100;

// kCh340 carries an empty serial, so its description has no "S/N" part, and the oldest plug time
// of the three (1700000100).
const UsbAdapter kCh340 {QStringLiteral("ttyUSB0"), QStringLiteral("1a86"), QStringLiteral("7523"),
                         QStringLiteral("QinHeng"), QStringLiteral("USB Serial"), QString(),
                         QStringLiteral("ch341-uart"), QStringLiteral("usb-1a86_USB_Serial-if00-port0"),
                         1700000100, true, 1};
// kFtdi has a serial and a later plug time (1700000500), which makes it the newest when listed
// beside kCh340.
const UsbAdapter kFtdi {QStringLiteral("ttyUSB1"), QStringLiteral("0403"), QStringLiteral("6001"),
                        QStringLiteral("FTDI"), QStringLiteral("FT232R USB UART"), QStringLiteral("A10K3XYZ"),
                        QStringLiteral("ftdi_sio"), QStringLiteral("usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0"),
                        1700000500, true, 2};
// kAcm is a ttyACM device, so adapter() uses its USB interface folder itself as the tty's device
// folder.
const UsbAdapter kAcm {QStringLiteral("ttyACM0"), QStringLiteral("2341"), QStringLiteral("0043"),
                       QStringLiteral("Arduino"), QStringLiteral("Uno"), QStringLiteral("7563"),
                       QStringLiteral("cdc_acm"), QStringLiteral("usb-Arduino_Uno_7563-if00"), 1700000300, true, 3};

// A user in the device's group, in this login too: nothing stands in the way.
void member(FixtureTree& t, bool inEtcGroup = true, bool inLogin = true)
{
    // inEtcGroup only decides whether alice is listed on the dialout line of etc/group; the passwd
    // entry is written either way.
    t.account(QStringLiteral("alice"), kUid, kUsers, inEtcGroup);
    // The process's own groups: the device group is added only for inLogin, so member(t, true,
    // false) models a user listed in etc/group whose running login does not have the group yet.
    QList<uint> groups {kUsers};
    if (inLogin)
        groups << t.deviceGroup();
    // Uid and gid go into proc/self/status, which the doctor reads instead of asking the live
    // process.
    t.self(kUid, kUsers, groups);
}

// One diagnosis scenario: build fills the tree, device is relative to the fixture root, open and
// penAnswered are the outcomes of opening the port and asking the pen (nullopt means that step was
// not taken), kinds must match exactly and in order, and check may look closer.
struct Case {
    const char* name;
    std::function<void(FixtureTree&)> build;
    const char* device;                     // relative to the fixture root
    std::optional<OpenResult> open;
    std::optional<bool> penAnswered;
    QList<FindingKind> kinds;               // the findings, in order
    std::function<void(const QList<Finding>&, const FixtureTree&)> check;
};

// The CH340 product line is the file's third line, which is why the braille cases expect "3" in
// facts[3] and "3s/^/# /" in the fix command.
const char* const kBrlttyPackagedRules =
    "# Device rules of the braille display service\n"
    "ENV{PRODUCT}==\"403/6001/*\", ENV{BRLTTY_BRAILLE_DRIVER}=\"at,ht\", GOTO=\"brltty_usb_run\"\n"
    "ENV{PRODUCT}==\"1a86/7523/*\", ENV{BRLTTY_BRAILLE_DRIVER}=\"bm\", GOTO=\"brltty_usb_run\"\n";

class DoctorCases : public ::testing::TestWithParam<Case> {};

// The tree is built first, then diagnose reads only the fixture roots, so no live system file
// takes part.
TEST_P(DoctorCases, FindsTheCauseAndItsFix)
{
    const Case& c = GetParam();
    FixtureTree tree;
    c.build(tree);
    DoctorInput input;
    // The relative device name becomes an absolute path inside the fixture, the same form
    // describeDevice and the findings report back.
    input.device = tree.path(QString::fromLatin1(c.device));
    input.open = c.open;
    input.penAnswered = c.penAnswered;
    const QList<Finding> findings = diagnose(tree.roots(), input);
    QList<FindingKind> kinds;
    for (const Finding& f : findings)
        kinds << f.kind;
    // ASSERT rather than EXPECT: check indexes f[0] or f[1] and may only run once the expected
    // findings are there.
    ASSERT_EQ(kinds, c.kinds);
    if (c.check)
        c.check(findings, tree);
}

// A successful open, with 0 in the errno slot.
const OpenResult kOpened {OpenOutcome::Opened, 0};

const Case kCases[] = {
    {"MissingDeviceListsThoseThereAndTheNewest",
     [](FixtureTree& t) { member(t); t.adapter(kCh340); t.adapter(kFtdi); t.boardPort(QStringLiteral("ttyS0"), false); },
     "dev/ttyUSB5", std::nullopt, std::nullopt, {FindingKind::DeviceMissing},
     [](const QList<Finding>& f, const FixtureTree& t) {
         // Nothing here is named ttyUSB5, so the finding lists the serial devices that do exist
         // instead.
         const Finding& m = f[0];
         EXPECT_EQ(m.textKey, QStringLiteral("@missing"));
         // ttyS0 is made by boardPort(..., false), whose driver link points to the serial8250
         // folder; such a placeholder port is left out, leaving the two USB adapters.
         ASSERT_EQ(m.devices.size(), 2); // the placeholder ttyS0 is not offered
         EXPECT_EQ(m.devices[0].path, t.path(QStringLiteral("dev/ttyUSB0")));
         EXPECT_EQ(m.devices[1].byIdPath, t.path(QStringLiteral("dev/serial/by-id/") + kFtdi.byId));
         // The description joins manufacturer, model, vendor:product and, when present, the
         // serial.
         EXPECT_EQ(m.devices[1].description(), QStringLiteral("FTDI FT232R USB UART (0403:6001, S/N A10K3XYZ)"));
         EXPECT_EQ(m.devices[1].driver, QStringLiteral("ftdi_sio"));
         // newest is index 1 because kFtdi's by-id link carries 1700000500, later than kCh340's
         // 1700000100.
         EXPECT_EQ(m.newest, 1);
     }},
    {"MissingWhileTheBrailleServiceTookTheAdapter",
     [](FixtureTree& t) {
         member(t);
         // Without a tty the USB device stays in sys but gets no tty class entry, no dev node and
         // no by-id link, so the asked-for ttyUSB0 is missing.
         UsbAdapter taken = kCh340;
         taken.withTty = false;
         t.adapter(taken);
         t.process(312, QStringLiteral("brltty"));
         t.file(QStringLiteral("usr/lib/udev/rules.d/85-brltty.rules"), kBrlttyPackagedRules);
     },
     "dev/ttyUSB0", std::nullopt, std::nullopt, {FindingKind::DeviceMissing, FindingKind::BrailleService},
     [](const QList<Finding>& f, const FixtureTree& t) {
         const Finding& b = f[1];
         // facts hold the matched vendor:product, the rules file the line came from, and that
         // line's number within the file.
         EXPECT_EQ(b.facts[1], QStringLiteral("1a86:7523"));
         EXPECT_EQ(b.facts[2], t.path(QStringLiteral("usr/lib/udev/rules.d/85-brltty.rules")));
         EXPECT_EQ(b.facts[3], QStringLiteral("3"));
         // The fix keeps the service: a local copy of its rules with this one line put out.
         EXPECT_TRUE(b.command.contains(QStringLiteral("/etc/udev/rules.d/85-brltty.rules")));
         EXPECT_TRUE(b.command.contains(QStringLiteral("sed -i '3s/^/# /'")));
         EXPECT_FALSE(b.command.contains(QStringLiteral("remove")));
         EXPECT_FALSE(b.command.contains(QStringLiteral("purge")));
     }},
    {"BrailleRuleForAnotherAdapterIsNoFinding",
     [](FixtureTree& t) {
         member(t);
         // kAcm's vendor 2341 matches no line of the rules, so a running braille service alone
         // gives no finding.
         t.adapter(kAcm);
         t.process(312, QStringLiteral("brltty"));
         t.file(QStringLiteral("usr/lib/udev/rules.d/85-brltty.rules"), kBrlttyPackagedRules);
     },
     "dev/ttyACM0", kOpened, std::nullopt, {FindingKind::Ready}, nullptr},
    {"BrailleRuleInAttributeSpellingForThePresentAdapter",
     [](FixtureTree& t) {
         member(t);
         t.adapter(kFtdi);
         t.process(312, QStringLiteral("brltty"));
         // The same kind of match written with ATTRS{idVendor}/ATTRS{idProduct} instead of
         // ENV{PRODUCT} must be found too; here it is the file's first line.
         t.file(QStringLiteral("usr/lib/udev/rules.d/90-brltty-usb-generic.rules"),
                "SUBSYSTEM==\"usb\", ATTRS{idVendor}==\"0403\", ATTRS{idProduct}==\"6001\", ENV{BRLTTY_BRAILLE_DRIVER}=\"at\"\n");
     },
     "dev/ttyUSB1", kOpened, std::nullopt, {FindingKind::BrailleService},
     [](const QList<Finding>& f, const FixtureTree&) { EXPECT_EQ(f[0].facts[3], QStringLiteral("1")); }},
    {"LocalRulesFileHidesThePackagedOne",
     [](FixtureTree& t) {
         member(t);
         t.adapter(kCh340);
         t.process(312, QStringLiteral("brltty"));
         t.file(QStringLiteral("usr/lib/udev/rules.d/85-brltty.rules"), kBrlttyPackagedRules);
         // A file of the same name under etc takes the place of the packaged one; its only
         // matching line is commented out, so the result is Ready.
         t.file(QStringLiteral("etc/udev/rules.d/85-brltty.rules"),
                "# ENV{PRODUCT}==\"1a86/7523/*\", ENV{BRLTTY_BRAILLE_DRIVER}=\"bm\", GOTO=\"brltty_usb_run\"\n");
     },
     "dev/ttyUSB0", kOpened, std::nullopt, {FindingKind::Ready}, nullptr},
    {"BrailleRulesWithoutTheServiceRunning",
     [](FixtureTree& t) {
         member(t);
         t.adapter(kCh340);
         // The rules match but no brltty process runs, so they are not reported.
         t.file(QStringLiteral("usr/lib/udev/rules.d/85-brltty.rules"), kBrlttyPackagedRules);
     },
     "dev/ttyUSB0", kOpened, std::nullopt, {FindingKind::Ready}, nullptr},
    {"UserNotInTheDevicesGroup",
     [](FixtureTree& t) { member(t, false, false); t.adapter(kCh340); },
     "dev/ttyUSB0", OpenResult {OpenOutcome::Denied, EACCES}, std::nullopt, {FindingKind::NoPermission},
     [](const QList<Finding>& f, const FixtureTree&) {
         // dialout is the name account() gives to the gid of the fixture's device files, and
         // -rw-rw---- is the 0660 mode adapter() gives the dev node.
         EXPECT_EQ(f[0].facts[1], QStringLiteral("dialout"));
         EXPECT_EQ(f[0].facts[2], QStringLiteral("-rw-rw----"));
         EXPECT_EQ(f[0].fixKey, QStringLiteral("@fixGroup"));
         // The group fix names the user from etc/passwd, so it can be run as is.
         EXPECT_EQ(f[0].command, QStringLiteral("sudo usermod -aG dialout alice"));
     }},
    {"InTheGroupButNotInThisLogin",
     [](FixtureTree& t) { member(t, true, false); t.adapter(kCh340); },
     "dev/ttyUSB0", OpenResult {OpenOutcome::Denied, EACCES}, std::nullopt, {FindingKind::LoginLacksGroup},
     [](const QList<Finding>& f, const FixtureTree&) {
         // Listed in etc/group but missing from this login's groups: the fix is to log in again,
         // not to add the group once more.
         EXPECT_EQ(f[0].fixKey, QStringLiteral("@fixLogin"));
         EXPECT_EQ(f[0].fixFacts, QStringList {QStringLiteral("dialout")});
     }},
    {"GroupMayNotWriteTheDevice",
     [](FixtureTree& t) {
         member(t);
         t.adapter(kCh340);
         // Writing the node again with 0600 keeps the user in the right group but leaves the group
         // no access, so the fix is to the mode.
         t.file(QStringLiteral("dev/ttyUSB0"), {}, 0600);
     },
     "dev/ttyUSB0", OpenResult {OpenOutcome::Denied, EACCES}, std::nullopt, {FindingKind::NoPermission},
     [](const QList<Finding>& f, const FixtureTree&) { EXPECT_EQ(f[0].fixKey, QStringLiteral("@fixMode")); }},
    {"AnotherProgramHoldsTheDevice",
     [](FixtureTree& t) {
         member(t);
         t.adapter(kCh340);
         // bash holds only /dev/null; minicom's fd 5 points at the node itself, so the holder is
         // found even though the device is named through its by-id link.
         t.process(100, QStringLiteral("bash"));
         t.process(777, QStringLiteral("minicom"), QStringLiteral("dev/ttyUSB0"));
     },
     "dev/serial/by-id/usb-1a86_USB_Serial-if00-port0", OpenResult {OpenOutcome::Busy, EBUSY}, std::nullopt,
     {FindingKind::Busy},
     [](const QList<Finding>& f, const FixtureTree&) {
         // facts[1] is the holder's pid and facts[2] its comm name.
         EXPECT_EQ(f[0].facts[1], QStringLiteral("777"));
         EXPECT_EQ(f[0].facts[2], QStringLiteral("minicom"));
     }},
    {"TakenByAProcessThatCannotBeSeen",
     [](FixtureTree& t) { member(t); t.adapter(kCh340); },
     "dev/ttyUSB0", OpenResult {OpenOutcome::Locked, EWOULDBLOCK}, std::nullopt, {FindingKind::BusyUnknown}, nullptr},
    {"ModemManagerWithAnAcmDevice",
     [](FixtureTree& t) { member(t); t.adapter(kAcm); t.process(501, QStringLiteral("ModemManager")); },
     "dev/ttyACM0", kOpened, std::nullopt, {FindingKind::ModemManager},
     [](const QList<Finding>& f, const FixtureTree&) {
         // The ModemManager fix is a udev match built from the adapter's own vendor and product
         // ids.
         EXPECT_EQ(f[0].command, QStringLiteral(
             "ATTRS{idVendor}==\"2341\", ATTRS{idProduct}==\"0043\", ENV{ID_MM_DEVICE_IGNORE}=\"1\""));
     }},
    {"ModemManagerLeavesABoardPortAlone",
     [](FixtureTree& t) { member(t); t.boardPort(QStringLiteral("ttyS1"), true); t.process(501, QStringLiteral("ModemManager")); },
     "dev/ttyS1", kOpened, std::nullopt, {FindingKind::Ready}, nullptr},
    {"OpensButNoPenAnswers",
     [](FixtureTree& t) { member(t); t.adapter(kCh340); },
     "dev/ttyUSB0", kOpened, false, {FindingKind::NoPenAnswer},
     [](const QList<Finding>& f, const FixtureTree&) { EXPECT_EQ(f[0].fixKey, QStringLiteral("@fixNoPen")); }},
    {"PenAnswers",
     [](FixtureTree& t) { member(t); t.adapter(kCh340); },
     "dev/ttyUSB0", kOpened, true, {FindingKind::PenAnswered}, nullptr},
    {"OtherOpenErrorIsShownWithTheSystemsText",
     [](FixtureTree& t) { member(t); t.adapter(kCh340); },
     "dev/ttyUSB0", OpenResult {OpenOutcome::Failed, EIO}, std::nullopt, {FindingKind::OpenFailed},
     [](const QList<Finding>& f, const FixtureTree&) { EXPECT_FALSE(f[0].facts[1].isEmpty()); }},
};

// Each instance is named after its case, so a failure names the scenario.
INSTANTIATE_TEST_SUITE_P(Fixtures, DoctorCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// A device named through a link of its own (not a by-id link) keeps that name: the status
// line's "plugged in" note and the device list show it, not the name of the node behind it.
TEST(DescribeDevice, OwnLinkKeepsItsNameByIdLinkStandsForItsNode)
{
    // Both the own link and the by-id link below lead to the same kFtdi node, dev/ttyUSB1.
    FixtureTree tree;
    tree.adapter(kFtdi);
    tree.link(QStringLiteral("dev/ttyPen"), tree.path(QStringLiteral("dev/ttyUSB1")));
    EXPECT_EQ(describeDevice(tree.roots(), tree.path(QStringLiteral("dev/ttyPen"))).name, QStringLiteral("ttyPen"));
    const SerialDeviceInfo byId =
        describeDevice(tree.roots(), tree.path(QStringLiteral("dev/serial/by-id/") + kFtdi.byId));
    // Through the by-id link the name is the node's, and the serial still comes from the USB
    // device folder behind it.
    EXPECT_EQ(byId.name, QStringLiteral("ttyUSB1"));
    EXPECT_EQ(byId.serial, QStringLiteral("A10K3XYZ"));
}

} // namespace
