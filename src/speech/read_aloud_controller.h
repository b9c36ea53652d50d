// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// ReadAloudController: reads a range of the document aloud and says which word is being
// heard.
//
// It takes the text at the start (the document is the user's to edit meanwhile: any change to
// it ends the reading, since the positions no longer hold), keeps the producer a few seconds
// ahead of the sound, feeds the audio output as it takes samples and moves the current word
// when the output has played up to that word's first sample. Nothing of it touches the
// document: the current word is only told (wordChanged), for the window to mark.
//
// A timer drives it while it speaks; pump() is that step, for tests to call themselves.

#include "speech/audio_output.h"
#include "speech/reading_plan.h"
#include "speech/speech_producer.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>

class QTextDocument;

namespace vellix::speech {

class ReadAloudController : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Speaking, Paused };
    enum class Failure { None, NoSpeech, NoVoice, NoAudioDevice };
    enum class End { Finished, Stopped, Edited, Failed };

    using OutputFactory = std::function<std::unique_ptr<AudioOutput>()>;

    ReadAloudController(SpeechEngine& engine, OutputFactory outputs,
                        SpeechProducer::Mode mode = SpeechProducer::Mode::Thread, QObject* parent = nullptr);
    ~ReadAloudController() override;

    void setVoice(const VoiceSettings& voice) { voice_ = voice; }
    // Doubtful words are spelled after they are read; none without a check.
    void setDoubtCheck(DoubtCheck check) { doubtful_ = std::move(check); }

    // Reads document positions [from, to). False when it cannot: failure() says why, and the
    // controller stays idle.
    bool start(QTextDocument* document, int from, int to);
    // Speaking: pauses; paused: goes on where it paused.
    void pauseOrResume();
    void stop();

    State state() const { return state_; }
    Failure failure() const { return failure_; }
    QString failureDetail() const { return failureDetail_; }
    // The word being heard (document positions); length 0 when none.
    int wordPosition() const { return word_.position; }
    int wordLength() const { return word_.length; }
    // Samples written to the output so far in this reading.
    qint64 samplesWritten() const { return written_; }

    // One step: takes new audio, feeds the output, moves the word, plans ahead, ends at the end.
    void pump();

    // Seconds of sound kept made ahead of what is heard.
    static constexpr int kSecondsAhead = 4;
    // Milliseconds between two steps while speaking.
    static constexpr int kStepInterval = 30;

signals:
    void stateChanged(vellix::speech::ReadAloudController::State state);
    void wordChanged(int position, int length);
    void ended(vellix::speech::ReadAloudController::End how);

private:
    void planNext();
    void finish(End how);
    void setState(State state);
    void setWord(int position, int length);
    void documentChanged(int position, int removed, int added);

    SpeechEngine& engine_;
    OutputFactory outputs_;
    SpeechProducer producer_;
    std::unique_ptr<AudioOutput> output_;
    VoiceSettings voice_;
    DoubtCheck doubtful_;
    QPointer<QTextDocument> document_;
    QMetaObject::Connection documentConnection_;
    std::shared_ptr<const SpeechText> text_;
    int nextIndex_ = 0;           // first character not yet handed to the producer
    int sampleRate_ = 0;
    std::vector<qint16> pending_; // made, not yet taken by the output
    std::size_t pendingOffset_ = 0;
    std::deque<WordMark> marks_;
    qint64 made_ = 0;
    qint64 written_ = 0;
    State state_ = State::Idle;
    Failure failure_ = Failure::None;
    QString failureDetail_;
    WordMark word_;
    QTimer timer_;
};

} // namespace vellix::speech
