// SPDX-License-Identifier: GPL-3.0-or-later
// The real synthesiser, into memory: a sentence in each of the five languages, laid out as
// the pen puts it into the text window (every word its own colour and size, a tab and a blank
// kept between scans, a line break), is read word by word, each word event pointing at exactly
// that word of the document; and the audio file has a length that fits the words.
#include "speech/audio_export.h"
#include "speech/espeak_engine.h"
#include "speech/reading_language.h"
#include "speech/speech_producer.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QtEndian>
#include <gtest/gtest.h>

namespace vellix::speech {
namespace {

struct Sentence {
    int language;
    QStringList words;
};

const Sentence kSentences[] = {
    {0, {QStringLiteral("Der"), QStringLiteral("Bär"), QStringLiteral("läuft"), QStringLiteral("über"),
         QStringLiteral("die"), QStringLiteral("Straße")}},
    {1, {QStringLiteral("The"), QStringLiteral("quick"), QStringLiteral("brown"), QStringLiteral("fox"),
         QStringLiteral("jumps"), QStringLiteral("away")}},
    {2, {QStringLiteral("Le"), QStringLiteral("garçon"), QStringLiteral("mange"), QStringLiteral("une"),
         QStringLiteral("belle"), QStringLiteral("pomme")}},
    {3, {QStringLiteral("El"), QStringLiteral("niño"), QStringLiteral("come"), QStringLiteral("una"),
         QStringLiteral("manzana"), QStringLiteral("roja")}},
    {4, {QStringLiteral("Il"), QStringLiteral("ragazzo"), QStringLiteral("mangia"), QStringLiteral("una"),
         QStringLiteral("mela"), QStringLiteral("rossa")}},
};

// Words 0-1 apart by a blank, 1-2 by a tab (the scan separator), 2-3 by two blanks (a kept
// last blank and a blank separator), 3-4 by a blank, a paragraph break before the last word,
// which ends with a full stop. Each word in another size and colour.
QString buildDocument(QTextDocument& doc, const QStringList& words)
{
    static const char* const gaps[] = {" ", "\t", "  ", " ", "\n"};
    QTextCursor c(&doc);
    for (int i = 0; i < words.size(); ++i) {
        QTextCharFormat f;
        f.setFontPointSize(8 + 2 * i);
        f.setForeground(QColor::fromHsv(60 * i, 255, 160));
        if (i > 0) {
            if (QString::fromLatin1(gaps[i - 1]) == QLatin1String("\n"))
                c.insertBlock();
            else
                c.insertText(QString::fromLatin1(gaps[i - 1]), f);
        }
        c.insertText(words.at(i), f);
    }
    c.insertText(QStringLiteral("."));
    return doc.toPlainText();
}

class FiveLanguages : public ::testing::TestWithParam<Sentence> {};

TEST_P(FiveLanguages, WordEventsPointAtTheWordsOfTheDocument)
{
    EspeakEngine engine;
    ASSERT_GT(engine.sampleRate(), 0) << "espeak-ng did not start";
    QTextDocument doc;
    buildDocument(doc, GetParam().words);
    // Read from the second word on, as from a caret there: positions stay the document's.
    const int from = static_cast<int>(doc.toPlainText().indexOf(GetParam().words.at(1)));
    auto text = std::make_shared<const SpeechText>(doc, from, doc.characterCount());

    SpeechProducer producer(engine, SpeechProducer::Mode::Inline);
    producer.begin(text, VoiceSettings{voiceLanguage(GetParam().language), QString(), 175});
    producer.submit({SpeechPiece{0, text->size(), false}});
    ASSERT_FALSE(producer.failed());
    QStringList heard;
    qint64 samples = 0, lastWordSample = -1;
    for (const AudioBlock& block : producer.take()) {
        for (const WordMark& w : block.words) {
            QTextCursor at(&doc);
            at.setPosition(w.position);
            at.setPosition(w.position + w.length, QTextCursor::KeepAnchor);
            heard.append(at.selectedText());
            EXPECT_GE(w.sample, lastWordSample);
            lastWordSample = w.sample;
        }
        samples += static_cast<qint64>(block.samples.size());
    }
    EXPECT_EQ(heard, GetParam().words.mid(1));
    EXPECT_LT(lastWordSample, samples);
}

quint32 le32(const QByteArray& b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }
quint16 le16(const QByteArray& b, int at) { return qFromLittleEndian<quint16>(b.constData() + at); }

TEST_P(FiveLanguages, AudioFileLengthFitsTheWords)
{
    EspeakEngine engine;
    QTextDocument doc;
    buildDocument(doc, GetParam().words);
    const SpeechText text(doc, 0, doc.characterCount());
    QByteArray wav;
    const AudioExportResult r = encodeSpeech(engine, text, VoiceSettings{voiceLanguage(GetParam().language), {}, 175},
                                             nullptr, AudioFileType::Wav, nullptr, wav);
    ASSERT_EQ(r.outcome, AudioExportResult::Outcome::Written);
    ASSERT_GE(wav.size(), 44);
    EXPECT_EQ(wav.left(4), QByteArray("RIFF"));
    EXPECT_EQ(wav.mid(8, 8), QByteArray("WAVEfmt "));
    EXPECT_EQ(le16(wav, 20), 1);  // PCM
    EXPECT_EQ(le16(wav, 22), 1);  // mono
    const quint32 rate = le32(wav, 24);
    EXPECT_EQ(rate, quint32(engine.sampleRate()));
    EXPECT_EQ(le16(wav, 34), 16);
    const int data = static_cast<int>(wav.indexOf("data", 36));
    ASSERT_GT(data, 0);
    const double seconds = le32(wav, data + 4) / 2.0 / rate;
    EXPECT_EQ(le32(wav, data + 4), quint32(wav.size() - data - 8));
    // Six words at 175 words a minute take about two seconds; anything from half to three
    // times that is speech, not silence or a runaway.
    EXPECT_GT(seconds, 1.0);
    EXPECT_LT(seconds, 6.0);
}

INSTANTIATE_TEST_SUITE_P(Speech, FiveLanguages, ::testing::ValuesIn(kSentences),
                         [](const auto& info) { return voiceLanguage(info.param.language).toStdString(); });

TEST(Spelling, ADoubtfulWordIsFollowedByItsLetters)
{
    EspeakEngine engine;
    const SpeechText text = SpeechText::fromString(QStringLiteral("Das Hqus steht."));
    QByteArray plain, spelled;
    const VoiceSettings voice{QStringLiteral("de"), {}, 175};
    encodeSpeech(engine, text, voice, nullptr, AudioFileType::Wav, nullptr, plain);
    encodeSpeech(engine, text, voice, [](int position, int) { return position == 4; }, AudioFileType::Wav, nullptr,
                 spelled);
    // Four letter names are spoken in addition: at least a second more.
    EXPECT_GT(spelled.size() - plain.size(), 2 * engine.sampleRate());
}

TEST(AudioFile, OggVorbisIsWrittenAndNothingStaysOnCancel)
{
    EspeakEngine engine;
    const SpeechText text = SpeechText::fromString(QStringLiteral("Ein kurzer Satz. Und noch einer."));
    QByteArray ogg;
    const VoiceSettings voice{QStringLiteral("de"), {}, 175};
    const auto r = encodeSpeech(engine, text, voice, nullptr, AudioFileType::OggVorbis, nullptr, ogg);
    ASSERT_EQ(r.outcome, AudioExportResult::Outcome::Written);
    EXPECT_EQ(ogg.left(4), QByteArray("OggS"));
    EXPECT_TRUE(ogg.contains("vorbis"));

    QByteArray none;
    int calls = 0;
    const auto cancelled = encodeSpeech(engine, text, voice, nullptr, AudioFileType::Wav,
                                        [&](int, int) { return ++calls < 2; }, none);
    EXPECT_EQ(cancelled.outcome, AudioExportResult::Outcome::Cancelled);
    EXPECT_TRUE(none.isEmpty());
}

} // namespace
} // namespace vellix::speech
