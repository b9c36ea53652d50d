// SPDX-License-Identifier: GPL-3.0-or-later
#include "rtf_code_page.h"

#include "platform/cp1252.h"

#include <QByteArrayList>

namespace vellix {

int codePageOfCharset(int charset)
{
    switch (charset) {
    case 0: return 1252;    // ANSI
    case 2: return 1252;    // Symbol: no real code page; keep the bytes visible
    case 77: return 10000;  // Mac Roman
    case 128: return 932;   // Shift-JIS
    case 129: return 949;   // Hangul
    case 130: return 1361;  // Johab
    case 134: return 936;   // GB2312 / GBK
    case 136: return 950;   // Big5
    case 161: return 1253;  // Greek
    case 162: return 1254;  // Turkish
    case 163: return 1258;  // Vietnamese
    case 177: return 1255;  // Hebrew
    case 178: return 1256;  // Arabic
    case 186: return 1257;  // Baltic
    case 204: return 1251;  // Cyrillic
    case 222: return 874;   // Thai
    case 238: return 1250;  // Central European
    case 254: return 437;   // PC 437
    case 255: return 850;   // OEM
    default: return 0;      // 1 = default charset, and anything unknown
    }
}

QStringDecoder* RtfTextDecoder::decoderFor(int codePage)
{
    auto it = decoders_.find(codePage);
    if (it != decoders_.end())
        return it->second.isValid() ? &it->second : nullptr;

    QByteArrayList names;
    switch (codePage) {
    case 932: names = {"windows-31j", "Shift_JIS"}; break;
    case 936: names = {"GBK", "windows-936"}; break;
    case 10000: names = {"macintosh"}; break;
    case 65001: names = {"UTF-8"}; break;
    case 437: case 850: names = {"IBM" + QByteArray::number(codePage)}; break;
    default:
        names = {"windows-" + QByteArray::number(codePage), "cp" + QByteArray::number(codePage)};
        break;
    }
    QStringDecoder decoder;
    for (const QByteArray& name : names) {
        decoder = QStringDecoder(name.constData(), QStringConverter::Flag::Stateless);
        if (decoder.isValid())
            break;
    }
    it = decoders_.emplace(codePage, std::move(decoder)).first;
    return it->second.isValid() ? &it->second : nullptr;
}

QString RtfTextDecoder::decode(QByteArrayView bytes, int codePage)
{
    if (codePage != 1252) {
        if (QStringDecoder* decoder = decoderFor(codePage)) {
            QString text = decoder->decode(bytes);
            // A stateless decoder still keeps an incomplete trailing sequence for the
            // next call; this text ends here, so it must not leak into the next run.
            decoder->resetState();
            return text;
        }
    }
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (char byte : bytes)
        *out++ = QChar(cp1252ToUnicode(static_cast<std::uint8_t>(byte)));
    return text;
}

} // namespace vellix
