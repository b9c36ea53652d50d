// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Lays a text document out for a paged device and paints it page by page inside a print
// area, in the device's own units. RichEdit::print uses it on a printer; it works on any
// paint device, so its geometry can be checked on an image.

#include <QRect>
#include <functional>

class QPainter;
class QTextDocument;

namespace vellix {

// Paints every page of doc inside area; newPage is called between two pages and returns
// false when the device cannot start another page. doc is laid out for the painter's device
// (its page size becomes the area). Returns the number of pages painted.
int paintDocumentPages(QTextDocument& doc, QPainter& painter, const QRect& area,
                       const std::function<bool()>& newPage);

// A copy of the text window's document ready for another device: fonts given in screen
// pixels are turned into points, which every device scales by its own resolution.
QTextDocument* cloneForPrinting(const QTextDocument& source, int screenDpi);

} // namespace vellix
