// SPDX-License-Identifier: GPL-3.0-or-later
#include "rtf_tokenizer.h"

#include <climits>

namespace vellix {

namespace {

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Returns -1 for anything that is not a hexadecimal digit, so the \' reader below can stop early
// instead of taking a wrong byte.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

RtfTokenizer::RtfTokenizer(QByteArrayView data)
    : data_(data)
{
}

void RtfTokenizer::reset(QByteArrayView data)
{
    data_ = data;
    pos_ = 0;
}

// Each call consumes at least one byte or returns End, so a caller looping until End always
// terminates.
RtfToken RtfTokenizer::next()
{
    // Line breaks in the file only wrap long lines; they are not text.
    while (pos_ < data_.size() && (data_[pos_] == '\r' || data_[pos_] == '\n'))
        ++pos_;
    if (pos_ >= data_.size())
        return {};

    RtfToken token;
    switch (data_[pos_]) {
    case '{':
        ++pos_;
        token.type = RtfToken::GroupStart;
        return token;
    case '}':
        ++pos_;
        token.type = RtfToken::GroupEnd;
        return token;
    case '\\':
        return readBackslash();
    default:
        return readText();
    }
}

RtfToken RtfTokenizer::readText()
{
    const qsizetype start = pos_;
    while (pos_ < data_.size()) {
        const char c = data_[pos_];
        if (c == '{' || c == '}' || c == '\\' || c == '\r' || c == '\n')
            break;
        ++pos_;
    }
    RtfToken token;
    token.type = RtfToken::Text;
    token.text = data_.sliced(start, pos_ - start);
    return token;
}

RtfToken RtfTokenizer::readBackslash()
{
    ++pos_; // the backslash
    RtfToken token;
    if (pos_ >= data_.size())
        return token; // a lone backslash at the very end: nothing more to read

    const char first = data_[pos_];
    // \'hh: up to two hex digits build one byte, e.g. \'e9 gives 14 * 16 + 9 = 233. A single valid
    // digit also yields a Hex token.
    if (first == '\'') {
        ++pos_;
        int value = 0;
        int digits = 0;
        while (digits < 2 && pos_ < data_.size()) {
            const int h = hexValue(data_[pos_]);
            if (h < 0)
                break;
            value = value * 16 + h;
            ++digits;
            ++pos_;
        }
        // \' with no hex digit after it comes back as the control symbol ' and consumes only the
        // quote.
        if (digits == 0) {
            token.type = RtfToken::ControlSymbol;
            token.name = QByteArrayView("'");
            return token;
        }
        token.type = RtfToken::Hex;
        token.value = value;
        return token;
    }

    // Any non-letter after the backslash, e.g. \{ or \~, is a one-byte control symbol.
    if (!isLetter(first)) {
        token.type = RtfToken::ControlSymbol;
        token.name = data_.sliced(pos_, 1);
        ++pos_;
        return token;
    }

    const qsizetype nameStart = pos_;
    while (pos_ < data_.size() && isLetter(data_[pos_]))
        ++pos_;
    token.type = RtfToken::ControlWord;
    // The name is cut to maxNameLength, but pos_ has already moved past every letter, so the
    // surplus letters are dropped rather than read as text.
    token.name = data_.sliced(nameStart, std::min<qsizetype>(pos_ - nameStart, maxNameLength));

    bool negative = false;
    // A '-' counts as a sign only when a digit follows; otherwise it stays for the next token as
    // text.
    if (pos_ + 1 < data_.size() && data_[pos_] == '-' && isDigit(data_[pos_ + 1])) {
        negative = true;
        ++pos_;
    }
    if (pos_ < data_.size() && isDigit(data_[pos_])) {
        // Accumulate in 64 bits and stop growing at the int limit: a file full of digits
        // must neither overflow nor make the value wrap to something plausible.
        long long value = 0;
        while (pos_ < data_.size() && isDigit(data_[pos_])) {
            // Multiplication stops once the value passes INT_MAX, while the remaining digits are
            // still consumed; a negative number clamps to -INT_MAX.
            if (value <= INT_MAX)
                value = value * 10 + (data_[pos_] - '0');
            ++pos_;
        }
        if (value > INT_MAX)
            value = INT_MAX;
        token.hasValue = true;
        token.value = static_cast<int>(negative ? -value : value);
    }
    if (pos_ < data_.size() && data_[pos_] == ' ')
        ++pos_; // the delimiter space belongs to the control word

    // The length is clamped to between 0 and the bytes left, so a huge or negative N can't read
    // past the data. \bin without a number stays a plain ControlWord.
    if (token.name == QByteArrayView("bin") && token.hasValue) {
        const qsizetype length = std::min<qsizetype>(std::max(token.value, 0), data_.size() - pos_);
        token.type = RtfToken::Binary;
        token.text = data_.sliced(pos_, length);
        pos_ += length;
    }
    return token;
}

} // namespace vellix
