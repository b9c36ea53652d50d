// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How often each word occurs in the text being checked, split as the doubt finder splits
// words. Between two candidates that the misreadings explain alike, the one the text itself
// uses more often is the likelier, and a word the dictionary lacks that the text uses again
// and again is a term of that text, not a misreading.

#include <QHash>
#include <QString>

class QTextDocument;

namespace vellix {

class WordCounts {
public:
    WordCounts() = default;
    explicit WordCounts(const QString& text);
    static WordCounts of(const QTextDocument& doc);

    int count(const QString& word) const { return counts_.value(word, 0); }
    void add(const QString& word, int times = 1);
    bool isEmpty() const { return counts_.isEmpty(); }

private:
    QHash<QString, int> counts_;
};

} // namespace vellix
