// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user's own words ("Add to Dictionary"): one list for every language, since the words a
// user adds are mostly names and terms that read the same in all of them. Kept as UTF-8 text,
// one word a line, in the user's data folder.

#include <QSet>
#include <QString>

namespace vellix {

class PersonalWordList {
public:
    // The list's file in the user's data folder (~/.local/share/vellix/words.txt).
    static QString defaultPath();

    explicit PersonalWordList(QString path = defaultPath());

    // Reads the file again; a missing or unreadable file gives an empty list.
    void load();
    bool contains(const QString& word) const { return words_.contains(word); }
    // Adds the word and writes the list whole. Returns 0, or the errno of the failed write,
    // in which case the word is not added and the file is as it was.
    int add(const QString& word);
    const QString& path() const { return path_; }
    int size() const { return static_cast<int>(words_.size()); }
    const QSet<QString>& words() const { return words_; }

private:
    QString path_;
    QSet<QString> words_;
};

} // namespace vellix
