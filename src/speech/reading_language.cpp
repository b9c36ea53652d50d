// SPDX-License-Identifier: GPL-3.0-or-later
#include "speech/reading_language.h"

namespace vellix::speech {

namespace {
// Only indexes 0 to 4 are known.
bool known(int language) { return language >= 0 && language < kReadingLanguages; }
} // namespace

// The first known index among the pen, dictionary and interface languages wins. For example, (-1,
// 2, 0) gives 2, French. When none of the three is known, the result is 1, English.
int readingLanguage(int penTextLanguage, int dictionaryLanguage, int interfaceLanguage)
{
    if (known(penTextLanguage))
        return penTextLanguage;
    if (known(dictionaryLanguage))
        return dictionaryLanguage;
    return known(interfaceLanguage) ? interfaceLanguage : 1;
}

QString voiceLanguage(int language)
{
    static const char* const names[kReadingLanguages] = {"de", "en", "fr", "es", "it"};
    // An unknown index is read with the English name.
    return QString::fromLatin1(known(language) ? names[language] : names[1]);
}

QString voiceName(int language, const QString& variant)
{
    const QString base = voiceLanguage(language);
    // The variant is trimmed, so a variant of only spaces gives the bare language. For example,
    // (0, " f2 ") gives "de+f2".
    return variant.trimmed().isEmpty() ? base : base + QLatin1Char('+') + variant.trimmed();
}

} // namespace vellix::speech
