// SPDX-License-Identifier: GPL-3.0-or-later
#include "tool_icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

namespace vellix {

namespace {

// Returns the theme icon name that toolIcon looks up; a null result means toolIcon always falls
// back to the drawn icon.
const char* themeName(ToolIcon icon)
{
    switch (icon) {
    case ToolIcon::New: return "document-new";
    case ToolIcon::Open: return "document-open";
    case ToolIcon::Save: return "document-save";
    case ToolIcon::Print: return "document-print";
    case ToolIcon::Cut: return "edit-cut";
    case ToolIcon::Copy: return "edit-copy";
    case ToolIcon::Paste: return "edit-paste";
    case ToolIcon::Find: return "edit-find";
    case ToolIcon::WordWrap: return "format-justify-fill";
    case ToolIcon::TabWidth: return "format-indent-more";
    case ToolIcon::Table: return "x-office-spreadsheet";
    case ToolIcon::ReadAloud: return "audio-volume-high";
    case ToolIcon::Proofread: return "tools-check-spelling";
    case ToolIcon::PenFetch:
    case ToolIcon::PenErase: return nullptr;  // nothing in the themes looks like the pen
    }
    // Reached only for a value outside the listed enumerators, since every case returns; null then
    // sends toolIcon to the drawn icon as well.
    return nullptr;
}

// Draws the glyphs on a 16 x 16 grid, scaled to the requested size.
class DrawnIconEngine final : public QIconEngine {
public:
    // The engine keeps only the icon kind; both colors are worked out again on each paint, so one
    // engine serves every mode and size.
    explicit DrawnIconEngine(ToolIcon icon) : icon_(icon) {}

    // QIcon copies its engine through clone, and the copy needs only the kind because ink_ and
    // accent_ are set again on each paint.
    QIconEngine* clone() const override { return new DrawnIconEngine(icon_); }

    // Draws through paint into a transparent pixmap of exactly the requested size, so a pixmap and
    // direct painting look the same; for 32 x 32, paint scales the 16-unit grid by 2 on both axes.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        QPainter& p = *painter;
        // save and restore hand the caller's painter back unchanged, since the transform, pen and
        // brush are all changed by draw and its helpers.
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(rect.topLeft());
        // Each axis is scaled on its own: a 24 x 16 rect stretches x by 1.5 and y by 1.0, so a
        // rect that is not square distorts the glyph.
        p.scale(rect.width() / 16.0, rect.height() / 16.0);
        // Only the Disabled mode changes the colors; every other mode and both states draw alike.
        const bool off = mode == QIcon::Disabled;
        // ink_ and accent_ must be set before draw runs, because the const helpers read them; that
        // is why the fields are mutable.
        ink_ = off ? QColor(0xa0, 0xa0, 0xa0) : QColor(0x30, 0x30, 0x30);
        accent_ = off ? QColor(0xc8, 0xc8, 0xc8) : QColor(0x2a, 0x6f, 0xd6);
        draw(p);
        p.restore();
    }

private:
    // Outlines a page whose top right corner is cut off by 3 units, filled white; with x 3 and w
    // 10 the top edge runs to 10, then slants to (13, y + 3). The ink pen and the white brush stay
    // set for the caller.
    void sheet(QPainter& p, qreal x, qreal y, qreal w, qreal h) const
    {
        QPainterPath path;
        path.moveTo(x, y);
        path.lineTo(x + w - 3, y);
        path.lineTo(x + w, y + 3);
        path.lineTo(x + w, y + h);
        path.lineTo(x, y + h);
        path.closeSubpath();
        p.setPen(QPen(ink_, 1));
        p.setBrush(Qt::white);
        p.drawPath(path);
    }

    // Draws n strokes of width w, step units apart from y on; Copy's call gives three lines at y
    // 8, 10.5 and 13. Only the pen is set, and the brush does not affect lines.
    void lines(QPainter& p, qreal x, qreal y, qreal w, int n, qreal step = 2.5) const
    {
        p.setPen(QPen(ink_, 1));
        for (int i = 0; i < n; ++i)
            p.drawLine(QPointF(x, y + i * step), QPointF(x + w, y + i * step));
    }

