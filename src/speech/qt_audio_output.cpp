// SPDX-License-Identifier: GPL-3.0-or-later
#include "speech/qt_audio_output.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

namespace vellix::speech {

// The sink and its device are created only by open(), so a new output plays nothing until then.
QtAudioOutput::QtAudioOutput() = default;

QtAudioOutput::~QtAudioOutput()
{
    close();
}

// Any earlier stream is closed first, so a second open() never leaves two sinks running. If there
// is no default device, error is cleared and stays empty. If the format is refused or the sink
// fails to start, error holds the device's description.
bool QtAudioOutput::open(int sampleRate, QString& error)
{
    close();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        error.clear();
        return false;
    }
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) {
        error = device.description();
        return false;
    }
    sink_ = std::make_unique<QAudioSink>(device, format);
    // Half a second in the device: enough against a busy moment, little delay on pause.
    sink_->setBufferSize(sampleRate); // bytes: 16-bit mono, so half a second
    device_ = sink_->start();
    // A sink that started but reports an error is dropped at once, so write() and the other calls
    // see no sink.
    if (!device_ || sink_->error() != QAudio::NoError) {
        error = device.description();
        sink_.reset();
        device_ = nullptr;
        return false;
    }
    sampleRate_ = sampleRate;
    return true;
}

// Takes only as many samples as the device buffer has room for, and counts in samples rather than
// bytes. The caller keeps the rest and offers it again later. For example, with 3000 bytes free
// and 5000 samples offered, 1500 samples are written.
qint64 QtAudioOutput::write(const qint16* samples, qint64 count)
{
    if (!sink_ || !device_)
        return 0;
    const qint64 room = sink_->bytesFree() / 2;
    const qint64 n = std::min(room, count);
    if (n <= 0)
        return 0;
    const qint64 written = device_->write(reinterpret_cast<const char*>(samples), n * 2);
    return written > 0 ? written / 2 : 0;
}

qint64 QtAudioOutput::playedSamples() const
{
    if (!sink_)
        return 0;
    // Converts the microseconds played to samples by multiplying before dividing, in 64 bits. For
    // example, 2,000,000 µs at 22050 Hz gives 44100 samples.
    return sink_->processedUSecs() * sampleRate_ / 1000000;
}

bool QtAudioOutput::drained() const
{
    // The device counts as drained only when it is idle and its whole buffer is free, so nothing
    // is left queued in it.
    return sink_ && sink_->state() == QAudio::IdleState && sink_->bytesFree() >= sink_->bufferSize();
}

void QtAudioOutput::pause()
{
    if (sink_)
        sink_->suspend();
}

void QtAudioOutput::resume()
{
    if (sink_)
        sink_->resume();
}

void QtAudioOutput::close()
{
    if (sink_)
        sink_->stop();
    // device_ belongs to the sink, so it is cleared together with the sink.
    sink_.reset();
    device_ = nullptr;
}

} // namespace vellix::speech
