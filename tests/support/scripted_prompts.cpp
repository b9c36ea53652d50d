// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/scripted_prompts.h"

#include "platform/file_dialog.h"

#include <gtest/gtest.h>

namespace vellix::test {

// For its whole lifetime this object is the one setPrompts holds. The destructor clears it with
// nullptr whichever instance is registered.
ScriptedPrompts::ScriptedPrompts() { setPrompts(this); }
ScriptedPrompts::~ScriptedPrompts() { setPrompts(nullptr); }

int ScriptedPrompts::count(ShownPrompt::Kind kind) const
{
    // The bool comparison adds 0 or 1 for each recorded prompt.
    int n = 0;
    for (const auto& p : shown)
        n += p.kind == kind;
    return n;
}

QString ScriptedPrompts::lastText(ShownPrompt::Kind kind) const
{
    // The search runs from the newest entry, so the latest prompt of that kind wins. An empty
    // string means none was shown.
    for (auto it = shown.crbegin(); it != shown.crend(); ++it)
        if (it->kind == kind)
            return it->text;
    return {};
}

void ScriptedPrompts::message(QWidget*, const QString& text, const QString& caption)
{
    shown.append({ShownPrompt::Message, text, caption});
}

void ScriptedPrompts::information(QWidget*, const QString& text, const QString& caption)
{
    shown.append({ShownPrompt::Information, text, caption});
}

bool ScriptedPrompts::messageWithAction(QWidget*, const QString& text, const QString& caption, const QString& action)
{
    // This is recorded as a Message, so count(Message) includes these. The action's name goes to
    // offeredActions.
    shown.append({ShownPrompt::Message, text, caption});
    offeredActions.append(action);
    // With no scripted answer the offered action is declined, without failing the test.
    if (actionAnswers.empty())
        return false;
    const bool take = actionAnswers.front();
    actionAnswers.pop_front();
    return take;
}

bool ScriptedPrompts::question(QWidget*, const QString& text, const QString& caption)
{
    shown.append({ShownPrompt::Question, text, caption});
    // Answers are taken from the scripted queue first, then from defaultQuestionAnswer. Only when
    // both are absent does the test fail, with false returned.
    if (!questionAnswers.empty()) {
        const bool answer = questionAnswers.front();
        questionAnswers.pop_front();
        return answer;
    }
    if (defaultQuestionAnswer)
        return *defaultQuestionAnswer;
    ADD_FAILURE() << "unscripted question: " << text.toStdString();
    return false;
}

void ScriptedPrompts::error(QWidget*, const QString& text)
{
    shown.append({ShownPrompt::Error, text, {}});
}

void ScriptedPrompts::pickTypes(const FileDialogRequest& request)
{
    // Each entry is a list of file-type indices passed to typeChanged in order, as if the user
    // switched filters before answering. One entry is used for each dialog, even when typeChanged
    // is empty.
    if (typePicks.empty())
        return;
    const QList<int> picks = typePicks.front();
    typePicks.pop_front();
    for (int index : picks) {
        if (request.typeChanged)
            request.typeChanged(index);
    }
}

FileDialogResult ScriptedPrompts::openFile(QWidget* parent, const FileDialogRequest& request)
{
    shown.append({ShownPrompt::OpenFile, request.title, {}});
    fileRequests.append(request);
    // Real dialogs use no typePicks or fileAnswers, but the request is still recorded in shown and
    // fileRequests.
    if (realFileDialogs)
        return runFileDialog(parent, request, FileDialogMode::Open);
    pickTypes(request);
    if (fileAnswers.empty()) {
        ADD_FAILURE() << "unscripted open dialog";
        return {};
    }
    FileDialogResult r = fileAnswers.front();
    fileAnswers.pop_front();
    return r;
}

FileDialogResult ScriptedPrompts::saveFile(QWidget* parent, const FileDialogRequest& request)
{
    shown.append({ShownPrompt::SaveFile, request.title, {}});
    fileRequests.append(request);
    if (realFileDialogs)
        return runFileDialog(parent, request, FileDialogMode::Save);
    pickTypes(request);
    if (fileAnswers.empty()) {
        ADD_FAILURE() << "unscripted save dialog";
        return {};
    }
    FileDialogResult r = fileAnswers.front();
    fileAnswers.pop_front();
    return r;
}

bool ScriptedPrompts::chooseFont(QWidget*, QFont& font)
{
    shown.append({ShownPrompt::Font, {}, {}});
    // Each answer is optional: an empty one acts as cancel, leaving font unchanged and returning
    // false. Having no answer at all fails the test.
    if (fontAnswers.empty()) {
        ADD_FAILURE() << "unscripted font dialog";
        return false;
    }
    auto answer = fontAnswers.front();
    fontAnswers.pop_front();
    if (answer)
        font = *answer;
    return answer.has_value();
}

bool ScriptedPrompts::chooseColor(QWidget*, QColor& color)
{
    shown.append({ShownPrompt::Color, {}, {}});
    if (colorAnswers.empty()) {
        ADD_FAILURE() << "unscripted colour dialog";
        return false;
    }
    auto answer = colorAnswers.front();
    colorAnswers.pop_front();
    if (answer)
        color = *answer;
    return answer.has_value();
}

bool ScriptedPrompts::chooseTextFont(QWidget*, TextFontRequest& request)
{
    shown.append({ShownPrompt::TextFont, {}, {}});
    // The copy is taken before an answer is written back, so textFontRequests holds what the
    // caller passed in.
    textFontRequests.append(request);
    if (textFontAnswers.empty()) {
        ADD_FAILURE() << "unscripted font dialog of the text window";
        return false;
    }
    auto answer = textFontAnswers.front();
    textFontAnswers.pop_front();
    if (answer) {
        request.font = answer->first;
        request.color = answer->second;
    }
    return answer.has_value();
}

bool ScriptedPrompts::printDialog(QWidget*, QPrinter&)
{
    shown.append({ShownPrompt::Print, {}, {}});
    // printDialog and printSetup draw on the same printAnswers queue, so answers must be scripted
    // in the order the two are called.
    if (printAnswers.empty()) {
        ADD_FAILURE() << "unscripted print dialog";
        return false;
    }
    const bool answer = printAnswers.front();
    printAnswers.pop_front();
    return answer;
}

bool ScriptedPrompts::printSetup(QWidget*, QPrinter&)
{
    shown.append({ShownPrompt::PrintSetup, {}, {}});
    if (printAnswers.empty()) {
        ADD_FAILURE() << "unscripted printer set-up";
        return false;
    }
    const bool answer = printAnswers.front();
    printAnswers.pop_front();
    return answer;
}

} // namespace vellix::test
