// SPDX-License-Identifier: GPL-3.0-or-later
#include "doctor/udev_rules.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace vellix::doctor {

namespace {

// "0403" and "403" are the same id; PRODUCT spells them without leading zeros.
QString normalId(const QString& id)
{
    // Reads the id as hexadecimal and writes it back without leading zeros in lower case: "0403"
    // gives "403", "1A86" gives "1a86"; text that is not hex is only lowercased.
    bool ok = false;
    const uint value = id.toUInt(&ok, 16);
    return ok ? QString::number(value, 16) : id.toLower();
}

bool lineMatches(const QString& line, const QString& vendor, const QString& product)
{
    // Catches ATTR and ATTRS in any order on the line; a later match of the same key overwrites
    // the earlier one.
    static const QRegularExpression attrs(
        QStringLiteral(R"re(ATTRS?\{id(Vendor|Product)\}\s*==\s*"([0-9A-Fa-f]+)")re"));
    static const QRegularExpression env(
        QStringLiteral(R"re(ENV\{PRODUCT\}\s*==\s*"([0-9A-Fa-f]+)/([0-9A-Fa-f]+)/)re"));
    QString v, p;
    for (auto it = attrs.globalMatch(line); it.hasNext();) {
        const auto m = it.next();
        (m.captured(1) == QLatin1String("Vendor") ? v : p) = normalId(m.captured(2));
    }
    // A PRODUCT match takes over both ids from any ATTRS found on the same line.
    if (const auto m = env.match(line); m.hasMatch()) {
        v = normalId(m.captured(1));
        p = normalId(m.captured(2));
    }
    // A line must name both a vendor and a product, so a rule with only idVendor never matches.
    return !v.isEmpty() && !p.isEmpty() && v == vendor && p == product;
}

} // namespace

std::optional<RuleMatch> brailleRuleFor(const SystemRoots& roots, const QString& vendorId,
                                        const QString& productId)
{
    if (vendorId.isEmpty() || productId.isEmpty())
        return std::nullopt;
    const QString vendor = normalId(vendorId), product = normalId(productId);
    // Names are remembered across folders in the order of roots.udevRules, so the first folder
    // that holds a name decides which file is read.
    QSet<QString> seen;
    for (const QString& folder : roots.udevRules) {
        const QDir dir(folder);
        for (const QString& name : dir.entryList({QStringLiteral("*brltty*.rules")}, QDir::Files, QDir::Name)) {
            if (seen.contains(name))
                continue;
            seen.insert(name);
            QFile f(dir.filePath(name));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            // Counts every line, blank and comment lines too, so the number is the line number in
            // the file.
            int number = 0;
            for (const QByteArray& raw : f.read(4 * 1024 * 1024).split('\n')) {
                ++number;
                const QString line = QString::fromUtf8(raw).trimmed();
                // A line counts as a comment only when # starts it after trimming.
                if (line.startsWith(QLatin1Char('#')))
                    continue;
                if (lineMatches(line, vendor, product))
                    return RuleMatch{dir.filePath(name), number, line};
            }
        }
    }
    return std::nullopt;
}

} // namespace vellix::doctor
