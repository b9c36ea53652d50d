// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Opening an address or a file with the desktop's associated application. Never through a
// shell: the text may come from a document. Tests install a recorder.

#include <QString>

namespace vellix {

class Desktop {
public:
    virtual ~Desktop() = default;
    // Hands the expression to the desktop; false when the desktop refused it.
    virtual bool open(const QString& expression) = 0;
};

Desktop& desktop();
void setDesktop(Desktop* desktop);

} // namespace vellix
