// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small panel whose caption is drawn in a colour on the window background; clicking it
// (or Space/Enter when it has the focus) asks for a new colour.

#include "settings/pc_settings.h"

#include <QLabel>

namespace vellix {

class ColourPanel : public QLabel {
    Q_OBJECT
public:
    explicit ColourPanel(const QString& caption, QWidget* parent = nullptr);

    // The colour as the settings file holds it. A stored value with bits above the 24
    // colour bits is kept as it is; the caption shows its low 24 bits.
    ColorRef colorRef() const { return color_; }
    void setColorRef(ColorRef color);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ColorRef color_ = 0;
    bool pressed_ = false;
};

} // namespace vellix
