// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SpeechEngine: what the program asks of a synthesiser. The real one is espeak-ng; tests and
// benchmarks may give their own.

#include <QString>
#include <QtGlobal>
#include <functional>
#include <vector>

namespace vellix::speech {

// A word the synthesiser is about to speak: where it stands in the text it was given (QString
// indexes) and at which sample of that call's audio it begins.
struct WordEvent {
    int position = 0;
    int length = 0;
    qint64 sample = 0;
};

// Receives the audio of a call as it is made, block by block, with the word events whose
// sound begins in or before that block. Returning false stops the synthesis.
using SpeechSink = std::function<bool(const qint16* samples, int count, const std::vector<WordEvent>& words)>;

class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;
    // Samples per second of the audio (mono, 16 bit); 0 when there is no synthesiser.
    virtual int sampleRate() const = 0;
    // The voice for the next calls: language ("de", "en", ...) and variant (empty: the
    // language's own voice). False when the synthesiser has no such voice.
    virtual bool setVoice(const QString& language, const QString& variant) = 0;
    // Words per minute.
    virtual void setRate(int wordsPerMinute) = 0;
    // Speaks text into the sink. False when it was stopped or failed.
    virtual bool synthesize(const QString& text, const SpeechSink& sink) = 0;
    // Spells word letter by letter (each letter's name) into the sink; it reports no words.
    virtual bool spell(const QString& word, const SpeechSink& sink) = 0;
};

} // namespace vellix::speech
