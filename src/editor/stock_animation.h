// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small progress animation of the kinds a desktop shows while it searches, copies or
// deletes files. It cycles through its frames from 0 to the stop frame while it is active,
// and it only spends timer ticks while it is visible.

#include <QTimer>
#include <QWidget>

namespace vellix {

class StockAnimation : public QWidget {
    Q_OBJECT
public:
    enum class Kind { FindFolder, CopyFile, DeleteFile };
    static constexpr int kFrames = 16;

    explicit StockAnimation(Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    bool isActive() const { return active_; }
    void setActive(bool active);
    int stopFrame() const { return stopFrame_; }
    void setStopFrame(int frame);
    int currentFrame() const { return frame_; }
    bool isRunning() const { return timer_.isActive(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void advance();
    void updateTimer();
    void paintFolder(QPainter& p, const QRectF& r) const;
    void paintSheet(QPainter& p, const QPointF& centre, qreal size) const;

    Kind kind_;
    bool active_ = false;
    int stopFrame_ = kFrames - 1;
    int frame_ = 0;
    QTimer timer_;
};

} // namespace vellix
