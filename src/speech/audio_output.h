// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// AudioOutput: where spoken audio goes, mono 16-bit samples. The program plays it through the
// desktop's sound (QtAudioOutput); tests give an output that only counts.

#include <QString>
#include <QtGlobal>

namespace vellix::speech {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Opens the output for the sample rate. False when there is no sound device or it cannot
    // play; error then says what the system reported (may be empty).
    virtual bool open(int sampleRate, QString& error) = 0;
    // Takes as many of the samples as it has room for now; returns how many.
    virtual qint64 write(const qint16* samples, qint64 count) = 0;
    // Samples heard so far.
    virtual qint64 playedSamples() const = 0;
    // True when everything written has been played and the output waits for more. The
    // played count of a sound system may stop a few samples short of what was written (it
    // counts in microseconds), so the end of a reading asks this too.
    virtual bool drained() const { return false; }
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void close() = 0;
};

} // namespace vellix::speech
