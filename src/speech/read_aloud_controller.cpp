// SPDX-License-Identifier: GPL-3.0-or-later
#include "speech/read_aloud_controller.h"

#include <QTextDocument>

namespace vellix::speech {

namespace {
// The first piece is short, so that the first sound comes at once; the later ones are long
// enough for the synthesiser to phrase whole sentences.
constexpr int kFirstPieceMin = 1, kFirstPieceMax = 160;
constexpr int kPieceMin = 120, kPieceMax = 600;
} // namespace

// The timer is only connected here. It runs from start() until the reading pauses or ends.
ReadAloudController::ReadAloudController(SpeechEngine& engine, OutputFactory outputs, SpeechProducer::Mode mode,
                                         QObject* parent)
    : QObject(parent), engine_(engine), outputs_(std::move(outputs)), producer_(engine, mode)
{
    timer_.setInterval(kStepInterval);
    connect(&timer_, &QTimer::timeout, this, &ReadAloudController::pump);
}

ReadAloudController::~ReadAloudController()
{
    // Queued and running synthesis is dropped before the output is closed.
    producer_.cancel();
    if (output_)
        output_->close();
}

bool ReadAloudController::start(QTextDocument* document, int from, int to)
{
    // Restarting ends the running reading through finish(), so ended(Stopped) is emitted for it
    // before the new one begins.
    if (state_ != State::Idle)
        stop();
    failure_ = Failure::None;
    failureDetail_.clear();
    // The synthesiser is checked first, then the voice, then the device, and the first one that
    // fails sets failure_. In every one of these cases no output, text or connection is kept.
    sampleRate_ = engine_.sampleRate();
    if (sampleRate_ <= 0) {
        failure_ = Failure::NoSpeech;
        return false;
    }
    if (!engine_.setVoice(voice_.language, voice_.variant)) {
        failure_ = Failure::NoVoice;
        failureDetail_ = voice_.language;
        return false;
    }
    // A fresh output is made for each reading. A missing factory counts as no audio device, with
    // an empty detail.
    output_ = outputs_ ? outputs_() : nullptr;
    QString error;
    if (!output_ || !output_->open(sampleRate_, error)) {
        failure_ = Failure::NoAudioDevice;
        failureDetail_ = error;
        output_.reset();
        return false;
    }
    // The text is shared with the producer, so its worker keeps a copy alive even after finish()
    // resets text_.
    text_ = std::make_shared<const SpeechText>(*document, from, to);
    document_ = document;
    // A document tells of changes to its text only once it has a layout; a text window's
    // has one anyway, a bare document gets it here.
    document->documentLayout();
    // The connection is kept so that finish() can undo it. Without that, edits after the end would
    // still reach documentChanged.
    documentConnection_ = connect(document, &QTextDocument::contentsChange, this, &ReadAloudController::documentChanged);
    producer_.begin(text_, voice_);
    nextIndex_ = 0;
    pending_.clear();
    pendingOffset_ = 0;
    marks_.clear();
    made_ = written_ = 0;
    word_ = {};
    setState(State::Speaking);
    // The first piece is queued before the first pump(). In inline mode, submit() synthesises at
    // once, so that pump() already finds audio.
    planNext();
    timer_.start();
    pump();
    return true;
}

void ReadAloudController::pauseOrResume()
{
    if (state_ == State::Speaking) {
        // Pausing only suspends the device and stops the timer. The queued samples and marks stay,
        // so resuming goes on from the same sample.
        output_->pause();
        timer_.stop();
        setState(State::Paused);
    } else if (state_ == State::Paused) {
        output_->resume();
        setState(State::Speaking);
        timer_.start();
        pump();
    }
}

void ReadAloudController::stop()
{
    if (state_ != State::Idle)
        finish(End::Stopped);
}

void ReadAloudController::documentChanged(int, int removed, int added)
{
    // A change signal that neither removes nor adds characters is ignored.
    if (state_ != State::Idle && (removed > 0 || added > 0))
        finish(End::Edited);
}

void ReadAloudController::planNext()
{
    if (!text_ || nextIndex_ >= text_->size())
        return;
    const bool first = nextIndex_ == 0;
    // Only the piece at index 0 uses the short bounds, so that the first sound starts quickly.
    const int end = text_->chunkEnd(nextIndex_, first ? kFirstPieceMin : kPieceMin, first ? kFirstPieceMax : kPieceMax);
    producer_.submit(planPieces(*text_, nextIndex_, end, doubtful_));
    nextIndex_ = end;
}

void ReadAloudController::pump()
{
    if (state_ != State::Speaking || !output_)
        return;
    // A producer failure is reported as a missing voice for the current language, and the reading
    // ends.
    if (producer_.failed()) {
        failure_ = Failure::NoVoice;
        failureDetail_ = voice_.language;
        finish(End::Failed);
        return;
    }
    // Checked before taking, so that a block made in between is not left behind.
    const bool allMade = nextIndex_ >= text_->size() && !producer_.busy();
    for (AudioBlock& block : producer_.take()) {
        pending_.insert(pending_.end(), block.samples.begin(), block.samples.end());
        made_ += static_cast<qint64>(block.samples.size());
        for (const WordMark& w : block.words)
            marks_.push_back(w);
    }
    if (pendingOffset_ < pending_.size()) {
        const qint64 taken = output_->write(pending_.data() + pendingOffset_,
                                            static_cast<qint64>(pending_.size() - pendingOffset_));
        // A negative result from the output counts as nothing written.
        pendingOffset_ += static_cast<std::size_t>(std::max<qint64>(0, taken));
        written_ += std::max<qint64>(0, taken);
        if (pendingOffset_ == pending_.size()) {
            pending_.clear();
            pendingOffset_ = 0;
        } else if (pendingOffset_ > pending_.size() / 2) {
            pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(pendingOffset_));
            pendingOffset_ = 0;
        }
    }
    const qint64 played = output_->playedSamples();
    bool moved = false;
    WordMark current = word_;
    // Marks arrive in sample order, so every mark already played is consumed, and only the last
    // one becomes the current word. Words passed within a single step are never shown.
    while (!marks_.empty() && marks_.front().sample <= played) {
        current = marks_.front();
        marks_.pop_front();
        moved = true;
    }
    if (moved)
        setWord(current.position, current.length);

