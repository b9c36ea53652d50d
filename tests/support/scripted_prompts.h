// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Prompts for tests: answers come from a script, everything shown is recorded. A prompt
// without a scripted answer fails the test instead of blocking.

#include "platform/prompts.h"

#include <QList>
#include <QString>
#include <deque>
#include <optional>
#include <utility>

namespace vellix::test {

struct ShownPrompt {
    enum Kind { Message, Information, Question, Error, OpenFile, SaveFile, Font, Color, TextFont, Print, PrintSetup };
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
    std::deque<std::optional<std::pair<QFont, QColor>>> textFontAnswers;
    std::deque<bool> printAnswers;
    // Whether the user takes the command a message offers; "no" when the script is empty.
    std::deque<bool> actionAnswers;
    QStringList offeredActions;  // the command each such message offered
    // Answer for questions when the script is empty; unset = fail the test.
    std::optional<bool> defaultQuestionAnswer;
    // File types the user picks in the next file dialogs before it answers (1-based entries,
    // one list per dialog); each pick is told to the program as the dialog tells it.
    std::deque<QList<int>> typePicks;
    // Run Qt's real file dialog instead of the script (a test drives it with key presses).
    bool realFileDialogs = false;

    QList<ShownPrompt> shown;
    QList<FileDialogRequest> fileRequests;
    QList<TextFontRequest> textFontRequests;
    int beeps = 0;

    int count(ShownPrompt::Kind kind) const;
    QString lastText(ShownPrompt::Kind kind) const;

    void message(QWidget*, const QString& text, const QString& caption) override;
    void information(QWidget*, const QString& text, const QString& caption) override;
    bool question(QWidget*, const QString& text, const QString& caption) override;
    bool messageWithAction(QWidget*, const QString& text, const QString& caption, const QString& action) override;
    void error(QWidget*, const QString& text) override;
    void beep() override { ++beeps; }
    FileDialogResult openFile(QWidget*, const FileDialogRequest& request) override;
    FileDialogResult saveFile(QWidget*, const FileDialogRequest& request) override;
    bool chooseFont(QWidget*, QFont& font) override;
    bool chooseColor(QWidget*, QColor& color) override;
    bool chooseTextFont(QWidget*, TextFontRequest& request) override;
    bool printDialog(QWidget*, QPrinter& printer) override;
    bool printSetup(QWidget*, QPrinter& printer) override;

private:
    void pickTypes(const FileDialogRequest& request);
};

} // namespace vellix::test
