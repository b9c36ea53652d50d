// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a name typed in the save dialog stands for: the file to write and its format.
//
// A name that ends in an extension the program knows (.rtf, .txt, in any letter case) is
// written in that format, whatever type the dialog shows: "letter.rtf" typed while "Text"
// shows still gets Rich Text. A bare name takes the type showing and its extension. Any other
// extension gets plain text, as only .rtf names stand for Rich Text.

#include <QString>

namespace vellix {

enum class TextFormat { Rich, Plain };

struct SaveTarget {
    QString fileName;
    TextFormat format = TextFormat::Rich;
};

// typedName: the name as the dialog gives it back; typeFormat and typeExtension: the file type
// showing when the user confirmed ("rtf" or "txt", without the dot).
SaveTarget saveTargetFor(const QString& typedName, TextFormat typeFormat, const QString& typeExtension);

} // namespace vellix
