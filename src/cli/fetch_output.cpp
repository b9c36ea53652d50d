// SPDX-License-Identifier: GPL-3.0-or-later
#include "fetch_output.h"

#include "editor/rtf_writer.h"
#include "recorded_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextDocument>

namespace vellix::cli {

namespace {

QByteArray plainText(const QTextDocument& document)
{
    // As the program saves a text file: a manual line break is a line break there too.
    QString plain = document.toPlainText();
    // Manual line breaks, written as U+2028 or a vertical tab, become CRLF. Paragraph ends keep
    // the "\n" that toPlainText gives.
    plain.replace(QChar::LineSeparator, QLatin1String("\r\n"));
    plain.replace(QLatin1Char('\v'), QLatin1String("\r\n"));
    return plain.toUtf8();
}

QByteArray json(const RecordedText& text, const FetchFacts& facts)
{
    const auto& chars = text.chars();
    QJsonArray scans;
    for (const auto& [first, last] : text.scans()) {
        QString scanText;
        QJsonArray characters;
        for (int i = first; i < last; ++i) {
            const RecordedChar& c = chars[i];
            // Each ch is a single UTF-16 unit, so one QChar per recorded character.
            scanText += QChar(c.ch);
            QJsonObject one;
            one[QStringLiteral("char")] = QString(QChar(c.ch));
            // The attribute byte is split: the top two bits give quality, the low two bits give
            // size. For example, 194 (0xC2) gives quality 3 and size 2. The whole byte is kept as
            // well.
            one[QStringLiteral("quality")] = c.attributes.attribute >> 6;
            one[QStringLiteral("size")] = c.attributes.attribute & 0x03;
            one[QStringLiteral("attribute")] = c.attributes.attribute;
            characters.append(one);
        }
        QJsonObject scan;
        scan[QStringLiteral("text")] = scanText;
        scan[QStringLiteral("characters")] = characters;
        scans.append(scan);
    }
    QJsonObject pen;
    pen[QStringLiteral("device")] = facts.device;
    pen[QStringLiteral("com")] = facts.comNumber;
    pen[QStringLiteral("baud")] = facts.baud;
    QJsonObject root;
    root[QStringLiteral("pen")] = pen;
    root[QStringLiteral("fetchedAt")] = facts.fetchedAt;
    root[QStringLiteral("complete")] = facts.complete;
    root[QStringLiteral("characters")] = facts.characters;
    root[QStringLiteral("blocksRepeated")] = facts.repeats;
    // The same text the Txt format writes, CRLF breaks included, decoded back from its UTF-8.
    root[QStringLiteral("text")] = QString::fromUtf8(plainText(text.document()));
    root[QStringLiteral("scans")] = scans;
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace

QByteArray formatFetch(const RecordedText& text, FetchFormat format, const FetchFacts& facts)
{
    const QTextDocument& document = text.document();
    switch (format) {
    case FetchFormat::Txt: return plainText(document);
    // RTF and HTML are written from the same document, so they carry every character's format.
    case FetchFormat::Rtf: return RtfWriter().write(document);
    case FetchFormat::Html: return document.toHtml().toUtf8();
    case FetchFormat::Json: return json(text, facts);
    }
    // Reached only for a value outside the enumeration; yields an empty output.
    return {};
}

} // namespace vellix::cli
