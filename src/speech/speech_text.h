// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SpeechText: the part of the document that is read aloud, as the synthesiser gets it, with
// the way back from every character to its position in the document.
//
// The synthesiser sees plain characters: a paragraph break or a line break becomes "\n", an
// embedded object a blank; colours and sizes do not exist for it. Positions in the document
// advance by one per character inside a paragraph, but a table has frame boundaries between
// its cells that are positions without a character, so each paragraph keeps where it starts.
//
// The text is handed to the synthesiser in pieces (chunkEnd), so that a long text starts to
// sound at once instead of after all of it has been synthesised.

#include <QString>
#include <vector>

class QTextDocument;

namespace vellix::speech {

class SpeechText {
public:
    SpeechText() = default;
    // The characters of the document in [from, to) (document positions, clamped).
    SpeechText(const QTextDocument& document, int from, int to);
    // A text that stands at document position origin, each line a paragraph.
    static SpeechText fromString(const QString& text, int origin = 0);

    const QString& text() const { return text_; }
    int size() const { return static_cast<int>(text_.size()); }
    bool isEmpty() const { return text_.isEmpty(); }
    // The document position of text()[index]; index == size() gives the end.
    int documentPosition(int index) const;

    // Where the piece that starts at from ends: after the first sentence end, line break or
    // blank at or beyond minLength characters, at the latest after maxLength characters.
    int chunkEnd(int from, int minLength, int maxLength) const;

private:
    struct Anchor { int index; int position; };
    QString text_;
    std::vector<Anchor> anchors_;  // paragraph starts, in order of index
    int end_ = 0;                  // document position after the last character
};

} // namespace vellix::speech
