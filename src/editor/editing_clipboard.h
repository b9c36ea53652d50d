// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The clipboard as the text window's copy offers it: the selection as plain text (line feeds
// between paragraphs), as HTML for Qt programs and as Rich Text for word processors, and the
// Rich Text once more under the program's own type, which alone brings the pen's quality
// classes back in a paste: text from other programs was not read by the pen.

class QMimeData;

namespace vellix {

class RichEdit;

constexpr const char* kInternalTextMimeType = "application/x-vellix-rich-text";

// The selection of the edit in every form the clipboard offers; the caller owns the result.
QMimeData* selectionMimeData(const RichEdit& edit);
// Puts the selection onto the clipboard; nothing happens without a selection.
void copySelectionToClipboard(const RichEdit& edit);

} // namespace vellix