    // At most one part is planned while the producer is idle, and only while fewer than
    // kSecondsAhead seconds are made beyond what has been heard. At 22050 Hz the threshold is
    // 88200 samples.
    if (!producer_.busy() && made_ - played < qint64(kSecondsAhead) * sampleRate_)
        planNext();

    // The reading ends only when nothing more can be made, nothing is pending, and the output has
    // played all it was given or has drained.
    if (allMade && pending_.empty() && (played >= written_ || output_->drained()))
        finish(End::Finished);
}

void ReadAloudController::finish(End how)
{
    // Timer, producer and output are stopped before the signals are emitted. The state becomes
    // Idle before ended is emitted, so a handler may start a new reading at once.
    timer_.stop();
    producer_.cancel();
    if (output_) {
        output_->close();
        output_.reset();
    }
    if (documentConnection_)
        disconnect(documentConnection_);
    document_ = nullptr;
    text_.reset();
    pending_.clear();
    pendingOffset_ = 0;
    marks_.clear();
    setWord(0, 0);
    setState(State::Idle);
    emit ended(how);
}

void ReadAloudController::setState(State state)
{
    // The signal is emitted only on a real change of state.
    if (state_ == state)
        return;
    state_ = state;
    emit stateChanged(state);
}

void ReadAloudController::setWord(int position, int length)
{
    // A repeated word emits nothing, so setWord(0, 0) signals only when a word was actually shown.
    if (word_.position == position && word_.length == length)
        return;
    word_.position = position;
    word_.length = length;
    emit wordChanged(position, length);
}

} // namespace vellix::speech
