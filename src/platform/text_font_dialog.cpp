// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_font_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace vellix {

namespace {

QIcon swatch(const QColor& color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    QPainter painter(&pixmap);
    painter.setPen(Qt::gray);
    painter.drawRect(0, 0, 15, 15);
    return QIcon(pixmap);
}

// Colours compare by their red, green and blue alone: the text window keeps no transparency.
bool sameColor(const QColor& a, const QColor& b)
{
    return a.rgb() == b.rgb();
}

} // namespace

const QList<QColor>& standardTextColors()
{
    static const QList<QColor> colors = {
        QColor(0x00, 0x00, 0x00), QColor(0x80, 0x00, 0x00), QColor(0x00, 0x80, 0x00),
        QColor(0x80, 0x80, 0x00), QColor(0x00, 0x00, 0x80), QColor(0x80, 0x00, 0x80),
        QColor(0x00, 0x80, 0x80), QColor(0x80, 0x80, 0x80), QColor(0xC0, 0xC0, 0xC0),
        QColor(0xFF, 0x00, 0x00), QColor(0x00, 0xFF, 0x00), QColor(0xFF, 0xFF, 0x00),
        QColor(0x00, 0x00, 0xFF), QColor(0xFF, 0x00, 0xFF), QColor(0x00, 0xFF, 0xFF),
        QColor(0xFF, 0xFF, 0xFF),
    };
    return colors;
}

TextFontDialog::TextFontDialog(const TextFontRequest& request, QWidget* parent)
    : QDialog(parent), texts_(request)
{
    setObjectName(QStringLiteral("FontDialog1"));
    fonts_ = new QFontDialog(this);
    fonts_->setObjectName(QStringLiteral("FontPart"));
    // Held as a part of this window, with this window's OK and Cancel.
    fonts_->setWindowFlags(Qt::Widget);
    fonts_->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    fonts_->setCurrentFont(request.font);
    setWindowTitle(fonts_->windowTitle());

    auto* label = new QLabel(request.colorCaption, this);
    label->setObjectName(QStringLiteral("ColorLabel"));
    colors_ = new QComboBox(this);
    colors_->setObjectName(QStringLiteral("ColorList"));
    // A combo box is named by its label, not by the entry it shows.
    label->setBuddy(colors_);
    for (qsizetype i = 0; i < standardTextColors().size(); ++i) {
        const QColor& color = standardTextColors().at(i);
        colors_->addItem(swatch(color), request.colorNames.value(i, color.name().toUpper()), color);
    }
    standardCount_ = colors_->count();
    other_ = new QPushButton(request.otherColor, this);
    other_->setObjectName(QStringLiteral("OtherColor"));
    connect(other_, &QPushButton::clicked, this, &TextFontDialog::chooseOtherColor);

    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(label);
    colorRow->addWidget(colors_, 1);
    colorRow->addWidget(other_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Enter confirms from any control, also from the colour button.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    other_->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fonts_);
    layout->addLayout(colorRow);
    layout->addWidget(buttons);

    setColor(request.color.isValid() ? request.color : QColor(Qt::black));
    // The tab order runs through the font part, then the colour row, then OK and Cancel.
    QWidget::setTabOrder(colors_, other_);
}

QFont TextFontDialog::selectedFont() const
{
    return fonts_->currentFont();
}

QColor TextFontDialog::selectedColor() const
{
    return colors_->currentData().value<QColor>();
}

void TextFontDialog::setColor(const QColor& color)
{
    for (int i = 0; i < standardCount_; ++i) {
        if (sameColor(colors_->itemData(i).value<QColor>(), color)) {
            colors_->setCurrentIndex(i);
            return;
        }
    }
    // One entry for a colour of the text's own or from the colour dialog.
    const QString name = texts_.customColor.isEmpty()
                             ? color.name().toUpper()
                             : texts_.customColor.arg(color.name().toUpper());
    if (colors_->count() == standardCount_)
        colors_->addItem(QIcon(), QString());
    const int custom = standardCount_;
    colors_->setItemIcon(custom, swatch(color));
    colors_->setItemText(custom, name);
    colors_->setItemData(custom, QColor(color.rgb()));
    colors_->setCurrentIndex(custom);
}

void TextFontDialog::chooseOtherColor()
{
    QColor color = selectedColor();
    if (prompts().chooseColor(this, color))
        setColor(color);
}

} // namespace vellix
