/*
 * Splits hints of the form "short|long" at their first bar and spreads them over an action or
 * widget: the short part becomes the tool tip, the long part the status tip and, on widgets, the
 * accessible description. setHint keeps the whole hint in a dynamic property, which hintOf reads
 * back.
 */
#include "hints.h"

#include <QAbstractButton>
#include <QAction>
#include <QVariant>
#include <QWidget>

namespace vellix {

namespace {
constexpr char kHintProperty[] = "hint";
}

QString shortHint(const QString& hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.left(bar);
}

QString longHint(const QString& hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    // Only the first bar splits: "Open|Opens a file|again" gives the long part "Opens a
    // file|again"; a hint without a bar serves whole as both parts.
    return bar < 0 ? hint : hint.mid(bar + 1);
}

void setHint(QObject* object, const QString& hint)
{
    if (!object)
        return;
    object->setProperty(kHintProperty, hint);
    const QString tip = shortHint(hint);
    const QString status = longHint(hint);
    if (auto* action = qobject_cast<QAction*>(object)) {
        action->setToolTip(tip);
        action->setStatusTip(status);
        return;
    }
    if (auto* widget = qobject_cast<QWidget*>(object)) {
        widget->setToolTip(tip);
        widget->setStatusTip(status);
        widget->setAccessibleDescription(status);
        // Icon-only buttons have no text to be named by.
        if (auto* button = qobject_cast<QAbstractButton*>(widget); button && button->text().isEmpty())
            button->setAccessibleName(tip);
    }
}

QString hintOf(const QObject* object)
{
    return object ? object->property(kHintProperty).toString() : QString();
}

} // namespace vellix