    // Shared by both pen icons, which then add their own sign over the lower right.
    void pen(QPainter& p) const
    {
        // The reading pen, lying diagonally, tip at the lower left.
        QPainterPath body;
        body.moveTo(2, 12);
        body.lineTo(11, 3);
        body.lineTo(13.5, 5.5);
        body.lineTo(4.5, 14.5);
        body.closeSubpath();
        p.setPen(QPen(ink_, 1));
        p.setBrush(accent_);
        p.drawPath(body);
        p.setBrush(ink_);
        p.drawEllipse(QPointF(2.5, 13.5), 1.2, 1.2);
    }

    // Works in the 16-unit grid that paint set up; a shape drawn later covers the ones before it.
    void draw(QPainter& p) const
    {
        switch (icon_) {
        case ToolIcon::New:
            sheet(p, 3, 1.5, 10, 13);
            break;
        case ToolIcon::Open: {
            QPainterPath folder;
            folder.moveTo(1, 4); folder.lineTo(6, 4); folder.lineTo(7, 5.5); folder.lineTo(14, 5.5);
            folder.lineTo(14, 13.5); folder.lineTo(1, 13.5); folder.closeSubpath();
            p.setPen(QPen(ink_, 1));
            p.setBrush(QColor(0xf2, 0xc9, 0x4c));
            p.drawPath(folder);
            break;
        }
        case ToolIcon::Save:
            p.setPen(QPen(ink_, 1));
            p.setBrush(accent_);
            p.drawRect(QRectF(2, 2, 12, 12));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(4.5, 2, 7, 4.5));
            p.drawRect(QRectF(4, 9, 8, 5));
            break;
        case ToolIcon::Print:
            // Paper top, then a body that keeps the ink pen left by sheet, then a paper bottom
            // drawn over the body's lower edge; this order makes the sheet come out of the
            // printer.
            sheet(p, 4.5, 1.5, 7, 5);
            p.setBrush(QColor(0xd0, 0xd0, 0xd0));
            p.drawRect(QRectF(1.5, 6.5, 13, 6));
            sheet(p, 4.5, 10, 7, 4.5);
            break;
        case ToolIcon::Cut:
            p.setPen(QPen(ink_, 1.3));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(4.5, 12), 2.2, 2.2);
            p.drawEllipse(QPointF(11.5, 12), 2.2, 2.2);
            p.drawLine(QPointF(6, 10.5), QPointF(11, 1.5));
            p.drawLine(QPointF(10, 10.5), QPointF(5, 1.5));
            break;
        case ToolIcon::Copy:
            // The second sheet is drawn after the first, so it covers it, and the three lines fall
            // inside the front sheet.
            sheet(p, 1.5, 1.5, 8, 10);
            sheet(p, 6.5, 4.5, 8, 10);
            lines(p, 8.5, 8, 4, 3);
            break;
        case ToolIcon::Paste:
            p.setPen(QPen(ink_, 1));
            p.setBrush(QColor(0xc8, 0x9b, 0x5a));
            p.drawRect(QRectF(2, 2.5, 10, 12));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(5, 1.5, 4, 2.5));
            // The sheet comes last, so it lies on top of both the board and the clip.
            sheet(p, 7, 6.5, 7.5, 8);
            break;
        case ToolIcon::Find:
            p.setPen(QPen(ink_, 1.6));
            p.setBrush(QColor(0xc8, 0xe6, 0xff));
            p.drawEllipse(QPointF(6.5, 6.5), 4.2, 4.2);
            p.setPen(QPen(ink_, 2.4, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(9.8, 9.8), QPointF(14, 14));
            break;
        case ToolIcon::WordWrap: {
            lines(p, 1.5, 3, 13, 1);
            p.setPen(QPen(ink_, 1));
            QPainterPath back;
            back.moveTo(1.5, 7.5); back.lineTo(11, 7.5);
            // The arc starts at the top of the 5 x 5 rect, at 90 degrees, and sweeps 180 degrees
            // clockwise to its bottom at y 12.5; the path then runs back left to x 6, where the
            // two short strokes below form the arrow head.
            back.arcTo(QRectF(9, 7.5, 5, 5), 90, -180);
            back.lineTo(6, 12.5);
            p.setBrush(Qt::NoBrush);
            p.drawPath(back);
            p.drawLine(QPointF(6, 12.5), QPointF(8, 10.5));
            p.drawLine(QPointF(6, 12.5), QPointF(8, 14.5));
            break;
        }
        case ToolIcon::TabWidth:
            lines(p, 1.5, 2.5, 13, 1);
            p.setPen(QPen(accent_, 1.5));
            p.drawLine(QPointF(1.5, 8), QPointF(10, 8));
            p.drawLine(QPointF(7.5, 5.5), QPointF(10, 8));
            p.drawLine(QPointF(7.5, 10.5), QPointF(10, 8));
            p.setPen(QPen(ink_, 1.5));
            p.drawLine(QPointF(12, 5), QPointF(12, 11));
            lines(p, 1.5, 13.5, 13, 1);
            break;
        case ToolIcon::Table:
            p.setPen(QPen(ink_, 1));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(1.5, 2.5, 13, 11));
            p.drawLine(QPointF(6, 2.5), QPointF(6, 13.5));
            p.drawLine(QPointF(10.5, 2.5), QPointF(10.5, 13.5));
            p.drawLine(QPointF(1.5, 6), QPointF(14.5, 6));
            p.drawLine(QPointF(1.5, 10), QPointF(14.5, 10));
            break;
        case ToolIcon::ReadAloud: {
            // A loudspeaker with two sound waves.
            p.setPen(QPen(ink_, 1));
            p.setBrush(ink_);
            const QPointF speaker[] = {{2, 6}, {5, 6}, {9, 2.5}, {9, 13.5}, {5, 10}, {2, 10}};
            p.drawPolygon(speaker, 6);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(accent_, 1.3));
            // drawArc takes angles in sixteenths of a degree, so each arc runs from -60 to +60
            // degrees and opens to the right of the speaker; the taller second rect gives the
            // outer wave.
            p.drawArc(QRectF(8, 5, 4, 6), -60 * 16, 120 * 16);
            p.drawArc(QRectF(8, 2.5, 7, 11), -60 * 16, 120 * 16);
            break;
        }
        case ToolIcon::Proofread:
            // Lines of text with a wavy mark under one word and a tick.
            lines(p, 1.5, 3, 12, 2);
            p.setPen(QPen(QColor(0xd0, 0x30, 0x30), 1.2));
            // x takes the values 2, 4, 6 and 8: four zigzag teeth, each 2 units wide, covering x 2
            // to 10.
            for (int x = 2; x < 9; x += 2) {
                p.drawLine(QPointF(x, 10.5), QPointF(x + 1, 9.5));
                p.drawLine(QPointF(x + 1, 9.5), QPointF(x + 2, 10.5));
            }
            p.setPen(QPen(QColor(0x1e, 0x8c, 0x3a), 2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(9, 11.5), QPointF(11, 14));
            p.drawLine(QPointF(11, 14), QPointF(15, 8));
            break;
        case ToolIcon::PenFetch:
            pen(p);
            // Draws a downward arrow ending at (12.5, 14.5), beside the pen's body.
            p.setPen(QPen(QColor(0x1e, 0x8c, 0x3a), 1.8));
            p.drawLine(QPointF(12.5, 8.5), QPointF(12.5, 14.5));
            p.drawLine(QPointF(10, 12), QPointF(12.5, 14.5));
            p.drawLine(QPointF(15, 12), QPointF(12.5, 14.5));
            break;
        case ToolIcon::PenErase:
            pen(p);
            // Draws an X over the lower right, crossing at (12, 12).
            p.setPen(QPen(QColor(0xc6, 0x28, 0x28), 1.8));
            p.drawLine(QPointF(9.5, 9.5), QPointF(14.5, 14.5));
            p.drawLine(QPointF(14.5, 9.5), QPointF(9.5, 14.5));
            break;
        }
    }

    // The only state that lasts between paints.
    ToolIcon icon_;
    mutable QColor ink_;
    mutable QColor accent_;
};

} // namespace

// QIcon takes ownership of the engine, so the new engine is not deleted here.
QIcon drawnToolIcon(ToolIcon icon)
{
    return QIcon(new DrawnIconEngine(icon));
}

// Asks hasThemeIcon first, so an icon the current theme lacks falls back to the drawn one instead
// of becoming an empty icon.
QIcon toolIcon(ToolIcon icon)
{
    const char* name = themeName(icon);
    if (name && QIcon::hasThemeIcon(QLatin1String(name)))
        return QIcon::fromTheme(QLatin1String(name));
    return drawnToolIcon(icon);
}

} // namespace vellix
