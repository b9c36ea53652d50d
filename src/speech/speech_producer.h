// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SpeechProducer: turns planned pieces of a text into audio blocks with the words placed on
// one time line, away from the window's thread.
//
// The controller hands it one piece of text at a time and only as much as keeps a few
// seconds of sound ahead of what is heard, so a long text costs no more than the part that is
// being read. Inline mode synthesises in the caller's thread at once: tests and audio files.

#include "speech/reading_plan.h"
#include "speech/speech_engine.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vellix::speech {

// A word on the time line of a reading: its sound starts at sample; position and length are
// document positions.
struct WordMark {
    qint64 sample = 0;
    int position = 0;
    int length = 0;
};

struct AudioBlock {
    std::vector<qint16> samples;
    std::vector<WordMark> words;
};

struct VoiceSettings {
    QString language = QStringLiteral("en");
    QString variant;
    int rate = 175;
};

class SpeechProducer {
public:
    enum class Mode { Thread, Inline };

    SpeechProducer(SpeechEngine& engine, Mode mode);
    ~SpeechProducer();
    SpeechProducer(const SpeechProducer&) = delete;
    SpeechProducer& operator=(const SpeechProducer&) = delete;

    // Starts a new reading of text: drops all work of the previous one; samples count from 0.
    void begin(std::shared_ptr<const SpeechText> text, const VoiceSettings& voice);
    // Queues the pieces of the next part of the text.
    void submit(std::vector<SpeechPiece> pieces);
    // The blocks made since the last call, in order.
    std::vector<AudioBlock> take();
    // True while submitted pieces are not yet all made.
    bool busy() const;
    // True when the synthesiser refused (no such voice, no synthesiser).
    bool failed() const;
    // Drops all queued and running work.
    void cancel();

private:
    struct Job {
        unsigned generation = 0;
        std::shared_ptr<const SpeechText> text;
        VoiceSettings voice;
        std::vector<SpeechPiece> pieces;
    };
    void run();
    void make(const Job& job);
    bool stillWanted(unsigned generation) const;

    SpeechEngine& engine_;
    Mode mode_;
    mutable std::mutex lock_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::vector<AudioBlock> ready_;
    unsigned generation_ = 0;
    bool working_ = false;
    bool failed_ = false;
    bool quit_ = false;
    qint64 produced_ = 0;          // samples of the current reading so far
    std::shared_ptr<const SpeechText> text_;
    VoiceSettings voice_;
    std::thread worker_;
};

} // namespace vellix::speech
