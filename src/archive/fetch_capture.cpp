// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/fetch_capture.h"

#include "editor/rtf_writer.h"
#include "editor/scan_quality.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace vellix::archive {

QString plainText(const QTextDocument& document, int from, int to)
{
    // QTextCursor only takes a non-const document, but this cursor only selects and reads, so the
    // document stays as it was.
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    QString text = cursor.selectedText();
    // selectedText() gives paragraph breaks as U+2029 and soft line breaks as U+2028, and both
    // become a line feed so the plain text searches and exports as ordinary lines.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

FetchBody captureFetch(const QTextDocument& document, int from, int to, int scans)
{
    FetchBody body;
    // characterCount() includes the closing paragraph separator, so the last usable position is
    // one less; `to` is never put before `from`, so a reversed or empty range yields an empty
    // body.
    from = std::clamp(from, 0, document.characterCount() - 1);
    to = std::clamp(to, from, document.characterCount() - 1);
    body.plain = plainText(document, from, to);
    body.rtf = RtfWriter().write(document, from, to);

    int runs = 0;
    bool inRun = false;
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Only the part of a fragment inside [from, to) counts: a fragment covering 10..25
            // with from 15 and to 20 adds 5 characters.
            const int start = std::max(from, fragment.position());
            const int end = std::min(to, fragment.position() + fragment.length());
            if (start >= end)
                continue;
            const int quality = scanQuality(fragment.charFormat());
            // A scanQuality outside 0..3 means no class: such characters end a run and are left
            // out of the counts.
            if (quality >= 0 && quality <= 3) {
                body.quality[quality] += end - start;
                if (!inRun)
                    ++runs;
                inRun = true;
            } else {
                inRun = false;
            }
        }
        inRun = false; // a paragraph break parts scans too
    }
    // A count from the caller wins; only a negative one uses the runs counted here.
    body.scans = scans >= 0 ? scans : runs;
    return body;
}

} // namespace vellix::archive
