// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// RtfTokenizer: splits Rich Text Format bytes into groups, control words, control symbols,
// hexadecimal characters and runs of text. It knows nothing of what the words mean.
//
// The tokenizer works on the bytes in memory and hands out views into them, so reading a
// large file costs one pass and no copies. It never fails: whatever the bytes are, every call
// of next() moves forward, and the end of the data ends the token stream. Numbers are clamped
// to the int range, control word names are cut at a sane length, and the bytes of \binN are
// skipped whole (they are binary data, never text).

#include <QByteArray>
#include <QByteArrayView>

namespace vellix {

struct RtfToken {
    enum Type {
        End,          // no more data
        GroupStart,   // {
        GroupEnd,     // }
        ControlWord,  // \word or \wordN (name, hasValue, value)
        ControlSymbol,// \ followed by one non-letter, e.g. \~ \- \* (name is that character)
        Hex,          // \'hh (value is the byte)
        Text,         // a run of literal bytes without CR or LF (text)
        Binary,       // \binN: its N bytes (text views them)
    };
    Type type = End;
    QByteArrayView name;   // control word name or control symbol character
    QByteArrayView text;   // Text and Binary
    bool hasValue = false;
    int value = 0;
};

class RtfTokenizer {
public:
    // Longest control word name kept; the RTF format itself limits names to 32 letters.
    static constexpr int maxNameLength = 32;

    explicit RtfTokenizer(QByteArrayView data = {});
    void reset(QByteArrayView data);

    // The next token; End once the data is used up (and on every call after that).
    RtfToken next();
    bool atEnd() const { return pos_ >= data_.size(); }
    qsizetype position() const { return pos_; }

private:
    RtfToken readBackslash();
    RtfToken readText();

    QByteArrayView data_;
    qsizetype pos_ = 0;
};

} // namespace vellix
