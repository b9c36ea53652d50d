// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Support for the RTF tests: read RTF into a fresh document and describe a document as its
// paragraphs and formatted runs, so that a comparison prints both sides on failure.

#include "editor/rtf_reader.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>
#include <ostream>

// Readable strings in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace rtftest {

struct TextRun {
    QString text;
    QString family;     // empty: no family set
    qreal points = 0;   // 0: no size set
    QColor color;       // invalid: automatic
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    friend bool operator==(const TextRun&, const TextRun&) = default;

    // Builders, so that a table of expected runs reads as text and what is set on it.
    TextRun& in(const QString& f, qreal pt) { family = f; points = pt; return *this; }
    TextRun& colored(const QColor& c) { color = c; return *this; }
    TextRun& b() { bold = true; return *this; }
    TextRun& i() { italic = true; return *this; }
    TextRun& u() { underline = true; return *this; }
    TextRun& s() { strike = true; return *this; }
};

inline TextRun run(const QString& text, const QString& family = {}, qreal points = 0)
{
    TextRun r;
    r.text = text;
    return r.in(family, points);
}

inline std::ostream& operator<<(std::ostream& os, const TextRun& r)
{
    return os << '"' << r.text.toStdString() << "\" " << r.family.toStdString() << ' ' << r.points
              << "pt " << (r.color.isValid() ? r.color.name().toStdString() : "auto")
              << (r.bold ? " b" : "") << (r.italic ? " i" : "") << (r.underline ? " u" : "")
              << (r.strike ? " s" : "");
}

inline QString familyOf(const QTextCharFormat& f)
{
    const QStringList families = f.fontFamilies().toStringList();
    return families.isEmpty() ? f.property(QTextFormat::FontFamily).toString() : families.front();
}

inline TextRun runOf(const QString& text, const QTextCharFormat& f)
{
    TextRun r;
    r.text = text;
    r.family = familyOf(f);
    r.points = f.fontPointSize();
    if (f.hasProperty(QTextFormat::ForegroundBrush))
        r.color = f.foreground().color();
    r.bold = f.fontWeight() >= QFont::Bold;
    r.italic = f.fontItalic();
    r.underline = f.fontUnderline();
    r.strike = f.fontStrikeOut();
    return r;
}

// Runs of equal formatting, merged across fragment boundaries.
inline QList<TextRun> runsOf(const QTextBlock& block)
{
    QList<TextRun> runs;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const TextRun r = runOf(it.fragment().text(), it.fragment().charFormat());
        if (!runs.isEmpty()) {
            TextRun merged = runs.back();
            merged.text = r.text;
            if (merged == r) {
                runs.back().text += r.text;
                continue;
            }
        }
        runs.append(r);
    }
    return runs;
}

inline QList<TextRun> runsOf(const QTextDocument& doc)
{
    QList<TextRun> runs;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b != doc.begin())
            runs.append(run(QStringLiteral("\n")));
        runs += runsOf(b);
    }
    return runs;
}

// Paragraphs joined by '\n'; a manual line break shows as '\v'.
inline QString plainOf(const QTextDocument& doc)
{
    QStringList paragraphs;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        paragraphs << b.text();
    QString text = paragraphs.join(QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\v'));
    return text;
}

struct Read {
    std::unique_ptr<QTextDocument> doc = std::make_unique<QTextDocument>();
    bool ok = false;
    QString error;
};

inline Read readRtf(QByteArrayView rtf)
{
    Read r;
    QTextCursor cursor(r.doc.get());
    vellix::RtfReader reader;
    r.ok = reader.read(rtf, cursor);
    r.error = reader.errorString();
    return r;
}

} // namespace rtftest
