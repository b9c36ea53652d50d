// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A help document: one HTML file per interface language, identified by the help file name
// the program switches between ("Vellx_d.hlp" ... "Vellx_i.hlp"). Its topics are the
// <h2><a name="..."></a>Title</h2> sections; comments right after a heading give the
// topic's context numbers and keywords:
//
//     <h2><a name="konfiguration"></a>Lesestift-Konfiguration</h2>
//     <!-- context: 5 -->
//     <!-- keywords: konfiguration; Version; Batterie -->
//
// Topic names are the same in every language, so the windows can name them.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vellix {

struct HelpTopic {
    QString name;          // the anchor
    QString title;
    QList<int> contexts;
    QStringList keywords;
};

struct HelpIndexEntry {
    QString keyword;
    QString topic;         // topic name
};

class HelpDocument {
public:
    // The built-in document of a help file name, or nothing for an unknown file.
    static std::optional<HelpDocument> load(const QString& helpFile);
    static HelpDocument fromHtml(const QString& html);

    const QString& html() const { return html_; }
    const QString& title() const { return title_; }
    const QList<HelpTopic>& topics() const { return topics_; }

    // Lookups; names and keywords compare without regard to case.
    const HelpTopic* topic(const QString& name) const;
    const HelpTopic* topicForContext(int context) const;
    // The topic a keyword leads to when it is a keyword, a topic name or a title.
    const HelpTopic* topicForKeyword(const QString& keyword) const;

    // The keyword index (keywords and topic titles), sorted, those beginning with prefix.
    QList<HelpIndexEntry> index(const QString& prefix = {}) const;

private:
    QString html_;
    QString title_;
    QList<HelpTopic> topics_;
};

} // namespace vellix
