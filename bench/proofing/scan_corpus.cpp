// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan_corpus.h"

#include "proofing/doubt_finder.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <cmath>

namespace vellix::bench {

// Builds the damaged text the proofing benchmark walks. helpText strips HTML comments from a help
// page and returns its plain text. makeCorpus repeats that text block by block, takes its words
// from DoubtFinder::wordsOf and misreads a share of them through misread. It keeps one quality
// class per character of the text, plus each word's true form, scanned form and position. misread
// draws one change from the model's confusions or a lost or doubled character, each weighted by
// exp(-2 × cost), and edits the word and its quality vector in step.
QString helpText(const QString& htmlPath)
{
    QFile file(htmlPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString html = QString::fromUtf8(file.readAll());
    // Headings and keyword comments are not prose.
    html.remove(QRegularExpression(QStringLiteral("<!--.*?-->"), QRegularExpression::DotMatchesEverythingOption));
    return QTextDocumentFragment::fromHtml(html).toPlainText();
}

namespace {

// One candidate change: `length` characters of the truth from `at` become `seen`, drawn with
// relative probability `weight`.
struct Misreading {
    int at = 0;
    int length = 0;   // characters of the truth replaced
    QString seen;
    double weight = 0;
};

// One misreading of `word` drawn from the model, weighted by its likelihood.
bool misread(QString& word, std::vector<int>& quality, std::mt19937& rng, const MisreadingModel& model,
             const DamageRates& rates)
{
    std::vector<Misreading> options;
    for (qsizetype i = 0; i < word.size(); ++i) {
        for (const Confusion& c : model.confusions())
            if (QStringView(word).mid(i, c.truth.size()) == c.truth)
                options.push_back({static_cast<int>(i), static_cast<int>(c.truth.size()), c.seen,
                                   std::exp(-2.0 * c.cost)});
        // A lost character, and one read twice.
        options.push_back({static_cast<int>(i), 1, QString(), std::exp(-2.0 * MisreadingModel::kLostCharacter) / 2});
        options.push_back({static_cast<int>(i), 1, QString(2, word[i]),
                           std::exp(-2.0 * MisreadingModel::kDoubledCharacter) / 2});
    }
    // Words shorter than two characters stay as they are; the caller does not check the result.
    if (options.empty() || word.size() < 2)
        return false;
    std::vector<double> weights;
    for (const auto& o : options)
        weights.push_back(o.weight);
    std::discrete_distribution<size_t> pick(weights.begin(), weights.end());
    const Misreading& m = options[pick(rng)];
    std::uniform_real_distribution<double> unit(0, 1);
    const bool confident = unit(rng) < rates.confident;
    // A confident misreading gets class 3, so the pen rates it like correct text; otherwise class
    // 0 or 1 at random.
    const int q = confident ? 3 : static_cast<int>(rng() % 2);
    word.replace(m.at, m.length, m.seen);
    // Keeps one quality entry per character. For example, "rn" read as "m" erases two entries and
    // inserts one.
    quality.erase(quality.begin() + m.at, quality.begin() + m.at + m.length);
    quality.insert(quality.begin() + m.at, static_cast<size_t>(m.seen.size()), q);
    if (m.seen.isEmpty() && !confident) {
        // The pen doubts the characters around the one it lost.
        if (m.at > 0)
            quality[static_cast<size_t>(m.at - 1)] = q;
        // After a loss, `m.at` indexes the character that followed the lost one, which exists only
        // if the loss was not at the end.
        if (m.at < static_cast<int>(quality.size()))
            quality[static_cast<size_t>(m.at)] = q;
    }
    return true;
}

} // namespace

ScanCorpus makeCorpus(const QString& clean, int minCharacters, const DamageRates& rates,
                      const MisreadingModel& model, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    ScanCorpus corpus;
    QTextDocument doc;
    doc.setPlainText(clean);
    // With probability lowCorrect a correct character is falsely rated 0 or 1. Otherwise it gets 2
    // with probability 0.1, else 3.
    auto correctQuality = [&] {
        if (unit(rng) < rates.lowCorrect)
            return static_cast<int>(rng() % 2);
        return unit(rng) < 0.1 ? 2 : 3;
    };
    auto appendPlain = [&](const QString& s) {
        for (QChar c : s) {
            corpus.text += c;
            corpus.quality.push_back(c.isSpace() ? 3 : correctQuality());
        }
    };
    // Whole passes over the help text are appended, so the result reaches minCharacters and may
    // pass it by up to one pass.
    while (corpus.text.size() < minCharacters) {
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
            const QString line = block.text();
            qsizetype done = 0;
            for (const WordInText& w : DoubtFinder::wordsOf(block)) {
                // Word positions are document positions; subtracting the block start indexes
                // `line`. The text between words goes in plain.
                const qsizetype at = w.position - block.position();
                appendPlain(line.mid(done, at - done));
                CorpusWord word;
                word.truth = w.text;
                word.scanned = w.text;
                for (qsizetype k = 0; k < w.text.size(); ++k)
                    word.quality.push_back(correctQuality());
                if (unit(rng) < rates.damagedWords) {
                    misread(word.scanned, word.quality, rng, model, rates);
                    // A second misreading works on the already damaged scanned form.
                    if (unit(rng) < rates.secondMisreading)
                        misread(word.scanned, word.quality, rng, model, rates);
                }
                // Positions only grow, so corpus.words stays sorted by position.
                word.position = static_cast<int>(corpus.text.size());
                corpus.text += word.scanned;
                corpus.quality.insert(corpus.quality.end(), word.quality.begin(), word.quality.end());
                done = at + w.text.size();
                corpus.words.push_back(std::move(word));
            }
            appendPlain(line.mid(done));
            // Every block, the last included, ends in a newline, so passes join at line
            // boundaries.
            appendPlain(QStringLiteral("\n"));
        }
    }
    return corpus;
}

} // namespace vellix::bench
