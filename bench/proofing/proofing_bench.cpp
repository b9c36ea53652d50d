// SPDX-License-Identifier: GPL-3.0-or-later
// How well proofreading finds and mends the pen's misreadings, and how fast, per language.
//
// For each language the program's help text is damaged as the pen damages text (see
// scan_corpus.h) and walked as the proofreading window walks it. Printed per language:
//   recall        share of damaged words the walk stops at
//   false stops   share of correct words it stops at (spelling: words the dictionary lacks;
//                 quality: correct characters the pen rated low)
//   first right   damaged words whose true form the dictionary has: the first suggestion is
//                 it; beside it the same for the dictionary's own first suggestion (on the
//                 first 30 such words, as Hunspell takes up to a second a word)
//   ign.all       the same for a user who answers Ignore All at the first stop of a correct
//                 word the dictionary lacks (false stops, and WER after)
//   WER           word error rate before, and after taking every first suggestion
//                 (ranked, as the window ranks them, with the counts of the text's words)
//   step          time of one step of the walk as the window meets it (find the next word
//                 and select it) in a text of 1,000,000 characters with 5 % damaged words,
//                 mean and slowest; "sugg." the ranking of that word's suggestions, which
//                 the window has computed on a thread of its own after it showed the word;
//                 "screen" the doubtful words of one screenful (markers); "copy" taking
//                 the characters of that text for counting its words (on the window's
//                 thread, once a change), "count" counting them (on the suggestions' thread);
//                 times are the processor time of the measuring thread
// Usage: proofing_bench [help folder] [seed] [language, e.g. de]
// With VELLIX_BENCH_LIST set, the correct words the walk stops at for their spelling, the
// damaged words it passes by, those whose first suggestion is wrong, and every word left
// wrong after the walk ("after:", with whether it was correct, stopped at or passed by) go
// to standard error.
#include "scan_corpus.h"

#include "proofing/dictionary_catalog.h"
#include "proofing/doubt_finder.h"
#include "proofing/hunspell_checker.h"
#include "proofing/suggestion_ranker.h"
#include "proofing/word_counts.h"

#include <QGuiApplication>
#include <QSet>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>

using namespace vellix;
using namespace vellix::bench;

namespace {

// The processor time of this thread: on a machine shared with other work the wall clock
// measures the others as well.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The damaged text in a document, each run of characters with its quality class.
void fill(QTextDocument& doc, const ScanCorpus& corpus)
{
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    qsizetype i = 0;
    while (i < corpus.text.size()) {
        qsizetype end = i + 1;
        const int q = corpus.quality[static_cast<size_t>(i)];
        while (end < corpus.text.size() && corpus.quality[static_cast<size_t>(end)] == q)
            ++end;
        QTextCharFormat format;
        format.setProperty(QTextFormat::UserProperty + 0x5651, q);
        cursor.insertText(corpus.text.mid(i, end - i), format);
        i = end;
    }
    cursor.endEditBlock();
}

// The corpus word that holds a document position, or -1.
int wordAt(const ScanCorpus& corpus, int position)
{
    auto it = std::upper_bound(corpus.words.begin(), corpus.words.end(), position,
                               [](int p, const CorpusWord& w) { return p < w.position; });
    if (it == corpus.words.begin())
        return -1;
    --it;
    return position < it->position + it->scanned.size() ? static_cast<int>(it - corpus.words.begin()) : -1;
}

struct Language {
    const char* name;
    const char* help;
    const char* dictionary;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString helpFolder = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                        : QStringLiteral(VELLIX_HELP_FOLDER);
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 20u;
    const Language languages[] = {{"de", "Vellx_d.html", "de_DE"}, {"en", "Vellx_e.html", "en_US"},
                                  {"fr", "Vellx_f.html", "fr_FR"}, {"es", "Vellx_s.html", "es_ES"},
                                  {"it", "Vellx_i.html", "it_IT"}};
    const MisreadingModel model;
    const SuggestionRanker ranker(model);
    const int threshold = DoubtFinder::kDefaultThreshold;

