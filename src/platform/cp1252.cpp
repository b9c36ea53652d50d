// SPDX-License-Identifier: GPL-3.0-or-later
#include "cp1252.h"

#include <QStringDecoder>

namespace vellix {

namespace {

// Indexed by byte minus 0x80 for 0x80..0x9F, so byte 0x8A reads kHigh[10]; each of the five
// undefined codes holds its own number.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98..9F
};

} // namespace

char16_t cp1252ToUnicode(std::uint8_t byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return kHigh[byte - 0x80];
    // Every other byte has the same number in Unicode as in the code page.
    return byte;
}

QString decodeCp1252(const QByteArray& bytes)
{
    QString out;
    // One QChar per byte, since each byte maps to a single UTF-16 unit.
    out.resize(bytes.size());
    QChar* dst = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        dst[i] = QChar(cp1252ToUnicode(static_cast<std::uint8_t>(bytes[i])));
    return out;
}

int unicodeToCp1252(char16_t ch)
{
    // 0x80..0x9F are not returned directly: they are reached only through the table, by a linear
    // search over its 32 entries.
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return ch;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == ch)
            return 0x80 + i;
    return -1;
}

QString decodeUtf8OrCp1252(const QByteArray& bytes)
{
    // Any invalid sequence sets hasError, and then the whole input is decoded as Windows-1252,
    // never a mix of both.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (!decoder.hasError())
        return text;
    return decodeCp1252(bytes);
}

} // namespace vellix
