// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// RichEdit: the text window. A QTextEdit that offers the operations the program's parts use,
// with the semantics they rely on:
//  - positions and lengths count a paragraph break as two characters (CR LF), so the text,
//    its length, the selection and the find results all agree with the CR LF text;
//  - "insertion attributes" are the formatting that the next inserted or typed text gets;
//  - the format switch (rich or plain) decides how the document is read and written.
//
// The implementation is spread over a few files by concern: rich_edit.cpp (text, positions,
// selection, attributes), rich_edit_io.cpp (files and RTF), rich_edit_layout.cpp (tab stops,
// find, line count), rich_edit_print.cpp (printing), rich_edit_markers.cpp (marks drawn over
// the text that are no part of it) and editing_clipboard.cpp (what copy and paste carry).

#include "text_marker.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QTextCharFormat>
#include <QTextEdit>

#include <utility>

class QPainter;
class QPrinter;
class QTextCursor;

namespace vellix {

class LongRunWrap;

class RichEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit RichEdit(QWidget* parent = nullptr);

    // --- text and positions (a paragraph break counts two: CR LF) ---
    QString text() const;                 // whole text, breaks as "\r\n"
    void setText(const QString& text);    // "\r\n", "\n" and "\r" each break a line
    int textLength() const;               // == text().size(), without building the text
    bool isEmptyText() const { return textLength() == 0; }

    // Converts between CR LF positions and positions of the underlying QTextDocument.
    // A CR LF position between CR and LF maps to the end of its paragraph.
    int toDocumentPosition(int crlfPosition) const;
    int toCrlfPosition(int documentPosition) const;

    // --- selection ---
    int selStart() const;
    void setSelStart(int start);          // collapses the selection at start
    int selLength() const;
    void setSelLength(int length);        // selects from selStart on
    void select(int start, int length);
    QString selText() const;              // breaks as "\r\n"
    // Replaces the selection by the text in the insertion attributes; caret behind it.
    void setSelText(const QString& text);
    void clearSelection();                // deletes the selected text
    void collapseSelection();             // selection length 0, caret at selStart

    // --- insertion attributes ---
    QTextCharFormat insertionAttributes() const;
    void setInsertionAttributes(const QTextCharFormat& format);
    void setInsertFontName(const QString& family);
    void setInsertPointSize(qreal points);
    void setInsertColor(const QColor& color);
    void setInsertBold(bool bold);
    void setInsertItalic(bool italic);
    // Inserts text at the caret with the given format (fast path for the pen's text).
    void insertFormatted(const QString& text, const QTextCharFormat& format);

    // --- document state ---
    bool isModified() const;
    void setModified(bool modified);
    bool isPlainTextMode() const { return plainTextMode_; }
    void setPlainTextMode(bool plain) { plainTextMode_ = plain; }
    bool wordWrap() const;
    void setWordWrap(bool wrap);
    // True while a run of characters without a break opportunity makes wrapped lines break
    // anywhere instead of at word boundaries (see long_run_wrap.h).
    bool breaksLinesAnywhere() const;

    // --- layout (rich_edit_layout.cpp) ---
    // Tab stops of the paragraphs of the selection, in points; at most 32 are kept.
    // An empty list returns to the default spacing.
    void setParagraphTabStops(const QList<qreal>& points);
    QList<qreal> paragraphTabStops() const;
    // Case-insensitive forward search in [start, start + length) (CR LF positions);
    // returns the CR LF position of the hit or -1.
    int findText(const QString& needle, int start, int length) const;
    // Lines as laid out (every wrapped line counts), without an empty last line.
    int lineCount() const;

    // --- files (rich_edit_io.cpp); failures raise vellix::Error ---
    // Reads the file in the current format: rich text mode takes RTF and falls back to
    // plain text when the file is no RTF; plain mode reads plain text (UTF-8, else
    // Windows-1252). Clears the modified flag.
    void loadFromFile(const QString& path);
    // Writes the document in the current format, atomically (the old file stays whole
    // when the write fails). Does not touch the modified flag.
    void saveToFile(const QString& path) const;
    // RTF of the whole document or of the selection (for the clipboard).
    QByteArray toRtf(bool selectionOnly = false) const;
    // Plain text with CR LF breaks, as saved in plain mode (UTF-8).
    QByteArray toPlainBytes() const;

    // --- marks over the text (rich_edit_markers.cpp) ---
    // Marks are drawn over the visible part of the text only and never enter the document,
    // its history or its files. The source is asked, whenever a part of the window is
    // painted, for the marks touching that part's document positions [from, to).
    void setMarkerSource(MarkerSource source);
    void refreshMarkers(); // the source's answers have changed
    bool markersShown() const { return markersShown_; }
    void setMarkersShown(bool shown);
    // The document range [first, last) that the window shows now.
    std::pair<int, int> visibleRange() const;

    // --- printing (rich_edit_print.cpp) ---
    // Prints the document onto the printer inside the print area (device units of the
    // printer), under the given job title.
    void print(QPrinter& printer, const QRect& printArea, const QString& jobTitle) const;

protected:
    // Copies typed with the keyboard (Ctrl+C, Ctrl+X, drag) carry Rich Text too, like the
    // menu commands.
    QMimeData* createMimeDataFromSelection() const override;
    // Only the program's own copies bring the pen's quality classes with them.
    void insertFromMimeData(const QMimeData* source) override;
    // Typed text was not read by the pen: it never takes the quality class of the
    // character before it.
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Long paragraphs keep the glyphs of their layout (rich_edit_layout.cpp).
    void keepGlyphsOfLongParagraphs(int from, int removed, int added);
    // The insertion attributes without a quality class, for text that comes in typed.
    void dropQualityOfInsertion();
    // The document range [first, last) of the lines that a viewport rectangle touches.
    std::pair<int, int> rangeOf(const QRect& viewportRect) const;
    void paintMarkers(QPainter& painter, const std::vector<TextMarker>& markers, int from, int to,
                      bool backgrounds) const;

    bool plainTextMode_ = false;
    LongRunWrap* longRunWrap_ = nullptr;
    MarkerSource markerSource_;
    bool markersShown_ = true;
};

} // namespace vellix
