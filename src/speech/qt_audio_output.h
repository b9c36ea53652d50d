// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// QtAudioOutput: audio through the desktop's default sound output (Qt Multimedia on
// PipeWire or PulseAudio), fed by push: the controller writes what the device's buffer takes.

#include "speech/audio_output.h"

#include <memory>

class QAudioSink;
class QIODevice;

namespace vellix::speech {

class QtAudioOutput final : public AudioOutput {
public:
    QtAudioOutput();
    ~QtAudioOutput() override;

    bool open(int sampleRate, QString& error) override;
    qint64 write(const qint16* samples, qint64 count) override;
    qint64 playedSamples() const override;
    bool drained() const override;
    void pause() override;
    void resume() override;
    void close() override;

private:
    std::unique_ptr<QAudioSink> sink_;
    QIODevice* device_ = nullptr;
    int sampleRate_ = 0;
};

} // namespace vellix::speech
