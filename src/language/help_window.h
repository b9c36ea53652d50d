// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The help window: the help document of the current help file in a QTextBrowser, with its
// contents and a keyword index beside it. It serves the program's help requests (contents,
// keyword search, named topics, context numbers) as the installed help viewer.

#include "help_document.h"

#include "platform/help.h"

#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;

namespace vellix {

class HelpWindow : public QWidget, public HelpViewer {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);
    ~HelpWindow() override;

    // Makes this window the program's help viewer (and stops being it when destroyed).
    void install();

    void showContents(const QString& helpFile) override;
    void showKeywordSearch(const QString& helpFile, const QString& keyword) override;
    void showTopic(const QString& helpFile, const QString& topic) override;
    void showContext(const QString& helpFile, int context) override;

    // What the window shows: the help file, the topic (empty for the start of the
    // document) and whether the index page is in front.
    QString currentFile() const { return file_; }
    QString currentTopic() const { return topic_; }
    bool indexShown() const;
    QStringList indexEntries() const;   // keywords listed in the index now

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool load(const QString& helpFile);
    void goToTopic(const QString& name);
    void goToStart();
    // Scrolls the pinned topic's heading to the top of the page again.
    void keepTopicInView();
    void fillContents();
    void fillIndex(const QString& prefix);
    void retranslate();
    void present();
    void placeBeside(const QWidget& asking);
    // Widens the lists' side so that every title and keyword shows whole.
    void fitListsToEntries();

    QString file_;
    QString topic_;
    // The topic whose heading stays at the top while the page is laid out anew (the window
    // opening, the lists beside it taking their width, the user resizing the window), until
    // the user scrolls or clicks in the page.
    QString pinnedTopic_;
    std::optional<HelpDocument> document_;
    QTabWidget* tabs_ = nullptr;
    QListWidget* contents_ = nullptr;
    QLabel* keywordLabel_ = nullptr;
    QLineEdit* keyword_ = nullptr;
    QListWidget* index_ = nullptr;
    QTextBrowser* browser_ = nullptr;
};

} // namespace vellix
