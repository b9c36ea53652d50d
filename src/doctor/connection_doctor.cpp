// SPDX-License-Identifier: GPL-3.0-or-later
#include "doctor/connection_doctor.h"

#include "doctor/process_scan.h"
#include "doctor/system_accounts.h"
#include "doctor/udev_rules.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <sys/stat.h>

namespace vellix::doctor {

namespace {

// A null remedy key leaves the remedy key empty.
Finding finding(FindingKind kind, const char* textKey, QStringList facts = {}, const char* fixKey = nullptr,
                QStringList fixFacts = {}, QString command = {})
{
    Finding f;
    f.kind = kind;
    f.textKey = QString::fromLatin1(textKey);
    f.facts = std::move(facts);
    f.fixKey = fixKey ? QString::fromLatin1(fixKey) : QString();
    f.fixFacts = std::move(fixFacts);
    f.command = std::move(command);
    return f;
}

// Writes permissions as ls does: text position 0 takes mode bit 8, the owner's read bit. For
// example, a character device with mode 0660 gives "crw-rw----"; anything that is not a character
// device starts with "-".
QString modeText(mode_t mode)
{
    QString text = QStringLiteral("rwxrwxrwx");
    for (int bit = 0; bit < 9; ++bit)
        if (!(mode & (1u << (8 - bit))))
            text[bit] = QLatin1Char('-');
    return (S_ISCHR(mode) ? QStringLiteral("c") : QStringLiteral("-")) + text;
}

// Read and write access for the identity, by the device's owner, group and mode.
bool mayReadWrite(const struct stat& st, const ProcessIdentity& id)
{
    // Uid 0 passes. Otherwise only the first class that applies, owner then group then others, is
    // checked, so an owner lacking rw is refused even when the group has it.
    if (id.uid == 0)
        return true;
    if (st.st_uid == id.uid)
        return (st.st_mode & S_IRUSR) && (st.st_mode & S_IWUSR);
    if (id.hasGroup(st.st_gid))
        return (st.st_mode & S_IRGRP) && (st.st_mode & S_IWGRP);
    return (st.st_mode & S_IROTH) && (st.st_mode & S_IWOTH);
}

std::optional<Finding> permissionFinding(const SystemRoots& roots, const QString& device)
{
    struct stat st {};
    // A device that cannot be stat'ed, or a process identity that cannot be read, produces no
    // permission finding.
    if (::stat(QFile::encodeName(device).constData(), &st) != 0)
        return std::nullopt;
    const auto id = processIdentity(roots);
    if (!id || mayReadWrite(st, *id))
        return std::nullopt;
    const QString user = userName(roots, id->uid);
    QString group = groupName(roots, st.st_gid);
    // A group without a name is shown by its number.
    if (group.isEmpty())
        group = QString::number(st.st_gid);
    // The facts are the device, group, mode text and user (or uid); facts[3] is reused for the
    // command.
    const QStringList facts = {device, group, modeText(st.st_mode), user.isEmpty() ? QString::number(id->uid) : user};
    const bool groupMayUse = (st.st_mode & S_IRGRP) && (st.st_mode & S_IWGRP);
    // The group grants rw and the account belongs to it, yet the running process lacks it: the
    // login session started before the membership, so the suggestion is newgrp.
    if (groupMayUse && accountInGroup(roots, user, st.st_gid))
        return finding(FindingKind::LoginLacksGroup, "@loginLacksGroup", facts, "@fixLogin", {group},
                       QStringLiteral("newgrp ") + group);
    // The group lacks rw, so joining it would not help and the mode is to be changed instead.
    if (!groupMayUse)
        return finding(FindingKind::NoPermission, "@noPermission", facts, "@fixMode", {device, group});
    // The group grants rw but the account is not in it: the suggestion is to add it to the group.
    return finding(FindingKind::NoPermission, "@noPermission", facts, "@fixGroup", {group, facts[3]},
                   QStringLiteral("sudo usermod -aG %1 %2").arg(group, facts[3]));
}

Finding brailleFinding(const RuleMatch& rule, const QString& vendor, const QString& product,
                       const QString& name)
{
    const QString localFile = QStringLiteral("/etc/udev/rules.d/") + QFileInfo(rule.file).fileName();
    QString command;
    // A copy under the same name in /etc/udev/rules.d replaces the packaged file; with the one
    // line for this adapter commented out, every braille display keeps working.
    if (!rule.file.contains(QLatin1String("/etc/udev/rules.d/")))
        command = QStringLiteral("sudo cp %1 %2\n").arg(rule.file, localFile);
    command += QStringLiteral("sudo sed -i '%1s/^/# /' %2\nsudo udevadm control --reload")
                   .arg(rule.line).arg(localFile);
    return finding(FindingKind::BrailleService, "@braille",
                   {name, vendor + QLatin1Char(':') + product, rule.file, QString::number(rule.line)},
                   "@fixBraille", {localFile, QString::number(rule.line)}, command);
}

} // namespace

// A USB adapter is matched by its vendor and product IDs, any other device by its kernel name.
QString modemManagerRule(const SerialDeviceInfo& device)
{
    if (device.isUsb())
        return QStringLiteral("ATTRS{idVendor}==\"%1\", ATTRS{idProduct}==\"%2\", ENV{ID_MM_DEVICE_IGNORE}=\"1\"")
            .arg(device.vendorId, device.productId);
    return QStringLiteral("KERNEL==\"%1\", ENV{ID_MM_DEVICE_IGNORE}=\"1\"").arg(device.name);
}

QList<Finding> diagnose(const SystemRoots& roots, const DoctorInput& input)
{
    QList<Finding> findings;
    const bool brailleRunning = !processesNamed(roots, {QString::fromLatin1(kBrailleServiceName)}).isEmpty();
    const QString canonical = QFileInfo(input.device).canonicalFilePath();
    // The device counts as missing when its path does not resolve or the open attempt reported it
    // missing.
    const bool missing = canonical.isEmpty() ||
                         (input.open && input.open->outcome == OpenOutcome::Missing);

    if (missing) {
        Finding f = finding(FindingKind::DeviceMissing, "@missing", {input.device}, "@fixMissing");
        // The missing finding carries the serial devices present and the newest of them. No other
        // check is run.
        f.devices = scanSerialDevices(roots);
        f.newest = newestDevice(f.devices);
        findings.append(f);
        // An adapter the braille service took a moment after it appeared is still on the
        // bus, but its tty is gone.
        if (brailleRunning) {
            QStringList withTty;
            for (const SerialDeviceInfo& d : f.devices)
                withTty << d.vendorId + QLatin1Char(':') + d.productId + QLatin1Char(':') + d.serial;
            for (const UsbDevice& usb : scanUsbDevices(roots)) {
                if (withTty.contains(usb.vendorId + QLatin1Char(':') + usb.productId + QLatin1Char(':') + usb.serial))
                    continue;
                if (const auto rule = brailleRuleFor(roots, usb.vendorId, usb.productId))
                    findings.append(brailleFinding(*rule, usb.vendorId, usb.productId,
                                                   QStringList({usb.manufacturer, usb.product}).join(QLatin1Char(' ')).trimmed()));
            }
        }
        return findings;
    }

    const SerialDeviceInfo device = describeDevice(roots, input.device);

    // Permissions are checked on the resolved node, not on a link to it.
    const auto permission = permissionFinding(roots, canonical);
    if (permission)
        findings.append(*permission);

    const QList<ProcessInfo> holders = processesUsing(roots, canonical);
    // Each process holding the device gives a finding of its own.
    for (const ProcessInfo& p : holders)
        findings.append(finding(FindingKind::Busy, "@busy", {input.device, QString::number(p.pid), p.name},
                                "@fixBusy", {p.name, QString::number(p.pid)}));
    // The open reported the device busy or locked, but no holding process was found.
    if (holders.isEmpty() && input.open &&
        (input.open->outcome == OpenOutcome::Busy || input.open->outcome == OpenOutcome::Locked))
        findings.append(finding(FindingKind::BusyUnknown, "@busyUnknown", {input.device}, "@fixBusyUnknown"));

    if (brailleRunning && device.isUsb())
        if (const auto rule = brailleRuleFor(roots, device.vendorId, device.productId))
            findings.append(brailleFinding(*rule, device.vendorId, device.productId, device.description()));

    if ((device.isAcm() || device.isUsb()) &&
        !processesNamed(roots, {QString::fromLatin1(kModemManagerName)}).isEmpty())
        findings.append(finding(FindingKind::ModemManager, "@modemManager", {input.device}, "@fixModemManager",
                                {QStringLiteral("/etc/udev/rules.d/99-vellix-pen.rules")}, modemManagerRule(device)));

    // An open failure is always reported; a denied open only when the permission check found
    // nothing to explain it.
    if (input.open && input.open->outcome == OpenOutcome::Failed)
        findings.append(finding(FindingKind::OpenFailed, "@openFailed",
                                {input.device, QString::fromLocal8Bit(std::strerror(input.open->error))}));
    if (input.open && input.open->outcome == OpenOutcome::Denied && !permission)
        findings.append(finding(FindingKind::OpenFailed, "@openFailed",
                                {input.device, QString::fromLocal8Bit(std::strerror(input.open->error))}));

    // Any problem found ends the diagnosis. Otherwise exactly one finding follows: no answer,
    // answered, or, in the remaining case, ready.
    if (!findings.isEmpty())
        return findings;
    if (input.penAnswered == false)
        findings.append(finding(FindingKind::NoPenAnswer, "@noPen", {input.device}, "@fixNoPen"));
    else if (input.penAnswered == true)
        findings.append(finding(FindingKind::PenAnswered, "@penAnswered", {input.device}));
    else
        findings.append(finding(FindingKind::Ready, "@ready", {input.device}));
    return findings;
}

} // namespace vellix::doctor
