// SPDX-License-Identifier: GPL-3.0-or-later
#include "soak_host.h"

#include "editor/rich_edit.h"

#include <QDir>
#include <QVBoxLayout>

namespace vellix::soak {

SoakHost::SoakHost(const QString& dataFolder)
    : edit(new RichEdit(&window))
    , dataFolder_(dataFolder)
{
    edit->setObjectName(QStringLiteral("RichEdit1"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(edit);
    window.resize(574, 460);
}

// Keeps the current text for panel 0 and also appends it to the command's history, so a status
// that was shown and then replaced can still be checked afterwards.
void SoakHost::setLinkStatus(const QString& text)
{
    status = text;
    statuses.append(text);
}

// Each call overwrites LastTXT.rtf in the data folder and counts one save, so the count tells how
// often a command saved.
void SoakHost::automaticSave()
{
    edit->saveToFile(QDir(dataFolder_).filePath(QStringLiteral("LastTXT.rtf")));
    ++saves;
}

// Only the erase key has a text of its own; any other key comes back unchanged.
QString SoakHost::mainWord(const QString& key)
{
    if (key == QLatin1String("@delTavik"))
        return QStringLiteral("Lesestift-Speicher löschen (EEPROM)");
    return key;
}

// An animation never set counts as hidden, so an empty map gives false.
bool SoakHost::anyAnimationVisible() const
{
    for (const auto& [animation, visible] : animations)
        if (visible)
            return true;
    return false;
}

// The current status text is kept; only the history, cause and save count restart.
void SoakHost::startCommand()
{
    statuses.clear();
    detail.clear();
    details.clear();
    saves = 0;
}

SoakPrompts::SoakPrompts()
{
    setPrompts(this);
}

SoakPrompts::~SoakPrompts()
{
    setPrompts(nullptr);
}

void SoakPrompts::startCommand()
{
    answers.clear();
    shown.clear();
    beeps = 0;
}

bool SoakPrompts::showed(ShownBox::Kind kind, const QString& text) const
{
    for (const ShownBox& box : shown)
        if (box.kind == kind && box.text == text)
            return true;
    return false;
}

void SoakPrompts::message(QWidget*, const QString& text, const QString& caption)
{
    shown.append({ShownBox::Message, text, caption, false});
}

// Each question uses up one planned answer, so the plan must list answers in the order the
// questions come, and the answer given is stored with the box.
bool SoakPrompts::question(QWidget*, const QString& text, const QString& caption)
{
    bool answer = false;
    if (!answers.empty()) {
        answer = answers.front();
        answers.pop_front();
    }
    shown.append({ShownBox::Question, text, caption, answer});
    return answer;
}

void SoakPrompts::error(QWidget*, const QString& text)
{
    shown.append({ShownBox::Error, text, QString(), false});
}

} // namespace vellix::soak
