// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SpokenWordMarker: shows the word being read aloud in the text window, and keeps it in view.
// Only a mark on the screen: the document, its undo history and its modified flag never know.
//
// WordHighlight fills the word's background through the text window's marks (the same layer
// that shows doubtful words), and keeps the marks of others beside it. With the marks switched
// off in the settings it paints the word itself: that switch is about proofreading, and a
// reader who follows the voice with the eye still needs to see where it is.

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QVector>

#include "editor/text_marker.h"

namespace vellix {

class SpokenWordMarker {
public:
    virtual ~SpokenWordMarker() = default;
    // Marks document positions [position, position + length); length 0 takes the mark away.
    virtual void markWord(int position, int length) = 0;
};

class RichEdit;

class WordHighlight final : public QObject, public SpokenWordMarker {
    Q_OBJECT
public:
    // Becomes the text window's source of marks.
    explicit WordHighlight(RichEdit* edit);

    // The other marks of the text window (the doubtful words): whoever shows them hands
    // their source here instead of to the text window, so that both are drawn.
    void setUnderlyingSource(MarkerSource source);

    void markWord(int position, int length) override;
    int position() const { return position_; }
    int length() const { return length_; }
    // Where the mark is painted, in viewport coordinates (one rectangle per line it covers).
    QVector<QRectF> markRects() const;
    QColor colour() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void repaintMark();
    void keepInView();

    QPointer<RichEdit> edit_;
    MarkerSource underlying_;
    int position_ = 0;
    int length_ = 0;
    QVector<QRectF> painted_;
};

} // namespace vellix
