// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every failure a command handler can raise derives from vellix::Error, so that one
// application-wide error box can show its message (see runGuarded).

#include <QString>
#include <stdexcept>

namespace vellix {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

} // namespace vellix
