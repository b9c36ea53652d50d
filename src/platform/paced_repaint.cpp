// SPDX-License-Identifier: GPL-3.0-or-later
#include "paced_repaint.h"

namespace vellix {

PacedRepaint::PacedRepaint(QWidget* widget, int intervalMs)
    : QObject(widget), widget_(widget), intervalMs_(intervalMs)
{
    held_.setSingleShot(true);
    connect(&held_, &QTimer::timeout, this, &PacedRepaint::release);
}

void PacedRepaint::beforeChange(bool paced)
{
    if (!widget_)
        return;
    if (!paced) {
        release();
        sincePaint_.start();
        return;
    }
    if (holding_)
        return;
    if (sincePaint_.isValid() && sincePaint_.elapsed() < intervalMs_) {
        // Updates switched off are dropped, not queued: switching them on again repaints the
        // whole widget once, with the text it has then.
        widget_->setUpdatesEnabled(false);
        holding_ = true;
        held_.start(static_cast<int>(intervalMs_ - sincePaint_.elapsed()));
        return;
    }
    sincePaint_.start();
}

void PacedRepaint::release()
{
    if (!holding_)
        return;
    holding_ = false;
    held_.stop();
    sincePaint_.start();
    if (widget_)
        widget_->setUpdatesEnabled(true);
}

} // namespace vellix
