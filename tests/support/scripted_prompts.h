// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Prompts for tests: answers come from a script, everything shown is recorded. A prompt
// without a scripted answer fails the test instead of blocking.

#include "platform/prompts.h"

#include <QList>
#include <QString>
#include <deque>
#include <optional>

namespace vellix::test {

struct ShownPrompt {
    enum Kind { Message, Question, Error, OpenFile, SaveFile, Font, Color, Print, PrintSetup };
    Kind kind;
    QString text;     // message text, or the dialog's title
    QString caption;
};

class ScriptedPrompts : public Prompts {
public:
    ScriptedPrompts();            // installs itself
    ~ScriptedPrompts() override;  // restores Qt's prompts

    // Scripted answers, taken in order.
    std::deque<bool> questionAnswers;
    std::deque<FileDialogResult> fileAnswers;
    std::deque<std::optional<QFont>> fontAnswers;
    std::deque<std::optional<QColor>> colorAnswers;
    std::deque<bool> printAnswers;
    // Whether the user takes the command a message offers; "no" when the script is empty.
    std::deque<bool> actionAnswers;
    QStringList offeredActions;  // the command each such message offered
    // Answer for questions when the script is empty; unset = fail the test.
    std::optional<bool> defaultQuestionAnswer;

    QList<ShownPrompt> shown;
    QList<FileDialogRequest> fileRequests;
    int beeps = 0;

    int count(ShownPrompt::Kind kind) const;
    QString lastText(ShownPrompt::Kind kind) const;

    void message(QWidget*, const QString& text, const QString& caption) override;
    bool question(QWidget*, const QString& text, const QString& caption) override;
    bool messageWithAction(QWidget*, const QString& text, const QString& caption, const QString& action) override;
    void error(QWidget*, const QString& text) override;
    void beep() override { ++beeps; }
    FileDialogResult openFile(QWidget*, const FileDialogRequest& request) override;
    FileDialogResult saveFile(QWidget*, const FileDialogRequest& request) override;
    bool chooseFont(QWidget*, QFont& font) override;
    bool chooseColor(QWidget*, QColor& color) override;
    bool printDialog(QWidget*, QPrinter& printer) override;
    bool printSetup(QWidget*, QPrinter& printer) override;
};

} // namespace vellix::test
