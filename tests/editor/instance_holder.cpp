// SPDX-License-Identifier: GPL-3.0-or-later
// Holds the program's single-instance lock like a running program would, until its standard
// input closes. Prints "held" once it has the lock, "busy" when another process has it.
#include "app/single_instance.h"

#include <cstdio>
#include <unistd.h>

int main()
{
    vellix::SingleInstanceGuard guard;
    const auto result = guard.acquire(vellix::SingleInstanceGuard::defaultFolder());
    std::puts(result == vellix::SingleInstanceGuard::Result::First ? "held" : "busy");
    std::fflush(stdout);
    char buffer[64];
    while (::read(0, buffer, sizeof buffer) > 0) {
    }
    return 0;
}
