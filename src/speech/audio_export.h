// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Saving spoken text as an audio file: WAV (16-bit PCM) or Ogg Vorbis, made piece by piece
// with progress and a way to stop, and written the one way this program writes files: whole
// or not at all.

#include "speech/reading_plan.h"
#include "speech/speech_producer.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace vellix::speech {

enum class AudioFileType { Wav, OggVorbis };

// The type a file name asks for by its ending (".ogg"/".oga": Ogg Vorbis, else WAV).
AudioFileType audioFileTypeOf(const QString& fileName);

struct AudioExportResult {
    enum class Outcome { Written, Cancelled, NoSpeech, NoVoice, EncodeFailed, WriteFailed };
    Outcome outcome = Outcome::Written;
    int error = 0;          // errno of a failed write
    QString detail;         // the encoder's own words, if any
    qint64 samples = 0;
    int sampleRate = 0;
};

// Told after each piece with the characters done and the total; false stops (nothing is written).
using ExportProgress = std::function<bool(int done, int total)>;

// Encodes the spoken text into the bytes of a file of the given type.
AudioExportResult encodeSpeech(SpeechEngine& engine, const SpeechText& text, const VoiceSettings& voice,
                               const DoubtCheck& doubtful, AudioFileType type, const ExportProgress& progress,
                               QByteArray& bytes);

// encodeSpeech, then the bytes to path atomically; the file at path is untouched on any failure.
AudioExportResult saveSpeech(SpeechEngine& engine, const SpeechText& text, const VoiceSettings& voice,
                             const DoubtCheck& doubtful, const QString& path, const ExportProgress& progress);

} // namespace vellix::speech
