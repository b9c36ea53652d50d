// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Code pages of RTF text. Bytes written as \'hh or as literal 8-bit text are in the code page
// of the font in use, else in the document's \ansicpg. Double-byte code pages (Japanese,
// Chinese, Korean) spread one character over two bytes, so the bytes must be decoded
// together, never one at a time.

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <map>

namespace vellix {

// The Windows code page of an RTF \fcharset value; 0 when the charset names none (the
// default charset, or one we do not know), so the document's code page applies.
int codePageOfCharset(int charset);

// Decodes bytes of a Windows code page. Windows-1252 is decoded from our own table; other
// code pages through QStringDecoder, one cached decoder per code page. A code page that the
// system cannot decode falls back to Windows-1252, which at least keeps ASCII intact.
class RtfTextDecoder {
public:
    QString decode(QByteArrayView bytes, int codePage);

private:
    QStringDecoder* decoderFor(int codePage);
    std::map<int, QStringDecoder> decoders_;
};

} // namespace vellix
