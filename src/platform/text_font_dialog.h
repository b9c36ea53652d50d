// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The font dialog of the text window. Qt's font dialog has no colour, so this one holds it
// (without its buttons) and adds a colour list of the sixteen standard colours, the text's
// own colour when it is none of them, and a button to the colour dialog for any other.

#include "prompts.h"

#include <QDialog>

class QComboBox;
class QFontDialog;
class QPushButton;

namespace vellix {

class TextFontDialog : public QDialog {
    Q_OBJECT
public:
    TextFontDialog(const TextFontRequest& request, QWidget* parent = nullptr);

    QFont selectedFont() const;
    QColor selectedColor() const;
    // Selects the colour in the list, as an entry of its own when it is no standard colour.
    void setColor(const QColor& color);

    QFontDialog* fontPart() const { return fonts_; }
    QComboBox* colorList() const { return colors_; }
    QPushButton* otherColorButton() const { return other_; }

private:
    void chooseOtherColor();

    TextFontRequest texts_;
    QFontDialog* fonts_;
    QComboBox* colors_;
    QPushButton* other_;
    int standardCount_ = 0;
};

} // namespace vellix
