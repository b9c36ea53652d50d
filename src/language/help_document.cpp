// SPDX-License-Identifier: GPL-3.0-or-later
#include "help_document.h"
#include "resources.h"

#include <QCollator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextDocumentFragment>

#include <algorithm>

namespace vellix {

namespace {

// Strips tags and entities and folds runs of whitespace into single spaces, so that titles compare
// and list as plain text.
QString plainText(const QString& html)
{
    return QTextDocumentFragment::fromHtml(html).toPlainText().simplified();
}

} // namespace

std::optional<HelpDocument> HelpDocument::load(const QString& helpFile)
{
    initLanguageResources();
    // Only the base name counts: "Vellx_e.hlp" looks up ":/vellix/language/help/Vellx_e.html",
    // whatever the directory or extension.
    const QString base = QFileInfo(helpFile).completeBaseName();
    if (base.isEmpty())
        return std::nullopt;
    QFile file(QStringLiteral(":/vellix/language/help/%1.html").arg(base));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The resource is read as UTF-8; a file that cannot be opened gives no document rather than an
    // empty one.
    return fromHtml(QString::fromUtf8(file.readAll()));
}

HelpDocument HelpDocument::fromHtml(const QString& html)
{
    HelpDocument doc;
    doc.html_ = html;

    // The lazy match with dot-matches-everything takes the first title, even when it spans lines.
    static const QRegularExpression titleRe(QStringLiteral("<title>(.*?)</title>"),
                                            QRegularExpression::DotMatchesEverythingOption);
    if (const auto m = titleRe.match(html); m.hasMatch())
        doc.title_ = plainText(m.captured(1));

    // Group 3 takes only the comments that follow the heading with nothing but whitespace between;
    // a comment after other text belongs to no topic.
    static const QRegularExpression headingRe(
        QStringLiteral("<h2><a name=\"([^\"]+)\"></a>(.*?)</h2>((?:\\s*<!--.*?-->)*)"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression commentRe(QStringLiteral("<!--\\s*(\\w+)\\s*:(.*?)-->"),
                                              QRegularExpression::DotMatchesEverythingOption);
    for (auto it = headingRe.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        HelpTopic topic;
        topic.name = m.captured(1);
        topic.title = plainText(m.captured(2));
        // Example: "<!-- context: 5;7 -->" gives kind "context" and values "5" and "7"; values
        // that are not integers are dropped, and other kinds are ignored.
        for (auto c = commentRe.globalMatch(m.captured(3)); c.hasNext();) {
            const auto comment = c.next();
            const QString kind = comment.captured(1);
            const QStringList values = comment.captured(2).split(QLatin1Char(';'), Qt::SkipEmptyParts);
            for (const QString& value : values) {
                if (kind == QLatin1String("context")) {
                    bool ok = false;
                    const int n = value.trimmed().toInt(&ok);
                    if (ok)
                        topic.contexts.append(n);
                } else if (kind == QLatin1String("keywords") && !value.trimmed().isEmpty()) {
                    topic.keywords.append(value.trimmed());
                }
            }
        }
        doc.topics_.append(topic);
    }
    return doc;
}

const HelpTopic* HelpDocument::topic(const QString& name) const
{
    for (const HelpTopic& t : topics_) {
        // The first matching topic wins, so a later topic with the same anchor is never found by
        // name.
        if (t.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

const HelpTopic* HelpDocument::topicForContext(int context) const
{
    for (const HelpTopic& t : topics_) {
        if (t.contexts.contains(context))
            return &t;
    }
    return nullptr;
}

const HelpTopic* HelpDocument::topicForKeyword(const QString& keyword) const
{
    const QString key = keyword.trimmed();
    if (key.isEmpty())
        return nullptr;
    // Names are tried across all topics first, then titles and keywords topic by topic, so a
    // keyword that is also a later topic's name leads to that topic.
    if (const HelpTopic* t = topic(key))
        return t;
    for (const HelpTopic& t : topics_) {
        if (t.title.compare(key, Qt::CaseInsensitive) == 0)
            return &t;
        for (const QString& k : t.keywords) {
            if (k.compare(key, Qt::CaseInsensitive) == 0)
                return &t;
        }
    }
    return nullptr;
}

QList<HelpIndexEntry> HelpDocument::index(const QString& prefix) const
{
    QList<HelpIndexEntry> entries;
    const QString start = prefix.trimmed();
    const auto add = [&](const QString& keyword, const QString& topic) {
        // An empty prefix matches every title and keyword.
        if (!keyword.startsWith(start, Qt::CaseInsensitive))
            return;
        // The same keyword twice for one topic, differing only in case, is listed once; under
        // different topics it is listed once per topic.
        for (const HelpIndexEntry& e : entries) {
            if (e.topic == topic && e.keyword.compare(keyword, Qt::CaseInsensitive) == 0)
                return;
        }
        entries.append({keyword, topic});
    };
    for (const HelpTopic& t : topics_) {
        add(t.title, t.name);
        for (const QString& k : t.keywords)
            add(k, t.name);
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The stable sort keeps entries that collate equal in document order.
    std::stable_sort(entries.begin(), entries.end(), [&](const HelpIndexEntry& a, const HelpIndexEntry& b) {
        return collator.compare(a.keyword, b.keyword) < 0;
    });
    return entries;
}

} // namespace vellix
