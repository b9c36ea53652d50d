// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The stored design data of a window's translation component: its language count, its
// table of words, its do-not-translate list and its per-language window fonts.
//
// Each window's table lives in a small UTF-8 text file built into the program:
//
//     # comment
//     window = T_Main
//     languages = 5
//     charset = MS Sans Serif,1        (once per language, optional)
//     donot = datendir                 (repeatable)
//
//     [Beenden1]
//     de = &Beenden
//     en = E&xit
//     fr = &Quitter
//     es = &Salir
//     it = &Esci
//
// A block starts with its key in brackets (the text between the first "[" and the last
// "]"), then one line per language. A value runs to the end of its line, surrounding blanks
// removed; a value wrapped in double quotes keeps what lies between them, blanks included,
// so `en = "Scan "` ends in a blank and `de = ""` is empty. Every block must give every
// language exactly once: a table that lacks a text is refused rather than shown half
// translated.

#include <QString>
#include <QStringList>
#include <optional>

namespace vellix {

struct TranslationTable {
    QString window;          // the window class the table belongs to
    int languages = 0;       // number of language columns
    QStringList words;       // flat: key, then one text per language, entry after entry
    QStringList doNot;
    QStringList charSets;

    qsizetype entrySize() const { return languages + 1; }
    qsizetype entryCount() const { return entrySize() > 0 ? words.size() / entrySize() : 0; }
};

// Language codes of the table files, in the order of the language index.
const QStringList& tableLanguageCodes();

// Parses the text of a table file; on failure returns nothing and sets *error to a message
// naming the line.
std::optional<TranslationTable> parseTranslationTable(const QString& text, QString* error = nullptr);

// The table built into the program for a window ("T_Main", ...).
std::optional<TranslationTable> builtInTable(const QString& window, QString* error = nullptr);

// The windows that have a built-in table, in the order the program creates them.
const QStringList& builtInTableWindows();

} // namespace vellix
