// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A synthesiser and an audio output for tests: the synthesiser gives every word a fixed
// number of samples and tells where each word stands; the output takes what it has room for
// and "plays" only when the test says so.
#include "speech/audio_output.h"
#include "speech/speech_engine.h"

#include <QRegularExpression>
#include <QStringList>

#include <functional>

namespace vellix::speech {

class FakeEngine final : public SpeechEngine {
public:
    static constexpr int kSamplesPerWord = 1000;
    static constexpr int kSamplesPerLetter = 300;

    int rate = 10000;
    QStringList voicesMissing;
    QStringList spoken;   // each text handed to synthesize
    QStringList spelled;  // each word handed to spell
    qint64 charactersSynthesized = 0;
    std::function<void()> onSynthesize;  // runs at the start of each call

    int sampleRate() const override { return rate; }
    bool setVoice(const QString& language, const QString&) override { return !voicesMissing.contains(language); }
    void setRate(int) override {}
    bool synthesize(const QString& text, const SpeechSink& sink) override
    {
        if (onSynthesize)
            onSynthesize();
        spoken.append(text);
        charactersSynthesized += text.size();
        static const QRegularExpression word(QStringLiteral("[\\w]+"));
        qint64 sample = 0;
        auto it = word.globalMatch(text);
        while (it.hasNext()) {
            const auto m = it.next();
            const std::vector<WordEvent> events{
                {static_cast<int>(m.capturedStart()), static_cast<int>(m.capturedLength()), sample}};
            const std::vector<qint16> audio(kSamplesPerWord, 100);
            if (!sink(audio.data(), kSamplesPerWord, events))
                return false;
            sample += kSamplesPerWord;
        }
        return true;
    }
    bool spell(const QString& word, const SpeechSink& sink) override
    {
        spelled.append(word);
        const std::vector<qint16> audio(kSamplesPerLetter, 50);
        for (int i = 0; i < word.size(); ++i)
            if (!sink(audio.data(), kSamplesPerLetter, {}))
                return false;
        return true;
    }
};

struct FakeOutputState {
    bool opened = false;
    bool closed = false;
    bool paused = false;
    bool failOpen = false;
    qint64 room = 1 << 30;  // samples it takes in one write
    qint64 written = 0;
    qint64 played = 0;
};

class FakeOutput final : public AudioOutput {
public:
    explicit FakeOutput(FakeOutputState& state) : s_(state) {}
    bool open(int, QString& error) override
    {
        if (s_.failOpen) {
            error = QStringLiteral("no card");
            return false;
        }
        s_.opened = true;
        return true;
    }
    qint64 write(const qint16*, qint64 count) override
    {
        const qint64 n = std::min(count, s_.room);
        s_.written += n;
        return n;
    }
    qint64 playedSamples() const override { return s_.played; }
    void pause() override { s_.paused = true; }
    void resume() override { s_.paused = false; }
    void close() override { s_.closed = true; }

private:
    FakeOutputState& s_;
};

} // namespace vellix::speech
