// SPDX-License-Identifier: GPL-3.0-or-later
#include "speech/speech_producer.h"

namespace vellix::speech {

// Only thread mode has a worker. In inline mode, submit() does all the synthesis.
SpeechProducer::SpeechProducer(SpeechEngine& engine, Mode mode) : engine_(engine), mode_(mode)
{
    if (mode_ == Mode::Thread)
        worker_ = std::thread([this] { run(); });
}

SpeechProducer::~SpeechProducer()
{
    {
        // Setting quit_ and changing the generation under the lock makes a running make() stop at
        // its next block, so join() does not wait for a whole text.
        std::lock_guard guard(lock_);
        quit_ = true;
        ++generation_;
        jobs_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

void SpeechProducer::begin(std::shared_ptr<const SpeechText> text, const VoiceSettings& voice)
{
    std::lock_guard guard(lock_);
    // The new generation makes any job still running for the previous reading drop its blocks.
    // produced_ is reset so that sample counts start at 0.
    ++generation_;
    jobs_.clear();
    ready_.clear();
    failed_ = false;
    produced_ = 0;
    text_ = std::move(text);
    voice_ = voice;
}

void SpeechProducer::submit(std::vector<SpeechPiece> pieces)
{
    Job job;
    {
        std::lock_guard guard(lock_);
        // The job captures the generation, text and voice at the moment of submission.
        job = Job{generation_, text_, voice_, std::move(pieces)};
        if (mode_ == Mode::Thread) {
            jobs_.push_back(std::move(job));
            wake_.notify_one();
            return;
        }
        // In inline mode working_ is set during make(), so busy() is true for that time.
        working_ = true;
    }
    make(job);
    std::lock_guard guard(lock_);
    working_ = false;
}

std::vector<AudioBlock> SpeechProducer::take()
{
    std::lock_guard guard(lock_);
    return std::exchange(ready_, {});
}

bool SpeechProducer::busy() const
{
    std::lock_guard guard(lock_);
    return working_ || !jobs_.empty();
}

bool SpeechProducer::failed() const
{
    std::lock_guard guard(lock_);
    return failed_;
}

void SpeechProducer::cancel()
{
    std::lock_guard guard(lock_);
    // Unlike begin(), this leaves produced_ and failed_ as they are.
    ++generation_;
    jobs_.clear();
    ready_.clear();
}

bool SpeechProducer::stillWanted(unsigned generation) const
{
    std::lock_guard guard(lock_);
    return generation == generation_ && !quit_;
}

void SpeechProducer::run()
{
    std::unique_lock guard(lock_);
    for (;;) {
        // The predicate guards against spurious wakeups. quit_ is tested first, so jobs still
        // queued at destruction are abandoned.
        wake_.wait(guard, [this] { return quit_ || !jobs_.empty(); });
        if (quit_)
            return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        working_ = true;
        // The lock is released during synthesis, so take(), cancel() and busy() are not held up by
        // it.
        guard.unlock();
        make(job);
        guard.lock();
        working_ = false;
    }
}

void SpeechProducer::make(const Job& job)
{
    if (!job.text || !stillWanted(job.generation))
        return;
    // The engine is shared, so the rate and voice are set again for every job.
    engine_.setRate(job.voice.rate);
    if (!engine_.setVoice(job.voice.language, job.voice.variant)) {
        std::lock_guard guard(lock_);
        // A refusal is recorded only if the job still belongs to the current reading.
        if (job.generation == generation_)
            failed_ = true;
        return;
    }
    const SpeechText& text = *job.text;
    for (const SpeechPiece& piece : job.pieces) {
        qint64 pieceStart = 0;
        {
            std::lock_guard guard(lock_);
            if (job.generation != generation_ || quit_)
                return;
            // Word samples are relative to the start of each call. Adding the count produced so
            // far puts them on the reading's time line. For example, a word at sample 300 of a
            // piece starting at 44100 is marked at 44400.
            pieceStart = produced_;
        }
        bool spelledWordMarked = false;
        // Each block of audio goes to the time line at once, with the words it starts.
        const SpeechSink sink = [&](const qint16* samples, int count, const std::vector<WordEvent>& words) {
            AudioBlock block;
            // Spelling reports no words, so the whole word is marked once, at the first block of
            // the piece.
            if (piece.spell && !spelledWordMarked) {
                const int position = text.documentPosition(piece.begin);
                block.words.push_back({pieceStart, position, text.documentPosition(piece.end) - position});
                spelledWordMarked = true;
            }
            for (const WordEvent& w : words) {
                const int first = piece.begin + w.position;
                // Each word is at least one character long and is cut at the end of the piece. For
                // example, a piece starting at 100 with a word at 5 of length 3 covers text
                // indexes 105 to 108.
                const int last = std::min(piece.end, first + std::max(1, w.length));
                const int position = text.documentPosition(first);
                block.words.push_back({pieceStart + w.sample, position, text.documentPosition(last) - position});
            }
            if (samples && count > 0)
                block.samples.assign(samples, samples + count);
            std::lock_guard guard(lock_);
            // Returning false makes the engine stop, and the block of a stale reading is dropped.
            if (job.generation != generation_ || quit_)
                return false;
            produced_ += static_cast<qint64>(block.samples.size());
            ready_.push_back(std::move(block));
            return true;
        };
        const QString part = text.text().mid(piece.begin, piece.end - piece.begin);
        if (piece.spell)
            engine_.spell(part, sink);
        else
            engine_.synthesize(part, sink);
    }
}

} // namespace vellix::speech
