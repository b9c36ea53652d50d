// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Disables the text window for a scope; it is enabled again however the scope ends.

#include <QPointer>
#include <QWidget>

namespace vellix {

class TextWindowDisabled {
public:
    explicit TextWindowDisabled(QWidget* window) : window_(window)
    {
        if (window_)
            window_->setEnabled(false);
    }
    ~TextWindowDisabled()
    {
        if (window_)
            window_->setEnabled(true);
    }
    TextWindowDisabled(const TextWindowDisabled&) = delete;
    TextWindowDisabled& operator=(const TextWindowDisabled&) = delete;

private:
    QPointer<QWidget> window_;
};

} // namespace vellix
