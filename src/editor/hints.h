#pragma once
// Hints of controls and menu items: "short|long", or a long part only. The short part is the
// tool tip, the long part goes to the status line (as the status tip) and to screen readers.

#include <QString>

class QObject;

namespace vellix {

QString shortHint(const QString& hint);  // the whole hint when it has no "|"
QString longHint(const QString& hint);   // the whole hint when it has no "|"

// Sets tool tip, status tip and accessible description of a widget or action. A control
// that shows no text of its own (an icon button) is also named by the short part.
void setHint(QObject* object, const QString& hint);
// The hint as last set by setHint ("short|long"), empty when none.
QString hintOf(const QObject* object);

} // namespace vellix