    std::printf("%-4s %7s %7s %7s %9s %9s %9s %9s %9s %8s %8s %8s %9s %9s %9s %9s %9s %9s %9s %9s\n", "lang", "words",
                "damaged", "recall", "false", "(spell)", "false", "first", "(hunsp.)", "WER", "WER", "WER",
                "step ms", "step ms", "sugg. ms", "sugg. ms", "screen", "peak", "copy ms", "count ms");
    std::printf("%-4s %7s %7s %7s %9s %9s %9s %9s %9s %8s %8s %8s %9s %9s %9s %9s %9s %9s %9s %9s\n", "", "", "", "",
                "stops", "", "ign.all", "right", "first", "before", "after", "ign.all", "mean", "max",
                "mean", "max", "ms", "RSS MB", "", "");
    const QString only = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    const bool list = qEnvironmentVariableIsSet("VELLIX_BENCH_LIST");
    for (const Language& language : languages) {
        if (!only.isEmpty() && only != QLatin1String(language.name))
            continue;
        const QString clean = helpText(helpFolder + u'/' + QLatin1String(language.help));
        const QString base = DictionaryCatalog::baseOf(QLatin1String(language.dictionary));
        if (clean.isEmpty() || base.isEmpty()) {
            std::printf("%-4s no help text or dictionary\n", language.name);
            continue;
        }
        const HunspellChecker checker(base);
        DoubtFinder finder;
        finder.setSpellChecker(&checker);
        finder.setThreshold(threshold);
        finder.setMisreadingModel(&model);

        // Quality: the help text twice over, each time damaged anew.
        const ScanCorpus corpus = makeCorpus(clean, static_cast<int>(clean.size() * 2), DamageRates{},
                                             model, seed);
        QTextDocument doc;
        fill(doc, corpus);
        // The words of the text at hand, as the window counts them for its suggestions.
        const WordCounts counts = WordCounts::of(doc);
        std::vector<char> stopped(corpus.words.size(), 0);
        std::vector<char> spellingStop(corpus.words.size(), 0);
        // What a user does with a correct word the dictionary lacks (a name, a command):
        // Ignore All at its first stop, so that its later occurrences no longer stop.
        QSet<QString> userIgnored;
        std::vector<char> ignoredStop(corpus.words.size(), 0);
        std::vector<QString> corrected(corpus.words.size());
        for (size_t i = 0; i < corpus.words.size(); ++i)
            corrected[i] = corpus.words[i].scanned;
        int firstRight = 0, firstAsked = 0, hunspellRight = 0, hunspellAsked = 0;
        constexpr int kHunspellSample = 30;
        for (auto w = finder.next(doc, 0); w; w = finder.next(doc, w->position + w->length)) {
            const int index = wordAt(corpus, w->position);
            if (index < 0)
                continue;
            const CorpusWord& word = corpus.words[static_cast<size_t>(index)];
            stopped[static_cast<size_t>(index)] = 1;
            spellingStop[static_cast<size_t>(index)] |= w->misspelled && !w->lowQuality;
            if (!word.damaged() && w->misspelled) {
                ignoredStop[static_cast<size_t>(index)] = userIgnored.contains(word.truth) ? 2 : 1;
                userIgnored.insert(word.truth);
            }
            if (w->position != word.position || w->length != word.scanned.size())
                continue;  // a piece of a word the misreading split: left as it is
            const auto ranked = ranker.rank({word.position, word.scanned, word.quality}, checker, threshold, 1, &counts);
            if (!ranked.empty())
                corrected[static_cast<size_t>(index)] = ranked.front().word;
            if (word.damaged() && checker.isCorrect(word.truth)) {
                ++firstAsked;
                firstRight += !ranked.empty() && ranked.front().word == word.truth;
                if (list && (ranked.empty() || ranked.front().word != word.truth)) {
                    QString classes;
                    for (int q : word.quality)
                        classes += q < 0 ? QChar(u'-') : QChar(u'0' + q);
                    std::fprintf(stderr, "first: %s as %s %s gave %s\n", qPrintable(word.truth),
                                 qPrintable(word.scanned), qPrintable(classes),
                                 ranked.empty() ? "nothing" : qPrintable(ranked.front().word));
                }
                // The dictionary's own suggestions are slow: a sample of them.
                if (hunspellAsked < kHunspellSample) {
                    ++hunspellAsked;
                    const QStringList own = checker.isCorrect(word.scanned) ? QStringList{word.scanned}
                                                                            : checker.suggestions(word.scanned);
                    hunspellRight += !own.isEmpty() && own.front() == word.truth;
                }
            }
        }
        int damaged = 0, found = 0, correct = 0, falseStops = 0, spellingFalse = 0, errorsAfter = 0;
        int falseStopsIgnoring = 0, errorsAfterIgnoring = 0;
        for (size_t i = 0; i < corpus.words.size(); ++i) {
            const CorpusWord& word = corpus.words[i];
            if (word.damaged()) {
                ++damaged;
                found += stopped[i];
                if (list && !stopped[i]) {
                    QString classes;
                    for (int q : word.quality)
                        classes += q < 0 ? QChar(u'-') : QChar(u'0' + q);
                    std::fprintf(stderr, "missed: %s as %s %s\n", qPrintable(word.truth), qPrintable(word.scanned),
                                 qPrintable(classes));
                }
            } else {
                ++correct;
                falseStops += stopped[i];
                spellingFalse += stopped[i] && spellingStop[i];
                if (list && stopped[i] && spellingStop[i])
                    std::fprintf(stderr, "%s\n", qPrintable(word.truth));
            }
            errorsAfter += corrected[i] != word.truth;
            if (list && corrected[i] != word.truth) {
                QString classes;
                for (int q : word.quality)
                    classes += q < 0 ? QChar(u'-') : QChar(u'0' + q);
                std::fprintf(stderr, "after: %s %s as %s %s left %s\n",
                             word.damaged() ? (stopped[i] ? "damaged" : "passed") : "correct",
                             qPrintable(word.truth), qPrintable(word.scanned), qPrintable(classes),
                             qPrintable(corrected[i]));
            }
            // Ignoring: the user leaves correct words the dictionary lacks as they are.
            falseStopsIgnoring += !word.damaged() && stopped[i] && ignoredStop[i] != 2;
            errorsAfterIgnoring += (ignoredStop[i] ? word.scanned : corrected[i]) != word.truth;
        }
        const int total = static_cast<int>(corpus.words.size());

        // Speed: a million characters, 5 % of the words damaged.
        DamageRates speedRates;
        speedRates.damagedWords = 0.05;
        const ScanCorpus big = makeCorpus(clean, 1'000'000, speedRates, model, seed + 1);
        QTextDocument bigDoc;
        fill(bigDoc, big);
        double sum = 0, slowest = 0, suggestSum = 0, suggestSlowest = 0;
        int steps = 0;
        int at = 0;
        constexpr int kTimedSteps = 100;
        for (; steps < kTimedSteps; ++steps) {
            const double start = cpuMs();
            const auto w = finder.next(bigDoc, at);
            if (!w)
                break;
            const auto inText = DoubtFinder::wordAt(bigDoc, w->position);
            const double ms = cpuMs() - start;
            sum += ms;
            slowest = std::max(slowest, ms);
            // The suggestions follow on a thread of their own; timed apart.
            const double suggestStart = cpuMs();
            if (inText)
                (void)ranker.rank(*inText, checker, threshold);
            const double suggestMs = cpuMs() - suggestStart;
            suggestSum += suggestMs;
            suggestSlowest = std::max(suggestSlowest, suggestMs);
            at = w->position + w->length;
        }
        // The words of the whole text counted, as the window does for its suggestions
        // whenever the text has changed: the characters taken on the window's thread, the
        // counting on the suggestions' own.
        const double copyStart = cpuMs();
        const QString characters = bigDoc.toRawText();
        const double copyMs = cpuMs() - copyStart;
        const double countStart = cpuMs();
        const WordCounts bigCounts(characters);
        const double countMs = cpuMs() - countStart;
        (void)bigCounts;
        // One screenful (about 60 lines of 70 characters) from the middle of the text.
        const double screenStart = cpuMs();
        const auto onScreen = finder.inRange(bigDoc, 500'000, 504'200);
        const double screenMs = cpuMs() - screenStart;
        (void)onScreen;

        std::printf("%-4s %7d %7d %7.4f %9.4f %9.3f %9.3f %9.3f %9.3f %8.3f %8.3f %8.3f %9.2f %9.2f %9.2f %9.2f %9.2f %9.1f %9.2f %9.1f\n",
                    language.name, total, damaged, damaged ? double(found) / damaged : 0.0,
                    correct ? double(falseStops) / correct : 0.0,
                    correct ? double(spellingFalse) / correct : 0.0,
                    correct ? double(falseStopsIgnoring) / correct : 0.0,
                    firstAsked ? double(firstRight) / firstAsked : 0.0,
                    hunspellAsked ? double(hunspellRight) / hunspellAsked : 0.0, double(damaged) / total,
                    double(errorsAfter) / total, double(errorsAfterIgnoring) / total, steps ? sum / steps : 0.0, slowest,
                    steps ? suggestSum / steps : 0.0, suggestSlowest, screenMs,
                    peakRssMb(), copyMs, countMs);
        std::fflush(stdout);
    }
    return 0;
}
