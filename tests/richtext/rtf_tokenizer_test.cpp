// SPDX-License-Identifier: GPL-3.0-or-later
// The tokenizer must hand every byte of any input to the reader exactly once, in order, and
// always move on: these cases pin the token boundaries word processors rely on.
#include "editor/rtf_tokenizer.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

using vellix::RtfToken;
using vellix::RtfTokenizer;

namespace {

// A compact spelling of the token stream: "{", "}", "\\word", "\\word-5", "\\sym:~",
// "hex:e4", "text:abc", "bin:3".
QStringList describe(QByteArrayView data)
{
    QStringList out;
    RtfTokenizer tokenizer(data);
    for (int guard = 0; guard < 10000; ++guard) {
        const RtfToken t = tokenizer.next();
        switch (t.type) {
        case RtfToken::End: return out;
        case RtfToken::GroupStart: out << "{"; break;
        case RtfToken::GroupEnd: out << "}"; break;
        case RtfToken::ControlWord:
            out << "\\" + QString::fromLatin1(t.name) + (t.hasValue ? QString::number(t.value) : QString());
            break;
        case RtfToken::ControlSymbol: out << "\\sym:" + QString::fromLatin1(t.name); break;
        case RtfToken::Hex: out << "hex:" + QString::number(t.value, 16); break;
        case RtfToken::Text: out << "text:" + QString::fromLatin1(t.text); break;
        case RtfToken::Binary: out << "bin:" + QString::number(t.text.size()); break;
        }
    }
    ADD_FAILURE() << "tokenizer did not end";
    return out;
}

} // namespace

TEST(RtfTokenizer, SplitsTokens)
{
    struct Case { const char* input; QStringList tokens; };
    const Case cases[] = {
        {"{\\rtf1\\ansi x}", {"{", "\\rtf1", "\\ansi", "text:x", "}"}},
        // The space after a control word is its delimiter; a second space is text.
        {"\\b  bold", {"\\b", "text: bold"}},
        {"\\fs-24x", {"\\fs-24", "text:x"}},
        {"\\li-x", {"\\li", "text:-x"}},
        {"a\\'e4b\\'E4", {"text:a", "hex:e4", "text:b", "hex:e4"}},
        {"\\'4", {"hex:4"}},
        {"\\'zz", {"\\sym:'", "text:zz"}},
        {"\\~\\-\\_\\*\\\\\\{\\}", {"\\sym:~", "\\sym:-", "\\sym:_", "\\sym:*", "\\sym:\\", "\\sym:{", "\\sym:}"}},
        // Line breaks in the file wrap lines; after a backslash they are a paragraph mark.
        {"ab\r\ncd", {"text:ab", "text:cd"}},
        {"a\\\nb", {"text:a", "\\sym:\n", "text:b"}},
        {"\\par\r\nx", {"\\par", "text:x"}},
        // \binN takes N raw bytes, braces and backslashes included.
        {"\\bin3 {}\\x}", {"bin:3", "text:x", "}"}},
        {"\\bin99 ab", {"bin:2"}},
        {"\\bin-5 ab", {"bin:0", "text:ab"}},
        {"x\\", {"text:x"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(c.input), c.tokens) << c.input;
}

TEST(RtfTokenizer, ClampsNumbersAndNames)
{
    EXPECT_EQ(describe("\\fs99999999999999999999 "), QStringList{"\\fs2147483647"});
    EXPECT_EQ(describe("\\u-99999999999999999999"), QStringList{"\\u-2147483647"});
    const QByteArray longName = "\\" + QByteArray(100, 'a') + "5 t";
    const QStringList tokens = describe(longName);
    ASSERT_EQ(tokens.size(), 2);
    EXPECT_EQ(tokens[0], "\\" + QString(RtfTokenizer::maxNameLength, QLatin1Char('a')) + "5");
    EXPECT_EQ(tokens[1], "text:t");
}
