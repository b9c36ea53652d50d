#include "status_line.h"

#include "language/component_texts.h"

#include <QLabel>
#include <QMouseEvent>

namespace vellix {

StatusLine::StatusLine(QWidget* parent)
    : QStatusBar(parent)
{
    setObjectName(QStringLiteral("StatusLine"));
    for (int i = 0; i < 2; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("StatusLinePanel%1").arg(i));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setTextFormat(Qt::PlainText);
        markStatusPanel(label, i);
        panels_[i] = label;
    }
    panels_[0]->setFixedWidth(75);
    panels_[0]->setText(QStringLiteral("offline"));
    addWidget(panels_[0]);
    addWidget(panels_[1], 1);
}

QLabel* StatusLine::panel(int index) const
{
    return index >= 0 && index < 2 ? panels_[index] : nullptr;
}

QString StatusLine::panelText(int index) const
{
    const QLabel* label = panel(index);
    return label ? label->text() : QString();
}

void StatusLine::setPanelText(int index, const QString& text)
{
    if (QLabel* label = panel(index))
        label->setText(text);
}

QStringList StatusLine::panelTexts() const
{
    return {panelText(0), panelText(1)};
}

void StatusLine::setPanelTexts(const QStringList& texts)
{
    for (int i = 0; i < std::min<int>(panelCount(), static_cast<int>(texts.size())); ++i)
        setPanelText(i, texts.at(i));
}

void StatusLine::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        emit doubleClicked();
        event->accept();
        return;
    }
    QStatusBar::mouseDoubleClickEvent(event);
}

} // namespace vellix
