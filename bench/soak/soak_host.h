// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window as the link sees it during the soak, with a real text window, and the
// prompts with scripted answers: every message box, question, error box and beep is noted,
// questions are answered from the run's plan, and no dialog is ever shown.

#include "link/link_host.h"
#include "platform/prompts.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <deque>
#include <map>

namespace vellix {
class RichEdit;
}

namespace vellix::soak {

class SoakHost : public LinkHost {
public:
    explicit SoakHost(const QString& dataFolder);

    RichEdit* textWindow() override { return edit; }
    void setLinkStatus(const QString& text) override;
    void setLinkStatusDetail(const QString& text) override
    {
        detail = text;
        if (!text.isEmpty())
            details.append(text);
    }
    void setAnimationVisible(LinkAnimation animation, bool visible) override { animations[animation] = visible; }
    void setPenCommandsEnabled(bool enabled) override { commandsEnabled = enabled; }
    void setTextWindowCollapsed(bool on) override { collapsed = on; }
    void automaticSave() override;
    QString mainWord(const QString& key) override;

    bool anyAnimationVisible() const;
    // Forgets what was shown, before the next command.
    void startCommand();

    QWidget window;
    RichEdit* edit;
    QString status;         // panel 0 now
    QStringList statuses;   // every status since the command began
    QString detail;
    QStringList details;    // every cause given since the command began
    std::map<LinkAnimation, bool> animations;
    bool commandsEnabled = true;
    bool collapsed = false;
    int saves = 0;

private:
    QString dataFolder_;
};

struct ShownBox {
    enum Kind { Message, Question, Error };
    Kind kind;
    QString text;
    QString caption;
    bool answer = false;
};

class SoakPrompts : public Prompts {
public:
    SoakPrompts();            // installs itself as the program's prompts
    ~SoakPrompts() override;  // and gives Qt's back

    std::deque<bool> answers; // for the next questions, in order; Cancel when none is left
    QList<ShownBox> shown;
    int beeps = 0;

    void startCommand();
    bool showed(ShownBox::Kind kind, const QString& text) const;

    void message(QWidget*, const QString& text, const QString& caption) override;
    bool question(QWidget*, const QString& text, const QString& caption) override;
    void error(QWidget*, const QString& text) override;
    void beep() override { ++beeps; }
    FileDialogResult openFile(QWidget*, const FileDialogRequest&) override { return {}; }
    FileDialogResult saveFile(QWidget*, const FileDialogRequest&) override { return {}; }
    bool chooseFont(QWidget*, QFont&) override { return false; }
    bool chooseColor(QWidget*, QColor&) override { return false; }
    bool chooseTextFont(QWidget*, TextFontRequest&) override { return false; }
    bool printDialog(QWidget*, QPrinter&) override { return false; }
    bool printSetup(QWidget*, QPrinter&) override { return false; }
};

} // namespace vellix::soak
