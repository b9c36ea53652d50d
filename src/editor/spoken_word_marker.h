// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SpokenWordMarker: shows the word being read aloud in the text window, and keeps it in view.
// Only a mark on the screen: the document, its undo history and its modified flag never know.
//
// WordHighlight is the program's own marker: it paints the word's background in the text
// window's viewport, before the text is drawn over it.

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QVector>

class QTextEdit;

namespace vellix {

class SpokenWordMarker {
public:
    virtual ~SpokenWordMarker() = default;
    // Marks document positions [position, position + length); length 0 takes the mark away.
    virtual void markWord(int position, int length) = 0;
};

class WordHighlight final : public QObject, public SpokenWordMarker {
    Q_OBJECT
public:
    explicit WordHighlight(QTextEdit* edit);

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

    QPointer<QTextEdit> edit_;
    int position_ = 0;
    int length_ = 0;
    QVector<QRectF> painted_;
};

} // namespace vellix
