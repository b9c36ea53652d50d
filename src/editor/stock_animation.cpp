// SPDX-License-Identifier: GPL-3.0-or-later
#include "stock_animation.h"

#include <QAccessibleWidget>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace vellix {

namespace {

// Screen readers learn that this is an animation (a sign that work goes on), not an empty
// area of the window.
QAccessibleInterface* animationFactory(const QString& className, QObject* object)
{
    // The class name is compared with its namespace. Any other object gets nullptr, which leaves
    // it to other factories or to the default interfaces.
    if (className != QLatin1String("vellix::StockAnimation") || !object->isWidgetType())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Animation);
}

} // namespace

StockAnimation::StockAnimation(Kind kind, QWidget* parent)
    : QWidget(parent), kind_(kind)
{
    // A function-local static runs its initializer once per process, so the factory is installed
    // once however many animations are made.
    static const bool accessible = [] {
        QAccessible::installFactory(&animationFactory);
        return true;
    }();
    Q_UNUSED(accessible);
    // At 80 ms a frame, a cycle with the default stop frame of 15 (16 frames) lasts 1.28 s.
    timer_.setInterval(80);
    connect(&timer_, &QTimer::timeout, this, &StockAnimation::advance);
    // The widget does not paint its whole area, so the parent's background has to show through.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void StockAnimation::setActive(bool active)
{
    active_ = active;
    // In a hidden widget setActive only records the wish; showEvent starts the timer later through
    // the same updateTimer.
    updateTimer();
}

void StockAnimation::setStopFrame(int frame)
{
    // The stop frame is clamped to 0..15. A current frame past the new stop goes back to 0, so
    // advance never counts beyond stopFrame_.
    stopFrame_ = std::clamp(frame, 0, kFrames - 1);
    if (frame_ > stopFrame_)
        frame_ = 0;
}

QSize StockAnimation::sizeHint() const
{
    // The folder search is a small icon-sized strip; copy and delete get a wide strip with room
    // for the flight between two targets.
    return kind_ == Kind::FindFolder ? QSize(48, 32) : QSize(272, 60);
}

void StockAnimation::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Both visibility events go through updateTimer, so the timer runs exactly while the widget is
    // active and visible.
    updateTimer();
}

void StockAnimation::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    updateTimer();
}

void StockAnimation::updateTimer()
{
    // A hidden animation costs nothing: the link shows and hides them all the time.
    if (active_ && isVisible())
        timer_.start();
    else
        timer_.stop();
}

void StockAnimation::advance()
{
    // After the stop frame the count wraps to 0; with stop frame 0 it stays at 0.
    frame_ = frame_ >= stopFrame_ ? 0 : frame_ + 1;
    update();
}

void StockAnimation::paintFolder(QPainter& p, const QRectF& r) const
{
    QPainterPath path;
    // The outline starts at the top of the body, below the tab, runs round the body, and rises
    // along a slope to the tab's top edge over the left 40% of the width.
    const qreal tab = r.width() * 0.4;
    path.moveTo(r.left(), r.top() + r.height() * 0.2);
    path.lineTo(r.left(), r.bottom());
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.right(), r.top() + r.height() * 0.2);
    path.lineTo(r.left() + tab + r.height() * 0.2, r.top() + r.height() * 0.2);
    path.lineTo(r.left() + tab, r.top());
    path.lineTo(r.left(), r.top());
    path.closeSubpath();
    p.setPen(QPen(QColor(0x8a, 0x6d, 0x1e), 1.2));
    p.setBrush(QColor(0xf2, 0xc9, 0x4c));
    p.drawPath(path);
}

void StockAnimation::paintSheet(QPainter& p, const QPointF& centre, qreal size) const
{
    const QRectF sheet(centre.x() - size * 0.35, centre.y() - size * 0.5, size * 0.7, size);
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1));
    p.setBrush(Qt::white);
    p.drawRect(sheet);
    for (int i = 1; i <= 3; ++i) {
        // Three ruled lines at 1/4.5, 2/4.5 and 3/4.5 of the sheet's height suggest text.
        const qreal y = sheet.top() + sheet.height() * i / 4.5;
        p.drawLine(QPointF(sheet.left() + 2, y), QPointF(sheet.right() - 2, y));
    }
}

void StockAnimation::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect().adjusted(2, 2, -2, -2);
    // t runs from 0 at frame 0 to 1 at the stop frame: with stop frame 15, frame 5 gives 1/3. A
    // stop frame of 0 would divide by zero, so t then stays 0.
    const qreal t = stopFrame_ > 0 ? qreal(frame_) / stopFrame_ : 0.0;

    if (kind_ == Kind::FindFolder) {
        // A folder with a magnifying glass circling over it.
        const qreal h = area.height();
        paintFolder(p, QRectF(area.left(), area.top() + h * 0.25, h * 0.9, h * 0.7));
        // One full turn per cycle, on an ellipse 0.25h wide and 0.2h high around a point over the
        // folder.
        const qreal angle = t * 2 * M_PI;
        const QPointF centre(area.left() + h * 0.45 + std::cos(angle) * h * 0.25,
                             area.top() + h * 0.5 + std::sin(angle) * h * 0.2);
        const qreal radius = h * 0.2;
        p.setPen(QPen(QColor(0x30, 0x30, 0x30), 2));
        p.setBrush(QColor(0xc8, 0xe6, 0xff, 0xb0));
        p.drawEllipse(centre, radius, radius);
        // The handle runs diagonally down and right from the rim of the lens.
        p.drawLine(centre + QPointF(radius * 0.7, radius * 0.7), centre + QPointF(radius * 1.6, radius * 1.6));
        return;
    }

    // Copy and delete: a sheet flies along an arc from a folder on the left to a folder
    // (copy) or a waste basket (delete) on the right, centred in the strip.
    const qreal h = std::min<qreal>(area.height(), 56);
    // The stage is at most 56 px high and 4.5 times as wide, centred in the area. Example: the
    // 268x56 area of the size hint gives h = 56 and w = min(268, 252) = 252.
    const qreal w = std::min<qreal>(area.width(), h * 4.5);
    const QRectF stage(area.center().x() - w / 2, area.center().y() - h / 2, w, h);
    const QRectF left(stage.left(), stage.top() + h * 0.35, h * 0.8, h * 0.6);
    const QRectF right(stage.right() - h * 0.8, stage.top() + h * 0.35, h * 0.8, h * 0.6);
    paintFolder(p, left);
    if (kind_ == Kind::CopyFile) {
        paintFolder(p, right);
    } else {
        QPainterPath basket;
        basket.moveTo(right.left() + right.width() * 0.1, right.top());
        basket.lineTo(right.left() + right.width() * 0.2, right.bottom());
        basket.lineTo(right.right() - right.width() * 0.2, right.bottom());
        basket.lineTo(right.right() - right.width() * 0.1, right.top());
        basket.closeSubpath();
        p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.2));
        p.setBrush(QColor(0xb0, 0xb8, 0xc0));
        p.drawPath(basket);
    }
    const QPointF from = left.center();
    const QPointF to = right.center();
    // x moves evenly from the left target to the right one. y rises by sin(t·π)·0.45h, highest at
    // t = 0.5 (25.2 px for h = 56) and back at the start height at t = 0 and t = 1.
    const QPointF at(from.x() + (to.x() - from.x()) * t,
                     from.y() - std::sin(t * M_PI) * h * 0.45);
    paintSheet(p, at, h * 0.4);
}

} // namespace vellix
