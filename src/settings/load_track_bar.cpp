// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/load_track_bar.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

namespace vellix {

LoadTrackBar::LoadTrackBar(QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
{
    setTickPosition(QSlider::TicksBelow);
    setTickInterval(1);
    setSingleStep(1);
    // A page step of one moves a groove click by a single step.
    setPageStep(1);
}

void LoadTrackBar::setMarkedRange(int from, int to)
{
    markFrom_ = from;
    markTo_ = to;
    update();
}

void LoadTrackBar::paintEvent(QPaintEvent* event)
{
    QSlider::paintEvent(event);
    // An empty or reversed range, such as the default 0..0, draws nothing.
    if (markTo_ <= markFrom_)
        return;
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    // Example: groove x 0..200, handle 20 wide, range 1..40: offset 10, span 180, so value 1 lands
    // at x 10 and value 40 at x 190.
    const int span = groove.width() - handle.width();
    const int offset = groove.left() + handle.width() / 2;
    const int x1 = offset + QStyle::sliderPositionFromValue(minimum(), maximum(), markFrom_, span);
    const int x2 = offset + QStyle::sliderPositionFromValue(minimum(), maximum(), markTo_, span);
    QPainter painter(this);
    // A 2-pixel strip just above the groove, from handle centre to handle centre.
    painter.fillRect(QRect(x1, groove.top() - 3, x2 - x1, 2), palette().color(QPalette::Highlight));
}

} // namespace vellix
