// SPDX-License-Identifier: GPL-3.0-or-later
#include "speech/audio_export.h"

#include "platform/atomic_file.h"

#include <sndfile.h>

#include <cstring>

namespace vellix::speech {

namespace {

// libsndfile writes into memory through its virtual I/O: the file is complete before a
// single byte goes to the disk, and then it goes there through the atomic writer.
struct MemoryFile {
    // Holds every byte the encoder has written so far.
    QByteArray bytes;
    // The write cursor. After a seek it may lie past the end of the bytes; the next write grows
    // the array to reach it.
    sf_count_t position = 0;
};

sf_count_t memLength(void* user) { return static_cast<MemoryFile*>(user)->bytes.size(); }

// SEEK_SET counts from 0. A result below zero is clamped to 0, but a result past the end is not.
// For example, SEEK_END with offset -4 on 44 bytes gives 40.
sf_count_t memSeek(sf_count_t offset, int whence, void* user)
{
    auto* f = static_cast<MemoryFile*>(user);
    sf_count_t base = 0;
    if (whence == SEEK_CUR)
        base = f->position;
    else if (whence == SEEK_END)
        base = f->bytes.size();
    f->position = std::max<sf_count_t>(0, base + offset);
    return f->position;
}

sf_count_t memRead(void* ptr, sf_count_t count, void* user)
{
    auto* f = static_cast<MemoryFile*>(user);
    // Reads no further than the bytes hold. At position 50 of 44 bytes, n is 0, and the cursor
    // does not move.
    const sf_count_t n = std::max<sf_count_t>(0, std::min<sf_count_t>(count, f->bytes.size() - f->position));
    if (n > 0)
        std::memcpy(ptr, f->bytes.constData() + f->position, static_cast<size_t>(n));
    f->position += n;
    return n;
}

// Overwrites in place when the encoder seeks back to rewrite earlier bytes, and extends the array
// when the write runs past its end.
sf_count_t memWrite(const void* ptr, sf_count_t count, void* user)
{
    auto* f = static_cast<MemoryFile*>(user);
    const sf_count_t end = f->position + count;
    if (end > f->bytes.size())
        f->bytes.resize(static_cast<qsizetype>(end));
    std::memcpy(f->bytes.data() + f->position, ptr, static_cast<size_t>(count));
    f->position = end;
    return count;
}

sf_count_t memTell(void* user) { return static_cast<MemoryFile*>(user)->position; }

} // namespace

AudioFileType audioFileTypeOf(const QString& fileName)
{
    // The check ignores case, so "Rede.OGA" is Ogg Vorbis; any other ending, ".mp3" included,
    // gives WAV.
    return fileName.endsWith(QLatin1String(".ogg"), Qt::CaseInsensitive)
                   || fileName.endsWith(QLatin1String(".oga"), Qt::CaseInsensitive)
               ? AudioFileType::OggVorbis
               : AudioFileType::Wav;
}

AudioExportResult encodeSpeech(SpeechEngine& engine, const SpeechText& text, const VoiceSettings& voice,
                               const DoubtCheck& doubtful, AudioFileType type, const ExportProgress& progress,
                               QByteArray& bytes)
{
    using Outcome = AudioExportResult::Outcome;
    AudioExportResult result;
    result.sampleRate = engine.sampleRate();
    // A rate of zero or less means the synthesiser could not start, so this is tested before the
    // voice.
    if (result.sampleRate <= 0) {
        result.outcome = Outcome::NoSpeech;
        return result;
    }
    if (!engine.setVoice(voice.language, voice.variant)) {
        result.outcome = Outcome::NoVoice;
        result.detail = voice.language;
        return result;
    }
    // The rate is applied only after the voice has been accepted.
    engine.setRate(voice.rate);

    MemoryFile memory;
    SF_VIRTUAL_IO io{&memLength, &memSeek, &memRead, &memWrite, &memTell};
    SF_INFO info{};
    info.samplerate = result.sampleRate;
    info.channels = 1;
    info.format = type == AudioFileType::OggVorbis ? (SF_FORMAT_OGG | SF_FORMAT_VORBIS) : (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &memory);
    if (!file) {
        result.outcome = Outcome::EncodeFailed;
        // Passing a null handle asks libsndfile for the error of the failed open.
        result.detail = QString::fromUtf8(sf_strerror(nullptr));
        return result;
    }
    if (type == AudioFileType::OggVorbis) {
        double quality = 0.4; // speech needs little; keeps files small
        sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
    }

    // The producer's pieces, made in this thread, straight into the encoder.
    bool encodeFailed = false;
    // Returning false stops the engine. The word events are not needed for a file and are ignored.
    const SpeechSink sink = [&](const qint16* samples, int count, const std::vector<WordEvent>&) {
        if (samples && count > 0) {
            if (sf_write_short(file, samples, count) != count) {
                encodeFailed = true;
                return false;
            }
            result.samples += count;
        }
        return true;
    };
    const int total = text.size();
    int done = 0;
    // Progress is asked once at 0 before any speech, so cancelling there encodes nothing.
    bool cancelled = progress && !progress(0, total);
    while (!cancelled && !encodeFailed && done < total) {
        const int end = text.chunkEnd(done, 200, 800);
        for (const SpeechPiece& piece : planPieces(text, done, end, doubtful)) {
            const QString part = text.text().mid(piece.begin, piece.end - piece.begin);
            const bool ok = piece.spell ? engine.spell(part, sink) : engine.synthesize(part, sink);
            // A false return caused by the sink's own write failure is left to the EncodeFailed
            // path below.
            if (!ok && !encodeFailed) {
                result.outcome = Outcome::NoVoice;
                result.detail = voice.language;
                sf_close(file);
                return result;
            }
        }
        done = end;
        cancelled = progress && !progress(done, total);
    }
    // The encoder's message is read before sf_close, while the handle is still valid.
    if (encodeFailed)
        result.detail = QString::fromUtf8(sf_strerror(file));
    const bool closed = sf_close(file) == 0;
    // Cancelling takes precedence over an encode or close failure.
    if (cancelled) {
        result.outcome = Outcome::Cancelled;
        return result;
    }
    if (encodeFailed || !closed) {
        result.outcome = Outcome::EncodeFailed;
        return result;
    }
    // The caller's bytes are filled only on success; on every other outcome they are left as
    // passed.
    bytes = std::move(memory.bytes);
    return result;
}

AudioExportResult saveSpeech(SpeechEngine& engine, const SpeechText& text, const VoiceSettings& voice,
                             const DoubtCheck& doubtful, const QString& path, const ExportProgress& progress)
{
    QByteArray bytes;
    AudioExportResult result = encodeSpeech(engine, text, voice, doubtful, audioFileTypeOf(path), progress, bytes);
    // Nothing reaches the disk unless encoding succeeded.
    if (result.outcome != AudioExportResult::Outcome::Written)
        return result;
    // A nonzero return is the errno of the failed write.
    if (const int error = writeFileAtomically(path, bytes)) {
        result.outcome = AudioExportResult::Outcome::WriteFailed;
        result.error = error;
    }
    return result;
}

} // namespace vellix::speech
