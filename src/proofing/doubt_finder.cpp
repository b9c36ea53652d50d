// SPDX-License-Identifier: GPL-3.0-or-later
#include "proofing/doubt_finder.h"

#include "editor/scan_quality.h"

#include <QTextBlock>
#include <QTextDocument>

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

std::vector<int> qualitiesOf(const QTextBlock& block)
{
    std::vector<int> quality(static_cast<size_t>(block.length()), kNoScanQuality);
    const int base = block.position();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        const int q = scanQuality(fragment.charFormat());
        if (q == kNoScanQuality)
            continue;
        const int from = fragment.position() - base;
        for (int i = 0; i < fragment.length(); ++i)
            if (from + i >= 0 && from + i < static_cast<int>(quality.size()))
                quality[static_cast<size_t>(from + i)] = q;
    }
    return quality;
}

} // namespace

std::vector<WordInText> DoubtFinder::wordsOf(const QTextBlock& block)
{
    std::vector<WordInText> words;
    const QString text = block.text();
    std::vector<int> quality;
    qsizetype i = 0;
    while (i < text.size()) {
        if (!isWordChar(text, i)) {
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < text.size() && isWordChar(text, end))
            ++end;
        if (quality.empty())
            quality = qualitiesOf(block);
        WordInText word;
        word.position = block.position() + static_cast<int>(i);
        word.text = text.mid(i, end - i);
        word.quality.assign(quality.begin() + i, quality.begin() + end);
        words.push_back(std::move(word));
        i = end;
    }
    return words;
}

std::optional<WordInText> DoubtFinder::wordAt(const QTextDocument& doc, int position)
{
    const QTextBlock block = doc.findBlock(position);
    if (!block.isValid())
        return std::nullopt;
    for (auto& word : wordsOf(block)) {
        const int end = word.position + static_cast<int>(word.text.size());
        if (word.position <= position && position <= end)
            return word;
    }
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
    return result;
}

std::optional<DoubtfulWord> DoubtFinder::next(const QTextDocument& doc, int from) const
{
    for (QTextBlock block = doc.findBlock(std::max(0, from)); block.isValid();
         block = block.next()) {
        if (block.position() + block.length() <= from)
            continue;
        for (const auto& word : wordsOf(block)) {
            if (word.position + word.text.size() <= from)
                continue;
            const DoubtfulWord judged = judge(word);
            if (judged.misspelled || judged.lowQuality)
                return judged;
        }
    }
    return std::nullopt;
}

std::optional<DoubtfulWord> DoubtFinder::previous(const QTextDocument& doc, int before) const
{
    QTextBlock block = doc.findBlock(std::min(before, doc.characterCount() - 1));
    for (; block.isValid(); block = block.previous()) {
        const auto words = wordsOf(block);
        for (auto it = words.rbegin(); it != words.rend(); ++it) {
            if (it->position >= before)
                continue;
            const DoubtfulWord judged = judge(*it);
            if (judged.misspelled || judged.lowQuality)
                return judged;
        }
    }
    return std::nullopt;
}

std::vector<DoubtfulWord> DoubtFinder::inRange(const QTextDocument& doc, int from, int to) const
{
    std::vector<DoubtfulWord> found;
    for (QTextBlock block = doc.findBlock(std::max(0, from)); block.isValid() &&
         block.position() < to; block = block.next()) {
        for (const auto& word : wordsOf(block)) {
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
