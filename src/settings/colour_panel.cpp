// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/colour_panel.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>

namespace vellix {

namespace {

// The panel works as a button (click, Space, Enter ask for a colour), so screen readers are
// told it is one, named by its caption, with the colour it shows as its value.
class ColourPanelAccessible final : public QAccessibleWidget {
public:
    explicit ColourPanelAccessible(ColourPanel* panel)
        : QAccessibleWidget(panel, QAccessible::Button)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        const auto* panel = static_cast<const ColourPanel*>(widget());
        // An accessible name set on the widget wins; otherwise the caption is read as the name.
        if (t == QAccessible::Name && panel->accessibleName().isEmpty())
            return panel->text();
        // The value reads as "#rrggbb", made from the low 24 bits of the stored reference.
        if (t == QAccessible::Value)
            return colorFromRef(panel->colorRef()).name();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        // Press comes first in the list and only while the panel is enabled, the same condition
        // doAction checks.
        if (widget()->isEnabled())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& name) override
    {
        // After the request has returned: the colour dialog is modal.
        if (name == pressAction() && widget()->isEnabled())
            QMetaObject::invokeMethod(widget(), "clicked", Qt::QueuedConnection);
        else
            QAccessibleWidget::doAction(name);
    }
};

QAccessibleInterface* colourPanelFactory(const QString& className, QObject* object)
{
    // The name includes the namespace; for any other object the factory returns null.
    if (className != QLatin1String("vellix::ColourPanel") || !object->isWidgetType())
        return nullptr;
    return new ColourPanelAccessible(static_cast<ColourPanel*>(object));
}

} // namespace

ColourPanel::ColourPanel(const QString& caption, QWidget* parent)
    : QLabel(caption, parent)
{
    // A function-local static, so the factory is installed once per process, when the first panel
    // is made.
    static const bool accessible = [] {
        QAccessible::installFactory(&colourPanelFactory);
        return true;
    }();
    Q_UNUSED(accessible);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAutoFillBackground(true);
    setMinimumHeight(24);
    // Starts black and sets the caption colour through the palette, as every later colour change
    // does.
    setColorRef(0);
}

void ColourPanel::setColorRef(ColorRef color)
{
    color_ = color;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colorFromRef(color));
    setPalette(p);
}

void ColourPanel::mousePressEvent(QMouseEvent* event)
{
    // Remembers a left press, so a release without one on this panel is no click.
    pressed_ = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void ColourPanel::mouseReleaseEvent(QMouseEvent* event)
{
    // Example: left press inside, drag out, release outside: the rect test fails and no click is
    // emitted.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    if (click)
        emit clicked();
}

void ColourPanel::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The key is consumed here and never reaches QLabel.
        emit clicked();
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

} // namespace vellix
