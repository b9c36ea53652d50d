// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Changing a word of the text the way proofreading does: the characters that stay keep their
// format, the new ones take the format of the characters they replace (colour, size, font),
// and every changed character counts as checked (no scan quality). Each change is one step
// of the undo history.

#include <QString>

class QTextDocument;

namespace vellix {

// Replaces the `length` characters at `position` by `replacement`.
void changeWord(QTextDocument& doc, int position, int length, const QString& replacement);
// Marks the characters as checked by the user: they lose their scan quality.
void markChecked(QTextDocument& doc, int position, int length);

} // namespace vellix
