// SPDX-License-Identifier: GPL-3.0-or-later
// Reading aloud, measured with the real synthesiser (espeak-ng) and an output that takes the
// audio at the pace a sound card would:
//  - FirstSample: from the command to the first sample handed to the output, for a text of
//    1,000,000 characters read from its start (the text is synthesised a piece ahead, never
//    all of it first);
//  - SaveTenThousandWords: 10,000 words into a WAV file in memory, as a multiple of real
//    time (audio seconds made per second);
//  - Speaking: processor time of the program beside the synthesis itself while it speaks for
//    a few seconds, as a share of one core.
// Peak resident memory is reported beside each.
#include "speech/audio_export.h"
#include "speech/espeak_engine.h"
#include "speech/read_aloud_controller.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <sys/resource.h>
#include <time.h>

namespace vellix::speech {
namespace {

double peakResidentMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// The synthesiser, with the processor time of its own calls counted.
class TimedEngine final : public SpeechEngine {
public:
    EspeakEngine real;
    std::atomic<double> cpu{0};
    int sampleRate() const override { return real.sampleRate(); }
    bool setVoice(const QString& l, const QString& v) override { return real.setVoice(l, v); }
    void setRate(int r) override { real.setRate(r); }
    bool synthesize(const QString& text, const SpeechSink& sink) override
    {
        const double start = threadCpuSeconds();
        const bool ok = real.synthesize(text, sink);
        cpu = cpu + (threadCpuSeconds() - start);
        return ok;
    }
    bool spell(const QString& word, const SpeechSink& sink) override { return real.spell(word, sink); }
};

// Plays in real time: what has been written is heard at the sample rate since the start.
class PacedOutput final : public AudioOutput {
public:
    qint64 written = 0;
    bool open(int rate, QString&) override
    {
        rate_ = rate;
        clock_.start();
        return true;
    }
    qint64 write(const qint16*, qint64 count) override
    {
        // A sound card's buffer of half a second.
        const qint64 room = std::max<qint64>(0, playedSamples() + rate_ / 2 - written);
        const qint64 n = std::min(room, count);
        written += n;
        return n;
    }
    qint64 playedSamples() const override { return std::min(written, clock_.elapsed() * rate_ / 1000); }
    void pause() override {}
    void resume() override {}
    void close() override {}

private:
    int rate_ = 0;
    QElapsedTimer clock_;
};

QString sentences(int words)
{
    static const QStringList pool = {QStringLiteral("Der"), QStringLiteral("Lesestift"), QStringLiteral("liest"),
                                     QStringLiteral("eine"), QStringLiteral("Zeile"), QStringLiteral("aus"),
                                     QStringLiteral("dem"), QStringLiteral("Buch"), QStringLiteral("über"),
                                     QStringLiteral("große"), QStringLiteral("Städte")};
    QString text;
    for (int i = 0; i < words; ++i) {
        text += pool.at(i % pool.size());
        text += (i % 12 == 11) ? QStringLiteral(".\n") : QStringLiteral(" ");
    }
    return text;
}

void FirstSample(benchmark::State& state)
{
    QTextDocument doc;
    QString text = sentences(180000);
    text.truncate(1000000);
    doc.setPlainText(text);
    // The text window has laid its document out long before the command; so does this one.
    doc.documentLayout();
    TimedEngine engine;
    engine.sampleRate();  // the synthesiser's one-time start is not the command's
    PacedOutput* output = nullptr;
    ReadAloudController controller(engine, [&] {
        auto o = std::make_unique<PacedOutput>();
        output = o.get();
        return o;
    });
    controller.setVoice({QStringLiteral("de"), {}, 175});
    for (auto _ : state) {
        controller.start(&doc, 0, doc.characterCount());
        // Polled every millisecond (the program's timer steps every 30): a busy loop would
        // take the processor from the synthesiser's thread on a loaded machine.
        controller.pump();
        while (output->written == 0) {
            QThread::msleep(1);
            controller.pump();
        }
        state.PauseTiming();
        controller.stop();
        state.ResumeTiming();
    }
    state.counters["characters"] = doc.characterCount() - 1;
    state.counters["peak_MB"] = peakResidentMb();
}
BENCHMARK(FirstSample)->Unit(benchmark::kMillisecond)->UseRealTime();

void SaveTenThousandWords(benchmark::State& state)
{
    EspeakEngine engine;
    const SpeechText text = SpeechText::fromString(sentences(10000));
    double audioSeconds = 0, wallSeconds = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QByteArray wav;
        const auto r = encodeSpeech(engine, text, {QStringLiteral("de"), {}, 175}, nullptr, AudioFileType::Wav, nullptr, wav);
        wallSeconds += clock.nsecsElapsed() / 1e9;
        audioSeconds += double(r.samples) / r.sampleRate;
        benchmark::DoNotOptimize(wav.data());
    }
    state.counters["audio_s"] = audioSeconds / state.iterations();
    state.counters["x_real_time"] = audioSeconds / wallSeconds;
    state.counters["peak_MB"] = peakResidentMb();
}
BENCHMARK(SaveTenThousandWords)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void Speaking(benchmark::State& state)
{
    QTextDocument doc;
    doc.setPlainText(sentences(5000));
    TimedEngine engine;
    engine.sampleRate();
    ReadAloudController controller(engine, [] { return std::make_unique<PacedOutput>(); });
    controller.setVoice({QStringLiteral("de"), {}, 175});
    double besideSynthesis = 0, wall = 0;
    for (auto _ : state) {
        const double cpu0 = processCpuSeconds();
        const double synth0 = engine.cpu;
        QElapsedTimer clock;
        clock.start();
        controller.start(&doc, 0, doc.characterCount());
        QEventLoop loop;
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        controller.stop();
        wall += clock.nsecsElapsed() / 1e9;
        besideSynthesis += (processCpuSeconds() - cpu0) - (engine.cpu - synth0);
    }
    state.counters["cpu_beside_synthesis_pct"] = 100.0 * besideSynthesis / wall;
    state.counters["synthesis_pct"] = 100.0 * engine.cpu / wall;
    state.counters["peak_MB"] = peakResidentMb();
}
BENCHMARK(Speaking)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace
} // namespace vellix::speech
