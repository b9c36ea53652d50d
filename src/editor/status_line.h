#pragma once
// StatusLine: the main window's status bar with two panels. Panel 0 (75 px) belongs to the
// pen link and shows its state words; panel 1 shows the long hint of what the pointer is on.
// The panels are plain labels, so a screen reader reads their current text.

#include <QStatusBar>
#include <QStringList>

class QLabel;

namespace vellix {

class StatusLine : public QStatusBar {
    Q_OBJECT
    // For the translation tables: the single-line text and the panel texts in order.
    Q_PROPERTY(QString simpleText READ simpleText WRITE setSimpleText)
    Q_PROPERTY(QStringList panels READ panelTexts WRITE setPanelTexts)
public:
    explicit StatusLine(QWidget* parent = nullptr);

    int panelCount() const { return 2; }
    QString panelText(int index) const;
    void setPanelText(int index, const QString& text);
    QStringList panelTexts() const;
    void setPanelTexts(const QStringList& texts);  // extra entries are ignored
    QLabel* panel(int index) const;

    // Shown only in single-line mode, which this program never switches on; kept so that a
    // language switch can set it like any other text.
    QString simpleText() const { return simpleText_; }
    void setSimpleText(const QString& text) { simpleText_ = text; }

signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QLabel* panels_[2] = {};
    QString simpleText_;
};

} // namespace vellix
