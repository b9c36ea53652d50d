// SPDX-License-Identifier: GPL-3.0-or-later
#include "speech/espeak_engine.h"

#include <espeak-ng/speak_lib.h>

#include <mutex>

namespace vellix::speech {

namespace {

// The library's one synthesiser, made on first use.
std::mutex& libraryLock()
{
    static std::mutex lock;
    return lock;
}

int librarySampleRate()
{
    static const int rate = [] {
        // Audio of a tenth of a second per callback: soon enough for the first sound, few
        // enough callbacks not to cost anything.
        const int r = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 100, nullptr, espeakINITIALIZE_DONT_EXIT);
        return r > 0 ? r : 0;
    }();
    return rate;
}

// What the callback works with during one call; only one call runs at a time.
struct Call {
    const SpeechSink* sink = nullptr;
    const std::vector<int>* indexOfCodePoint = nullptr; // nullptr: report no words
    bool stopped = false;
};
Call* current = nullptr;

int indexOf(const std::vector<int>& map, int codePoint)
{
    if (codePoint < 0)
        return 0;
    return map[std::min<std::size_t>(static_cast<std::size_t>(codePoint), map.size() - 1)];
}

int synthCallback(short* wav, int count, espeak_EVENT* events)
{
    Call* call = current;
    if (!call || call->stopped)
        return 1;
    std::vector<WordEvent> words;
    if (call->indexOfCodePoint) {
        for (espeak_EVENT* e = events; e && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
            if (e->type != espeakEVENT_WORD)
                continue;
            const int first = e->text_position - 1; // the library counts from 1
            // Now and then the library reports a word outside the text it was given (at the
            // end of a call, or after a voice change); it names nothing to mark.
            if (first < 0 || first >= static_cast<int>(call->indexOfCodePoint->size()) - 1)
                continue;
            const int start = indexOf(*call->indexOfCodePoint, first);
            const int end = indexOf(*call->indexOfCodePoint, first + std::max(0, e->length));
            words.push_back({start, std::max(0, end - start), e->sample});
        }
    }
    if (count <= 0 && words.empty())
        return 0;
    if (!(*call->sink)(wav, std::max(0, wav ? count : 0), words)) {
        call->stopped = true;
        return 1;
    }
    return 0;
}

} // namespace

EspeakEngine::EspeakEngine() = default;

int EspeakEngine::sampleRate() const
{
    std::lock_guard lock(libraryLock());
    return librarySampleRate();
}

// The voice and rate are kept under the library's lock: the reading's own thread applies them
// while the window's thread may be choosing them for the next reading or an audio file.
bool EspeakEngine::setVoice(const QString& language, const QString& variant)
{
    std::lock_guard lock(libraryLock());
    language_ = language;
    variant_ = variant;
    return librarySampleRate() > 0 && applySettings();
}

void EspeakEngine::setRate(int wordsPerMinute)
{
    std::lock_guard lock(libraryLock());
    rate_ = std::clamp(wordsPerMinute, int(espeakRATE_MINIMUM), int(espeakRATE_MAXIMUM));
}

bool EspeakEngine::applySettings()
{
    const QByteArray name = (variant_.isEmpty() ? language_ : language_ + QLatin1Char('+') + variant_).toUtf8();
    if (espeak_SetVoiceByName(name.constData()) != EE_OK
        && (variant_.isEmpty() || espeak_SetVoiceByName(language_.toUtf8().constData()) != EE_OK))
        return false;
    espeak_SetParameter(espeakRATE, rate_, 0);
    return true;
}

bool EspeakEngine::synthesize(const QString& text, const SpeechSink& sink)
{
    std::lock_guard lock(libraryLock());
    if (librarySampleRate() <= 0 || !applySettings())
        return false;
    // The library's positions count code points; map each to its QString index.
    std::vector<int> indexOfCodePoint;
    indexOfCodePoint.reserve(static_cast<std::size_t>(text.size()) + 1);
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate())
            continue;
        indexOfCodePoint.push_back(i);
    }
    indexOfCodePoint.push_back(static_cast<int>(text.size()));
    const QByteArray utf8 = text.toUtf8();
    Call call{&sink, &indexOfCodePoint, false};
    current = &call;
    espeak_SetSynthCallback(&synthCallback);
    const espeak_ERROR result = espeak_Synth(utf8.constData(), static_cast<size_t>(utf8.size()) + 1, 0, POS_CHARACTER,
                                             0, espeakCHARS_UTF8, nullptr, nullptr);
    current = nullptr;
    return result == EE_OK && !call.stopped;
}

bool EspeakEngine::spell(const QString& word, const SpeechSink& sink)
{
    std::lock_guard lock(libraryLock());
    if (librarySampleRate() <= 0 || !applySettings())
        return false;
    Call call{&sink, nullptr, false};
    current = &call;
    espeak_SetSynthCallback(&synthCallback);
    bool ok = true;
    for (const uint codePoint : word.toUcs4()) {
        if (call.stopped || espeak_Char(static_cast<wchar_t>(codePoint)) != EE_OK) {
            ok = false;
            break;
        }
    }
    current = nullptr;
    return ok && !call.stopped;
}

QStringList EspeakEngine::variants()
{
    std::lock_guard lock(libraryLock());
    QStringList names;
    if (librarySampleRate() <= 0)
        return names;
    espeak_VOICE spec{};
    spec.languages = "variant";
    const espeak_VOICE** voices = espeak_ListVoices(&spec);
    for (int i = 0; voices && voices[i]; ++i) {
        QString id = QString::fromUtf8(voices[i]->identifier);
        id = id.mid(id.lastIndexOf(QLatin1Char('/')) + 1);
        if (!id.isEmpty() && !names.contains(id))
            names.append(id);
    }
    names.sort(Qt::CaseInsensitive);
    return names;
}

} // namespace vellix::speech
