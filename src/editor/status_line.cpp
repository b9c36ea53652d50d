// SPDX-License-Identifier: GPL-3.0-or-later
#include "status_line.h"

#include "language/component_texts.h"
#include "platform/paced_repaint.h"

#include <QFontMetrics>
#include <algorithm>
#include <QLabel>
#include <QMouseEvent>

namespace vellix {

namespace {

// The link shows the characters fetched so far as a bare number.
bool isCount(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (!c.isDigit())
            return false;
    return true;
}

} // namespace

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
    panels_[0]->setText(QStringLiteral("offline"));
    fitLinkPanel();
    countRepaint_ = new PacedRepaint(panels_[0], kCountRepaintInterval);
    // Its name is what assistive technology hears; this class decides when it changes.
    setAnnouncesText(panels_[0], true);
    addWidget(panels_[0]);
    addWidget(panels_[1], 1);

    const auto started = std::make_shared<QElapsedTimer>();
    started->start();
    now_ = [started] { return started->elapsed(); };
    pendingTimer_.setSingleShot(true);
    connect(&pendingTimer_, &QTimer::timeout, this, &StatusLine::announcePending);
}

void StatusLine::fitLinkPanel()
{
    // 75 pixels as designed, or wider where the desktop's font needs it for the longest
    // status words, so that none of them is cut.
    QLabel* panel = panels_[0];
    const QFontMetrics metrics(panel->font());
    int widest = 0;
    for (const char* word : {"COM PORT ?", "CONFIGURE >>", "REPEAT >>", "COM     12", "OFFLINE"})
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromLatin1(word)));
    const int frame = 2 * panel->frameWidth() + 2 * panel->margin() + 8;
    // A fixed height as well: a new text then never asks the window to lay itself out again,
    // which the count would do with every block of a fetch. Panel 1 gets the same height, so
    // that both stand alike in the status bar whatever height it is given.
    const int height = std::max({fontMetrics().height(), panel->sizeHint().height(),
                                 panels_[1]->minimumSizeHint().height()});
    panel->setFixedSize(std::max(75, widest + frame), height);
    panels_[1]->setFixedHeight(height);
}

void StatusLine::changeEvent(QEvent* event)
{
    QStatusBar::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitLinkPanel();
}

void StatusLine::showEvent(QShowEvent* event)
{
    // The desktop's font and style are known for certain once the window is shown.
    fitLinkPanel();
    QStatusBar::showEvent(event);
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
    QLabel* label = panel(index);
    if (!label)
        return;
    if (index == 0)
        countRepaint_->beforeChange(isCount(text));
    label->setText(text);
    if (index == 0) {
        announceLinkStatus(text);
        emit linkStatusChanged(text);
    }
}

QString StatusLine::announcedLinkStatus() const
{
    return panels_[0]->accessibleName();
}

void StatusLine::announceLinkStatus(const QString& text)
{
    if (!isCount(text)) {
        pendingTimer_.stop();
        countAnnounced_ = false;
        panels_[0]->setAccessibleName(text);
        return;
    }
    const qint64 now = now_();
    const qint64 since = now - lastCountAt_;
    if (!countAnnounced_ || since >= kCountInterval) {
        pendingTimer_.stop();
        countAnnounced_ = true;
        lastCountAt_ = now;
        panels_[0]->setAccessibleName(text);
    } else if (!pendingTimer_.isActive()) {
        // The newest count goes out when its turn comes; counts in between are skipped.
        pendingTimer_.start(static_cast<int>(kCountInterval - since));
    }
}

void StatusLine::announcePending()
{
    pendingTimer_.stop();
    const QString text = panels_[0]->text();
    if (text == panels_[0]->accessibleName())
        return;
    lastCountAt_ = now_();
    countAnnounced_ = isCount(text);
    panels_[0]->setAccessibleName(text);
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
