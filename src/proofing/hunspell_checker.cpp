// SPDX-License-Identifier: GPL-3.0-or-later
#include "proofing/hunspell_checker.h"

#include "proofing/personal_word_list.h"

#include <QFile>
#include <QFileInfo>
#include <hunspell/hunspell.hxx>

namespace vellix {

namespace {

// The SET line of an .aff file; Hunspell's default is ISO8859-1.
QString declaredEncoding(const QString& affPath)
{
    // Reads the .aff line by line and returns the value after the first SET, upper-cased, so "SET
    // utf-8" gives "UTF-8". A file that cannot be opened gives an empty string, and a file without
    // SET gives ISO8859-1. readLine(4096) reads at most 4095 bytes at a time, so a longer line is
    // taken in pieces.
    QFile file(affPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    while (!file.atEnd()) {
        const QByteArray line = file.readLine(4096).trimmed();
        if (line.startsWith("SET ") || line.startsWith("SET\t"))
            return QString::fromLatin1(line.mid(4).trimmed()).toUpper();
    }
    return QStringLiteral("ISO8859-1");
}

} // namespace

HunspellChecker::HunspellChecker(const QString& base, const PersonalWordList* personal)
    : personal_(personal)
{
    const QString aff = base + QStringLiteral(".aff");
    const QString dic = base + QStringLiteral(".dic");
    // Without either file hunspell_ stays null, so isValid() is false and every look-up finds no
    // word and no suggestions.
    if (!QFileInfo::exists(aff) || !QFileInfo::exists(dic))
        return;
    encoding_ = declaredEncoding(aff);
    // Dashes and underscores are dropped before comparing, so "UTF-8" and "UTF8", or "ISO8859-1"
    // and "ISO_8859_1", reach the same fast path.
    const QString normal = QString(encoding_).remove(u'-').remove(u'_');
    utf8_ = normal == QStringLiteral("UTF8");
    latin1_ = normal == QStringLiteral("ISO88591") || normal == QStringLiteral("LATIN1");
    if (!utf8_ && !latin1_ && !QStringEncoder(encoding_.toLatin1().constData()).isValid())
        return;  // an encoding this program cannot write: no dictionary rather than wrong words
    hunspell_ = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(),
                                           QFile::encodeName(dic).constData());
}

HunspellChecker::~HunspellChecker() = default;

bool HunspellChecker::toDictionary(const QString& word, std::string& out) const
{
    if (utf8_) {
        out = word.toStdString();
        return true;
    }
    if (latin1_) {
        // Any character above U+00FF makes the word unrepresentable, e.g. "œ" (U+0153); without
        // this check toLatin1() would put '?' in its place and look up a different word.
        for (QChar c : word)
            if (c.unicode() > 0xFF)
                return false;
        out = word.toLatin1().toStdString();
        return true;
    }
    // Other encodings get a fresh encoder per word; hasError() then reports a character the
    // encoding lacks, and the word counts as absent.
    QStringEncoder encoder(encoding_.toLatin1().constData());
    const QByteArray bytes = encoder.encode(word);
    if (encoder.hasError())
        return false;
    out = bytes.toStdString();
    return true;
}

QString HunspellChecker::fromDictionary(const std::string& text) const
{
    const QByteArray bytes = QByteArray::fromStdString(text);
    if (utf8_)
        return QString::fromUtf8(bytes);
    if (latin1_)
        return QString::fromLatin1(bytes);
    QStringDecoder decoder(encoding_.toLatin1().constData());
    return decoder.decode(bytes);
}

bool HunspellChecker::isCorrect(const QString& word) const
{
    // The personal list is asked first, with the word as given, so the user's words count even
    // without an open dictionary or when the encoding cannot hold them.
    if (personal_ && personal_->contains(word))
        return true;
    std::string encoded;
    if (!hunspell_ || !toDictionary(word, encoded))
        return false;
    return hunspell_->spell(encoded);
}

QStringList HunspellChecker::suggestions(const QString& word) const
{
    // Suggestions come from the dictionary only; the personal list plays no part here.
    std::string encoded;
    if (!hunspell_ || !toDictionary(word, encoded))
        return {};
    QStringList result;
    for (const std::string& s : hunspell_->suggest(encoded))
        result << fromDictionary(s);
    return result;
}

} // namespace vellix
