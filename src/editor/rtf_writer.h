// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// RtfWriter: writes a QTextDocument, or a part of it, as Rich Text Format that word
// processors open with the same text, fonts, sizes and colours. The output is 7-bit ASCII:
// characters of Windows-1252 go out as \'hh, all others as \uN with a '?' for readers that
// know no Unicode. Every paragraph starts with \pard and its tab stops and alignment; the
// character formatting is written where it changes.
//
// The pen's quality class of a character (scan_quality.h) is written as the ignorable
// destination {\*\vellixqN} where it changes ({\*\vellixq} for none): word processors skip it
// and show the same text, RtfReader takes it back.

#include <QByteArray>
#include <QtGlobal>

class QTextDocument;

namespace vellix {

class RtfWriter {
public:
    // The whole document.
    QByteArray write(const QTextDocument& document) const;
    // The text between two document positions, e.g. a selection for the clipboard. Each
    // paragraph break inside the range is written as \par.
    QByteArray write(const QTextDocument& document, int from, int to) const;

    // Qt keeps tab positions in pixels of a 96 dpi device; RTF counts twips (1/1440 inch).
    static int twipsFromTabPosition(qreal position) { return qRound(position * 15.0); }

private:
    QByteArray write(const QTextDocument& document, int from, int to, bool whole) const;
};

} // namespace vellix
