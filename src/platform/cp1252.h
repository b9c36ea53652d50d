// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Windows-1252, the code page of the pen's character table, of RTF files written on
// Windows and of settings files from there. 0x80..0x9F are not the C1 controls of
// Latin-1 but their own characters (œ, Œ, “, ”, ‹, ›, ƒ ...).

#include <QByteArray>
#include <QChar>
#include <QString>
#include <cstdint>

namespace vellix {

// The Unicode character of a Windows-1252 byte. The five codes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same number.
char16_t cp1252ToUnicode(std::uint8_t byte);

QString decodeCp1252(const QByteArray& bytes);

// The Windows-1252 byte of a character, or -1 when the code page has none.
int unicodeToCp1252(char16_t ch);

// UTF-8 when the bytes are valid UTF-8, Windows-1252 otherwise.
QString decodeUtf8OrCp1252(const QByteArray& bytes);

} // namespace vellix
