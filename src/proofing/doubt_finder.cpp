// SPDX-License-Identifier: GPL-3.0-or-later
#include "proofing/doubt_finder.h"

#include "editor/scan_quality.h"
#include "proofing/misreading_model.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace vellix {

namespace {

bool isApostrophe(QChar c)
{
    return c == u'\'' || c == u'\u2019';
}

bool isCore(QChar c)
{
    return c.isLetterOrNumber() || c.isMark();
}

// The character at i belongs to a word given its neighbours.
bool isWordChar(const QString& text, qsizetype i)
{
    const QChar c = text.at(i);
    if (isCore(c))
        return true;
    const bool before = i > 0 && isCore(text.at(i - 1));
    const bool after = i + 1 < text.size() && isCore(text.at(i + 1));
    if (isApostrophe(c))
        return before && after && text.at(i - 1).isLetter() && text.at(i + 1).isLetter();
    if (c == u'|')
        return before || after;
    return false;
}

bool hasLetter(const QString& word)
{
    for (QChar c : word)
        if (c.isLetter() || c == u'|')
            return true;
    return false;
}

// Part of a paragraph's text with the quality class of each character; start is relative to
// the paragraph.
struct Span {
    int start = 0;
    QString text;
    std::vector<int> quality;
};

// The characters [from, to) of a paragraph. Only the fragments overlapping the span are read
// out; those before it are merely counted, so a screen of a paragraph of a million characters
// costs a pass over its fragment list, not a copy and split of all its text.
Span spanOf(const QTextBlock& block, int from, int to)
{
    Span span;
    span.start = from;
    span.text.reserve(to - from);
    span.quality.reserve(static_cast<size_t>(to - from));
    int offset = 0;
    for (auto it = block.begin(); !it.atEnd() && offset < to; ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        const int length = fragment.length();
        const int first = std::max(from, offset);
        const int last = std::min(to, offset + length);
        if (first < last) {
            span.text += fragment.text().mid(first - offset, last - first);
            const int q = scanQuality(fragment.charFormat());
            span.quality.insert(span.quality.end(), static_cast<size_t>(last - first), q);
        }
        offset += length;
    }
    return span;
}

// The words of a paragraph touching [from, to) (relative to the paragraph; from == to asks
// for the word containing or ending at that point). Only a margin around the range is read;
// when a word found reaches the edge of what was read, the margin grows, so that a word cut
// by the range comes out whole and exactly as a split of the whole paragraph gives it.
std::vector<WordInText> wordsNear(const QTextBlock& block, int from, int to)
{
    const int length = std::max(0, block.length() - 1);
    from = std::clamp(from, 0, length);
    to = std::clamp(to, from, length);
    for (int margin = 64;; margin *= 2) {
        const int spanFrom = std::max(0, from - margin);
        const int spanTo = std::min(length, to + margin);
        const Span span = spanOf(block, spanFrom, spanTo);
        const qsizetype size = span.text.size();
        std::vector<WordInText> words;
        bool cut = false;
        for (const auto& [begin, end] : DoubtFinder::splitWords(span.text)) {
            const int wordFrom = spanFrom + static_cast<int>(begin);
            const int wordTo = spanFrom + static_cast<int>(end);
            const bool touches = from == to ? wordFrom <= from && from <= wordTo
                                            : wordTo > from && wordFrom < to;
            if (!touches)
                continue;
            // The first and last character of the span are judged without their outer
            // neighbour, so a word there may really be longer.
            if ((begin <= 1 && spanFrom > 0) || (end >= size - 1 && spanTo < length)) {
                cut = true;
                break;
            }
            WordInText word;
            word.position = block.position() + wordFrom;
            word.text = span.text.mid(begin, end - begin);
            word.quality.assign(span.quality.begin() + begin, span.quality.begin() + end);
            words.push_back(std::move(word));
        }
        if (!cut || (spanFrom == 0 && spanTo == length))
            return words;
    }
}

// How much of a paragraph the walk reads at a time; it doubles while nothing is found, so
// that a long stretch without doubtful words is read in a few passes.
constexpr int kFirstStretch = 1024;

} // namespace

std::vector<std::pair<qsizetype, qsizetype>> DoubtFinder::splitWords(const QString& text)
{
    std::vector<std::pair<qsizetype, qsizetype>> words;
    qsizetype i = 0;
    while (i < text.size()) {
        if (!isWordChar(text, i)) {
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < text.size() && isWordChar(text, end))
            ++end;
        words.emplace_back(i, end);
        i = end;
    }
    return words;
}

