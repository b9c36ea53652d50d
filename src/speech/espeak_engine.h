// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// EspeakEngine: the synthesiser on the espeak-ng library.
//
// espeak-ng keeps one synthesiser per process, so every engine shares it under one lock and
// sets its own voice and rate before each call. Audio comes from the library's synchronous
// mode: the call returns when the text is spoken into the sink, and the sink sees the audio
// in blocks of a tenth of a second as they are made, so the first sound is there long before
// a long text is done. The library counts word positions in characters (code points), which
// differ from QString indexes for characters outside the basic plane; they are mapped back.

#include "speech/speech_engine.h"

#include <QStringList>

namespace vellix::speech {

class EspeakEngine final : public SpeechEngine {
public:
    EspeakEngine();

    int sampleRate() const override;
    bool setVoice(const QString& language, const QString& variant) override;
    void setRate(int wordsPerMinute) override;
    bool synthesize(const QString& text, const SpeechSink& sink) override;
    bool spell(const QString& word, const SpeechSink& sink) override;

    // The voice variants the library offers ("f2", "klatt", ...), for the settings.
    static QStringList variants();

private:
    bool applySettings();

    QString language_ = QStringLiteral("en");
    QString variant_;
    int rate_ = 175;
};

} // namespace vellix::speech
