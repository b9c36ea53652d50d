// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The udev rules of a braille display service that claim a USB adapter: the service then
// takes generic serial adapters (that share their chips with braille displays) for its own.

#include "doctor/system_roots.h"

#include <QString>

namespace vellix::doctor {

struct RuleMatch {
    QString file;   // the rules file with the matching line
    int line = 0;   // from 1
    QString text;   // the line itself
};

// The first rule of the braille service's rules files ("*brltty*") that matches the vendor
// and product id (hexadecimal, as sysfs gives them). A file in an earlier rules folder
// hides the file of the same name in a later one, as udev does. Both spellings are read:
// ATTRS{idVendor}=="1a86", ATTRS{idProduct}=="7523" and ENV{PRODUCT}=="1a86/7523/*".
std::optional<RuleMatch> brailleRuleFor(const SystemRoots& roots, const QString& vendorId,
                                        const QString& productId);

} // namespace vellix::doctor
