// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The clipboard as the text window's copy offers it: the selection as plain text (line feeds
// between paragraphs), as HTML for Qt programs and as Rich Text for word processors.

class QMimeData;

namespace vellix {

class RichEdit;

// The selection of the edit in every form the clipboard offers; the caller owns the result.
QMimeData* selectionMimeData(const RichEdit& edit);
// Puts the selection onto the clipboard; nothing happens without a selection.
void copySelectionToClipboard(const RichEdit& edit);

} // namespace vellix
