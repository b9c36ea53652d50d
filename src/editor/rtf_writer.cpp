// SPDX-License-Identifier: GPL-3.0-or-later
#include "rtf_writer.h"

#include "platform/cp1252.h"
#include "rtf_font_name.h"
#include "scan_quality.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>

#include <algorithm>

namespace vellix {

namespace {

// The formatting of one run as RTF numbers it.
struct RunFormat {
    int font = 0;        // index into the font table
    int halfPoints = 24;
    int color = 0;       // index into the colour table; 0: automatic
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int quality = kNoScanQuality; // the pen's quality class, or none
};

QString familyOf(const QTextCharFormat& format)
{
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.front().isEmpty())
        return families.front();
    // Formats made with the older single-family property still name their font there.
    return format.property(QTextFormat::FontFamily).toString();
}

void appendNumber(QByteArray& out, int value)
{
    out += QByteArray::number(value);
}

// Appends text, escaped for RTF. Characters outside Windows-1252 become \uN followed by a
// '?' as the one-byte fallback that \uc1 announces; UTF-16 surrogates go out one by one,
// as word processors write them.
void appendText(QByteArray& out, QStringView text)
{
    static constexpr char hex[] = "0123456789abcdef";
    for (QChar qc : text) {
        const char16_t ch = qc.unicode();
        switch (ch) {
        case u'\\': out += "\\\\"; continue;
        case u'{': out += "\\{"; continue;
        case u'}': out += "\\}"; continue;
        case u'\t': out += "\\tab "; continue;
        case QChar::LineSeparator: out += "\\line "; continue;
        case QChar::ObjectReplacementCharacter: continue; // an image or object: not kept
        default: break;
        }
        if (ch < 0x20)
            continue; // control characters have no place in the text
        if (ch < 0x80) {
            out += static_cast<char>(ch);
            continue;
        }
        const int byte = unicodeToCp1252(ch);
        if (byte >= 0) {
            out += "\\'";
            out += hex[byte >> 4];
            out += hex[byte & 15];
        } else {
            out += "\\u";
            appendNumber(out, static_cast<std::int16_t>(ch)); // RTF numbers are signed 16-bit
            out += '?';
        }
    }
}

class Tables {
public:
    explicit Tables(const QTextDocument& document)
        : defaultFamily_(cleanRtfFontName(document.defaultFont().family()))
        , defaultPoints_(document.defaultFont().pointSizeF() > 0 ? document.defaultFont().pointSizeF() : 12.0)
    {
        if (defaultFamily_.isEmpty())
            defaultFamily_ = QStringLiteral("Arial");
        indexOf(fontIndex_, fonts_, defaultFamily_); // the default font is \f0
    }

    // The RTF numbers of a fragment's formatting. Fragments share a few formats of the
    // document's format collection, so each format is looked at once.
    RunFormat add(const QTextFragment& fragment)
    {
        const int index = fragment.charFormatIndex();
        const auto known = byFormatIndex_.constFind(index);
        if (known != byFormatIndex_.cend())
            return *known;
        const RunFormat run = add(fragment.charFormat());
        byFormatIndex_.insert(index, run);
        return run;
    }

    RunFormat add(const QTextCharFormat& format)
    {
        RunFormat run;
        const QString family = cleanRtfFontName(familyOf(format));
        if (!family.isEmpty())
            run.font = indexOf(fontIndex_, fonts_, family);
        const qreal points = format.fontPointSize() > 0 ? format.fontPointSize() : defaultPoints_;
        run.halfPoints = std::clamp(qRound(points * 2), 2, 3276);
        if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
            run.color = indexOf(colorIndex_, colors_, format.foreground().color().rgb() & 0xFFFFFF) + 1;
        run.bold = format.fontWeight() > QFont::Medium;
        run.italic = format.fontItalic();
        run.underline = format.fontUnderline();
        run.strike = format.fontStrikeOut();
        run.quality = scanQuality(format);
        return run;
    }

    void writeHeader(QByteArray& out) const
    {
        out += "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
        for (int i = 0; i < fonts_.size(); ++i) {
            out += "{\\f";
            appendNumber(out, i);
            out += "\\fnil\\fcharset0 ";
            appendText(out, fonts_.at(i));
            out += ";}";
        }
        out += "}\r\n{\\colortbl ;";
        for (QRgb rgb : colors_) {
            out += "\\red";
            appendNumber(out, qRed(rgb));
            out += "\\green";
            appendNumber(out, qGreen(rgb));
            out += "\\blue";
            appendNumber(out, qBlue(rgb));
            out += ';';
        }
        out += "}\r\n{\\*\\generator Vellix;}\\viewkind4\\uc1\r\n";
    }

private:
    QString defaultFamily_;
    qreal defaultPoints_;
    // The position of a value in its table, appended when new.
    template <typename T>
    static int indexOf(QHash<T, int>& index, QList<T>& table, const T& value)
    {
        const auto it = index.constFind(value);
        if (it != index.cend())
            return *it;
        const int position = static_cast<int>(table.size());
        table.append(value);
        index.insert(value, position);
        return position;
    }