std::vector<WordInText> DoubtFinder::wordsOf(const QTextBlock& block)
{
    const Span span = spanOf(block, 0, std::max(0, block.length() - 1));
    std::vector<WordInText> words;
    for (const auto& [begin, end] : DoubtFinder::splitWords(span.text)) {
        WordInText word;
        word.position = block.position() + static_cast<int>(begin);
        word.text = span.text.mid(begin, end - begin);
        word.quality.assign(span.quality.begin() + begin, span.quality.begin() + end);
        words.push_back(std::move(word));
    }
    return words;
}

std::optional<WordInText> DoubtFinder::wordAt(const QTextDocument& doc, int position)
{
    const QTextBlock block = doc.findBlock(position);
    if (!block.isValid())
        return std::nullopt;
    const int at = position - block.position();
    for (auto& word : wordsNear(block, at, at))
        return word;
    return std::nullopt;
}

DoubtfulWord DoubtFinder::judge(const WordInText& word) const
{
    DoubtfulWord result;
    result.position = word.position;
    result.length = static_cast<int>(word.text.size());
    if (ignored_.contains(word.text))
        return result;
    for (int q : word.quality)
        if (isLowQuality(q))
            result.lowQuality = true;
    if (checker_ && hasLetter(word.text))
        result.misspelled = !checker_->isCorrect(word.text);
    if (result.misspelled && !result.lowQuality && model_ && !looksMisread(word))
        result.misspelled = false;
    return result;
}

bool DoubtFinder::looksMisread(const WordInText& word) const
{
    const bool confident = std::all_of(word.quality.begin(), word.quality.end(),
                                       [this](int q) { return q != kNoScanQuality && q > threshold_; });
    if (!confident || word.quality.empty())
        return true;
    const auto known = lookAlike_.constFind(word.text);
    if (known != lookAlike_.constEnd())
        return *known;
    const bool found = model_->looksMisread(word.text, word.quality, threshold_,
                                                   [this](const QString& w) { return checker_->isCorrect(w); });
    lookAlike_.insert(word.text, found);
    return found;
}

std::optional<DoubtfulWord> DoubtFinder::next(const QTextDocument& doc, int from) const
{
    for (QTextBlock block = doc.findBlock(std::max(0, from)); block.isValid();
         block = block.next()) {
        const int base = block.position();
        const int length = block.length() - 1;
        if (base + length < from)
            continue;
        // Stretches [start, start + stretch) of the paragraph; a word reaching back into an
        // earlier stretch was judged there already.
        int start = std::max(0, from - base);
        bool first = true;
        for (int stretch = kFirstStretch; start < length || (first && length == 0); stretch *= 2) {
            const int end = std::min(length, start + stretch);
            for (const auto& word : wordsNear(block, start, end)) {
                if (word.position + word.text.size() <= from)
                    continue;
                if (!first && word.position < base + start)
                    continue;
                const DoubtfulWord judged = judge(word);
                if (judged.misspelled || judged.lowQuality)
                    return judged;
            }
            first = false;
            start = end;
        }
    }
    return std::nullopt;
}

std::optional<DoubtfulWord> DoubtFinder::previous(const QTextDocument& doc, int before) const
{
    QTextBlock block = doc.findBlock(std::min(before, doc.characterCount() - 1));
    for (; block.isValid(); block = block.previous()) {
        const int base = block.position();
        const int length = block.length() - 1;
        // Stretches [end - stretch, end), from the back; a word reaching into a later
        // stretch was judged there already.
        int end = std::clamp(before - base, 0, length);
        bool last = true;
        for (int stretch = kFirstStretch; end > 0; stretch *= 2) {
            const int start = std::max(0, end - stretch);
            const auto words = wordsNear(block, start, end);
            for (auto it = words.rbegin(); it != words.rend(); ++it) {
                if (it->position >= before)
                    continue;
                if (!last && it->position + it->text.size() > base + end)
                    continue;
                const DoubtfulWord judged = judge(*it);
                if (judged.misspelled || judged.lowQuality)
                    return judged;
            }
            last = false;
            end = start;
        }
    }
    return std::nullopt;
}

std::vector<DoubtfulWord> DoubtFinder::inRange(const QTextDocument& doc, int from, int to) const
{
    std::vector<DoubtfulWord> found;
    for (QTextBlock block = doc.findBlock(std::max(0, from)); block.isValid() &&
         block.position() < to; block = block.next()) {
        const int base = block.position();
        for (const auto& word : wordsNear(block, from - base, to - base)) {
            if (word.position + word.text.size() <= from || word.position >= to)
                continue;
            const DoubtfulWord judged = judge(word);
            if (judged.misspelled || judged.lowQuality)
                found.push_back(judged);
        }
    }
    return found;
}

} // namespace vellix
