// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the connection doctor on the live system for one device, as whoever starts it, and
// prints the finding kinds one a line: the permission tests start it as another user.

#include "doctor/connection_doctor.h"

#include <cstdio>

using namespace vellix::doctor;

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    DoctorInput input;
    input.device = QString::fromLocal8Bit(argv[1]);
    input.open = tryOpenDevice(input.device);
    for (const Finding& f : diagnose(SystemRoots {}, input))
        std::printf("%d %s\n", static_cast<int>(f.kind), f.textKey.toUtf8().constData());
    return 0;
}
