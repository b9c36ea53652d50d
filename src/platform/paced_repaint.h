// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Holds back the repaints of a widget whose text changes faster than anyone can read it: the
// character count of a fetch changes with every block, hundreds of times a second at the
// higher speeds, and each repaint delays the link's next tick. The widget's text itself
// changes at once (for tests and assistive technology); only what is on screen is refreshed
// at most once per interval, and the newest value always reaches the screen within it.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace vellix {

class PacedRepaint : public QObject {
    Q_OBJECT
public:
    PacedRepaint(QWidget* widget, int intervalMs);

    // Call before the widget's text changes. A paced change inside the interval after the
    // last repaint waits for the interval's end; any other change is painted at once.
    void beforeChange(bool paced);
    // Paints what is held back now.
    void release();
    bool isHolding() const { return holding_; }

private:
    QPointer<QWidget> widget_;
    int intervalMs_;
    QElapsedTimer sincePaint_;
    QTimer held_;
    bool holding_ = false;
};

} // namespace vellix
