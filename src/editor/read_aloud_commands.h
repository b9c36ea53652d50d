// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's reading-aloud commands: Read Aloud (again: pause, resume), Stop Reading,
// Save as Audio. They read the selection, or from the caret to the end (Save as Audio: the
// selection or the whole text), in the text's language with the voice and rate of the PC
// settings, mark the word being heard and show in the status line that reading goes on.
//
// What it cannot do (no synthesiser, no voice for the language, no sound device) it says in a
// message, and the program goes on.

#include "settings/pc_settings.h"
#include "speech/read_aloud_controller.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QLabel;

namespace vellix {

class T_Main;
class WordHighlight;

namespace speech { class SpeechEngine; }

struct ReadAloudHooks {
    // The live settings record; unset: the defaults.
    std::function<PcSettings()> settings;
    // The pen's text language (0..4) once the configuration has been read from it, else -1.
    std::function<int()> penTextLanguage;
    // The proofreading dictionary's language (0..4), else -1.
    std::function<int()> dictionaryLanguage;
    // True for a doubtful word at document positions [position, position + length). Unset:
    // a word with a character the pen read with medium or bad quality.
    std::function<bool(int position, int length)> doubtful;
};

class ReadAloudCommands : public QObject {
    Q_OBJECT
public:
    ReadAloudCommands(T_Main* main, speech::SpeechEngine& engine, speech::ReadAloudController::OutputFactory outputs,
                      speech::SpeechProducer::Mode mode = speech::SpeechProducer::Mode::Thread);
    ~ReadAloudCommands() override;

    void setHooks(ReadAloudHooks hooks) { hooks_ = std::move(hooks); }
    // The status line's reading text follows the main window's language switches (call once
    // the window's translation table is installed).
    void followLanguage();

    void VorlesenClick();          // read aloud, pause, resume
    void VorlesenBeendenClick();   // stop
    void AlsAudioSpeichernClick(); // save as audio

    speech::ReadAloudController& controller() { return *controller_; }
    WordHighlight& highlight() { return *highlight_; }
    QLabel* statusLabel() const { return L_Vorlesen; }
    // The voice the next reading takes.
    speech::VoiceSettings voice() const;

private:
    PcSettings settings() const;
    speech::DoubtCheck doubtCheck() const;
    QString word(const char* key) const;
    void showState();
    void tellFailure(speech::ReadAloudController::Failure failure, const QString& detail);

    T_Main* main_;
    speech::SpeechEngine& engine_;
    std::unique_ptr<speech::ReadAloudController> controller_;
    WordHighlight* highlight_ = nullptr;
    QLabel* L_Vorlesen = nullptr;
    ReadAloudHooks hooks_;
};

} // namespace vellix
