// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pen link's frontend on a terminal. The fetched text goes into a plain document; what
// the program would show in its status line or a message box is collected here, so that the
// command can end with the right exit code and one clear message on standard error. On a
// terminal the progress of a fetch (characters so far, blocks repeated) goes to standard
// error too.

#include "link/core/link_frontend.h"
#include "recorded_text.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace vellix {
class FetchArchiver;
}

namespace vellix::cli {

class CliFrontend final : public LinkFrontend {
public:
    explicit CliFrontend(bool progress);

    RecordedText& text() { return text_; }
    void setArchiver(FetchArchiver* archiver) { archiver_ = archiver; }
    // The answer to the link's question whether to erase (only the erase command says yes).
    void setEraseConfirmed(bool yes) { eraseConfirmed_ = yes; }
    // Told of every status word the link shows.
    std::function<void(const QString&)> statusShown;

    // What the run left behind.
    const QString& lastStatus() const { return lastStatus_; }
    const QString& portDetail() const { return portDetail_; }
    const QStringList& messages() const { return messages_; }
    bool connectionFailed() const { return connectionFailed_; }
    bool archiveFailed() const { return archiveFailed_; }
    bool erased() const { return erased_; }
    int repeats() const { return repeats_; }
    int findAttempts() const { return findAttempts_; }
    // Ends the progress line on the terminal with the count of characters the text holds.
    void endProgress();

    // LinkFrontend
    void setLinkStatus(const QString& text) override;
    void setLinkStatusDetail(const QString& detail) override;
    void setAnimationVisible(LinkAnimation, bool) override {}
    void setPenCommandsEnabled(bool) override {}
    void setTextWindowCollapsed(bool) override {}
    void automaticSave() override {}
    QString mainWord(const QString& key) override { return key; }
    FetchedText& fetchedText() override { return text_; }
    void setTextInputEnabled(bool) override {}
    void setTitle(const QString&) override {}
    void showMessage(const QString& text) override { messages_.append(text); }
    bool askQuestion(const QString&) override { return eraseConfirmed_; }
    void showError(const QString& text) override { messages_.append(text); }
    void beep() override {}
    void reportConnectionError() override;
    QString noDataText() override;
    bool archiveFetch(int charsAdded, int baud) override;
    void penErased() override;

private:
    void showProgress(int characters);

    RecordedText text_;
    FetchArchiver* archiver_ = nullptr;
    bool progress_;
    bool progressShown_ = false;
    bool eraseConfirmed_ = false;
    QString lastStatus_;
    QString portDetail_;
    QStringList messages_;
    bool connectionFailed_ = false;
    bool archiveFailed_ = false;
    bool erased_ = false;
    int repeats_ = 0;
    int findAttempts_ = 0;
};

} // namespace vellix::cli
