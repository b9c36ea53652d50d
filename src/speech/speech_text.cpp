// SPDX-License-Identifier: GPL-3.0-or-later
#include "speech/speech_text.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace vellix::speech {

namespace {

// What the synthesiser should hear for a character the document stores.
QChar spoken(QChar c)
{
    switch (c.unicode()) {
    case 0x2028:            // line break inside a paragraph
    case 0x2029:            // paragraph break
        return QLatin1Char('\n');
    case 0xFFFC:            // embedded object (an image)
    case 0xFDD0:            // frame boundaries of tables
    case 0xFDD1:
    case 0x00A0:
        return QLatin1Char(' ');
    default:
        return c;
    }
}

bool isSentenceEnd(QChar c)
{
    return c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('?') || c == QLatin1Char(';')
           || c == QLatin1Char(':');
}

} // namespace

SpeechText::SpeechText(const QTextDocument& document, int from, int to)
{
    const int last = std::max(0, document.characterCount() - 1); // the final break is no text
    from = std::clamp(from, 0, last);
    to = std::clamp(to, from, last);
    end_ = to;
    // One allocation for the whole range: growing block by block would copy a long text
    // over and over.
    text_.reserve(to - from);
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        const int start = std::max(from, block.position());
        const int stop = std::min(to, block.position() + block.length()); // with its break
        if (stop <= start)
            continue;
        anchors_.push_back({static_cast<int>(text_.size()), start});
        const QString chars = block.text();
        const int offset = start - block.position();
        const int count = stop - start;
        for (int i = 0; i < count; ++i)
            text_.append(offset + i < chars.size() ? spoken(chars.at(offset + i)) : QLatin1Char('\n'));
    }
}

SpeechText SpeechText::fromString(const QString& text, int origin)
{
    SpeechText s;
    s.text_.reserve(text.size());
    s.anchors_.push_back({0, origin});
    for (QChar c : text)
        s.text_.append(spoken(c));
    s.end_ = origin + static_cast<int>(text.size());
    return s;
}

int SpeechText::documentPosition(int index) const
{
    if (anchors_.empty() || index >= size())
        return end_;
    index = std::max(index, 0);
    auto it = std::upper_bound(anchors_.begin(), anchors_.end(), index,
                               [](int i, const Anchor& a) { return i < a.index; });
    --it;
    return it->position + (index - it->index);
}

int SpeechText::chunkEnd(int from, int minLength, int maxLength) const
{
    const int n = size();
    if (from >= n)
        return n;
    const int hardEnd = std::min(n, from + std::max(1, maxLength));
    int lastBlank = -1;
    for (int i = from; i < hardEnd; ++i) {
        const QChar c = text_.at(i);
        const bool reached = i - from + 1 >= minLength;
        if (c == QLatin1Char('\n') && reached)
            return i + 1;
        if (isSentenceEnd(c) && reached && (i + 1 == n || text_.at(i + 1).isSpace()))
            return i + 1;
        if (c.isSpace())
            lastBlank = i + 1;
    }
    if (hardEnd == n)
        return n;
    // No sentence end in reach: cut between words, or anywhere in a run without blanks.
    if (lastBlank > from)
        return lastBlank;
    // Never between the two halves of a character outside the basic plane.
    return hardEnd - 1 > from && text_.at(hardEnd - 1).isHighSurrogate() ? hardEnd - 1 : hardEnd;
}

} // namespace vellix::speech
