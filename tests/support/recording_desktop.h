// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Desktop for tests: records what the program asked the desktop to open.

#include "platform/desktop.h"

#include <QStringList>

namespace vellix::test {

class RecordingDesktop : public Desktop {
public:
    RecordingDesktop() { setDesktop(this); }
    ~RecordingDesktop() override { setDesktop(nullptr); }
    bool open(const QString& expression) override
    {
        opened.append(expression);
        return answer;
    }
    QStringList opened;
    bool answer = true;
};

} // namespace vellix::test
