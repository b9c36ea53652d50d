// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// StatusLine: the main window's status bar with two panels. Panel 0 (75 px) belongs to the
// pen link and shows its state words; panel 1 shows the long hint of what the pointer is on.
// The panels are plain labels, so a screen reader reads their current text.
//
// Panel 0 tells assistive technology of its changes itself: every state word at once, but
// the character count that grows block by block during a fetch at most once a second (and
// its last value when the count stops), so that a screen reader keeps up with the link.
// On screen the count is refreshed at most every kCountRepaintInterval ms, so that painting it
// does not hold up the link; the panel's text always is the newest count.

#include <QElapsedTimer>
#include <QStatusBar>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

class QLabel;

namespace vellix {

class PacedRepaint;

class StatusLine : public QStatusBar {
    Q_OBJECT
    // For the translation tables: the single-line text and the panel texts in order.
    Q_PROPERTY(QString simpleText READ simpleText WRITE setSimpleText)
    Q_PROPERTY(QStringList panels READ panelTexts WRITE setPanelTexts)
public:
    // Least time between two announcements of a character count.
    static constexpr int kCountInterval = 1000;
    // Least time between two repaints of a character count.
    static constexpr int kCountRepaintInterval = 50;

    explicit StatusLine(QWidget* parent = nullptr);

    int panelCount() const { return 2; }
    QString panelText(int index) const;
    // Invokable so that a language switch sets a panel the way the link does.
    Q_INVOKABLE void setPanelText(int index, const QString& text);
    QStringList panelTexts() const;
    void setPanelTexts(const QStringList& texts);  // extra entries are ignored
    QLabel* panel(int index) const;

    // What assistive technology was last told of panel 0 (its accessible name).
    QString announcedLinkStatus() const;
    // The clock the pacing reads, in milliseconds; tests give their own.
    void setClock(std::function<qint64()> now) { now_ = std::move(now); }
    // True while a count waits for its turn; announcePending() gives it at once.
    bool hasPendingAnnouncement() const { return pendingTimer_.isActive(); }
    void announcePending();

    // Shown only in single-line mode, which this program never switches on; kept so that a
    // language switch can set it like any other text.
    QString simpleText() const { return simpleText_; }
    void setSimpleText(const QString& text) { simpleText_ = text; }

signals:
    void doubleClicked();
    // Panel 0 got a new text, from the link or from a language switch.
    void linkStatusChanged(const QString& text);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fitLinkPanel();
    void announceLinkStatus(const QString& text);

    QLabel* panels_[2] = {};
    QString simpleText_;
    std::function<qint64()> now_;
    qint64 lastCountAt_ = 0;
    bool countAnnounced_ = false;
    QTimer pendingTimer_;
    PacedRepaint* countRepaint_ = nullptr;
};

} // namespace vellix