    QList<QString> fonts_;
    QHash<QString, int> fontIndex_;
    QList<QRgb> colors_;
    QHash<QRgb, int> colorIndex_;
    QHash<int, RunFormat> byFormatIndex_;
};

// Writes the control words that take the formatting from `now` to `next`.
void appendFormatChange(QByteArray& out, RunFormat& now, const RunFormat& next)
{
    // The quality class goes into an ignorable destination of its own, which other readers
    // skip whole; this program's reader takes it as a formatting of the group around it. The
    // closing brace ends it, so no blank follows.
    if (now.quality != next.quality) {
        out += "{\\*\\vellixq";
        if (next.quality != kNoScanQuality)
            appendNumber(out, next.quality);
        out += '}';
        now.quality = next.quality;
    }
    const qsizetype before = out.size();
    auto flag = [&out](bool& current, bool wanted, const char* on, const char* off) {
        if (current != wanted) {
            out += wanted ? on : off;
            current = wanted;
        }
    };
    if (now.font != next.font) {
        out += "\\f";
        appendNumber(out, next.font);
        now.font = next.font;
    }
    if (now.halfPoints != next.halfPoints) {
        out += "\\fs";
        appendNumber(out, next.halfPoints);
        now.halfPoints = next.halfPoints;
    }
    if (now.color != next.color) {
        out += "\\cf";
        appendNumber(out, next.color);
        now.color = next.color;
    }
    flag(now.bold, next.bold, "\\b", "\\b0");
    flag(now.italic, next.italic, "\\i", "\\i0");
    flag(now.underline, next.underline, "\\ul", "\\ulnone");
    flag(now.strike, next.strike, "\\strike", "\\strike0");
    if (out.size() != before)
        out += ' '; // ends the last control word, so the text may start with a letter
}

void appendParagraphFormat(QByteArray& out, const QTextBlockFormat& format)
{
    out += "\\pard";
    const Qt::Alignment alignment = format.alignment() & Qt::AlignHorizontal_Mask;
    if (alignment & Qt::AlignRight)
        out += "\\qr";
    else if (alignment & Qt::AlignHCenter)
        out += "\\qc";
    else if (alignment & Qt::AlignJustify)
        out += "\\qj";
    for (const QTextOption::Tab& tab : format.tabPositions()) {
        switch (tab.type) {
        case QTextOption::RightTab: out += "\\tqr"; break;
        case QTextOption::CenterTab: out += "\\tqc"; break;
        case QTextOption::DelimiterTab: out += "\\tqdec"; break;
        case QTextOption::LeftTab: break;
        }
        out += "\\tx";
        appendNumber(out, RtfWriter::twipsFromTabPosition(tab.position));
    }
    out += ' ';
}

} // namespace

QByteArray RtfWriter::write(const QTextDocument& document) const
{
    return write(document, 0, document.characterCount() - 1, true);
}

QByteArray RtfWriter::write(const QTextDocument& document, int from, int to) const
{
    return write(document, from, to, false);
}

QByteArray RtfWriter::write(const QTextDocument& document, int from, int to, bool whole) const
{
    const int last = document.characterCount() - 1; // the final paragraph mark is no text
    from = std::clamp(from, 0, last);
    to = std::clamp(to, from, last);

    // Two passes: the tables come first in the file but are known only after the text.
    struct Run {
        RunFormat format;
        int position;
        int length;
    };
    Tables tables(document);
    QList<QList<Run>> paragraphs;
    QList<QTextBlock> blocks;
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        QList<Run> runs;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int start = std::max(from, fragment.position());
            const int end = std::min(to, fragment.position() + fragment.length());
            if (end > start)
                runs.append({tables.add(fragment), start, end - start});
        }
        paragraphs.append(runs);
        blocks.append(block);
        // A selection that ends right before a paragraph takes no part of it.
        if (!whole && block.next().isValid() && block.next().position() == to)
            break;
    }

    QByteArray out;
    out.reserve((to - from) + (to - from) / 4 + 512);
    tables.writeHeader(out);
    RunFormat now; // RTF starts with font 0, 12 pt, automatic colour, nothing set
    for (int i = 0; i < blocks.size(); ++i) {
        const QTextBlock& block = blocks.at(i);
        appendParagraphFormat(out, block.blockFormat());
        const QString text = block.text();
        for (const Run& run : paragraphs.at(i)) {
            appendFormatChange(out, now, run.format);
            appendText(out, QStringView(text).mid(run.position - block.position(), run.length));
        }
        // The document's paragraphs each end with \par, the last one too, as word
        // processors write them; a selection carries the breaks it covers.
        const int breakPosition = block.position() + block.length() - 1;
        if (whole || breakPosition < to)
            out += "\\par\r\n";
    }
    out += "}\r\n";
    return out;
}

} // namespace vellix
