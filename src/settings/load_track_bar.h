// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The background-load track bar: a tick per step, with the range that suits most machines
// marked along the track.

#include <QSlider>

namespace vellix {

class LoadTrackBar : public QSlider {
    Q_OBJECT
public:
    explicit LoadTrackBar(QWidget* parent = nullptr);

    void setMarkedRange(int from, int to);
    int markedFrom() const { return markFrom_; }
    int markedTo() const { return markTo_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int markFrom_ = 0;
    int markTo_ = 0;
};

} // namespace vellix
