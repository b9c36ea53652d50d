// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which language a text is read in, and the synthesiser voice for it.
//
// The pen knows the language it was reading (its text language, once the configuration has
// been read from it); failing that the language the user proofreads the text in is the best
// guess; failing that the user's own interface language. Indexes are the program's language
// order: 0 German, 1 English, 2 French, 3 Spanish, 4 Italian; anything else is "not known".

#include <QString>

namespace vellix::speech {

inline constexpr int kReadingLanguages = 5;

int readingLanguage(int penTextLanguage, int dictionaryLanguage, int interfaceLanguage);

// The synthesiser's name of the language ("de", "en", ...); English for an unknown index.
QString voiceLanguage(int language);

// The voice name the synthesiser selects: the language, and the variant after a "+" when one
// is chosen ("de+f2").
QString voiceName(int language, const QString& variant);

} // namespace vellix::speech
