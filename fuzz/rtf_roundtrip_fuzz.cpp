// SPDX-License-Identifier: GPL-3.0-or-later
// Whatever the reader makes of the input, the writer must write it so that reading it again
// gives the same paragraphs, text and formatting, the pen's quality classes included.
#include "editor/rtf_reader.h"
#include "editor/rtf_writer.h"
#include "editor/scan_quality.h"
#include "fuzz_application.h"

#include <QByteArray>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

// Paragraph formats, and the text of each run of equal formatting, in a form that compares
// whole documents. Runs are joined where the formatting does not change, since two readings
// may cut them differently.
QString describe(const QTextDocument& doc)
{
    const QString defaultFamily = doc.defaultFont().family();
    QString out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        out += QStringLiteral("\n<p");
        for (const QTextOption::Tab& t : b.blockFormat().tabPositions())
            out += QStringLiteral(" tab%1:%2").arg(vellix::RtfWriter::twipsFromTabPosition(t.position)).arg(t.type);
        out += QStringLiteral(" align%1>").arg(int(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask));
        QString lastKey;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            QString text = it.fragment().text();
            text.remove(QChar::ObjectReplacementCharacter); // an object: not written
            if (text.isEmpty())
                continue;
            QString family = f.fontFamilies().toStringList().value(0);
            if (family.isEmpty())
                family = defaultFamily; // written as the document's default font
            const QString key = QStringLiteral("{%1|%2|%3|%4%5%6%7|q%8}")
                                    .arg(family).arg(f.fontPointSize())
                                    .arg(f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color().name() : QString())
                                    .arg(f.fontWeight() > QFont::Medium).arg(f.fontItalic())
                                    .arg(f.fontUnderline()).arg(f.fontStrikeOut())
                                    .arg(vellix::scanQuality(f));
            if (key != lastKey)
                out += key;
            lastKey = key;
            out += text;
        }
    }
    return out;
}

bool readInto(QTextDocument& doc, const QByteArray& rtf)
{
    doc.setUndoRedoEnabled(false);
    QTextCursor cursor(&doc);
    vellix::RtfReader reader;
    return reader.read(rtf, cursor);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    startFuzzApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (!vellix::RtfReader::isRtf(input))
        input.prepend("{\\rtf1 ");
    QTextDocument first;
    if (!readInto(first, input))
        return 0;
    const QByteArray written = vellix::RtfWriter().write(first);
    QTextDocument second;
    if (!readInto(second, written)) {
        std::fprintf(stderr, "the written RTF does not read\n");
        __builtin_trap();
    }
    const QString a = describe(first);
    const QString b = describe(second);
    if (a != b) {
        std::fprintf(stderr, "round trip changed the document:\n%s\n---\n%s\n", qPrintable(a), qPrintable(b));
        __builtin_trap();
    }
    return 0;
}
