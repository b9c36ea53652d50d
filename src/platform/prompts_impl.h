// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "error.h"
#include <exception>

namespace vellix {

void showGuardedError(QWidget* parent, const QString& text);

template <typename F>
bool runGuarded(QWidget* parent, F&& body)
{
    try {
        // Only these two exception kinds are caught; any other thrown type passes on to the
        // caller.
        body();
        return true;
    } catch (const Error& e) {
        showGuardedError(parent, e.message());
    } catch (const std::exception& e) {
        // what() is a narrow C string, read here in the local 8-bit encoding.
        showGuardedError(parent, QString::fromLocal8Bit(e.what()));
    }
    return false;
}

} // namespace vellix
