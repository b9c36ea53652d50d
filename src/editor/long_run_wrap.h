// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// LongRunWrap: keeps the line breaking of a text window linear in the length of a paragraph.
//
// The toolkit's line breaker, when it may break at word boundaries, measures the whole word that
// follows the start of every line before it gives up and breaks the word anywhere. A paragraph
// with a "word" of a million characters (a file without a single blank, the closing braces of
// a deeply nested RTF file read as plain text) thus costs the rest of the word for each of its
// thousands of lines: the window froze for half a minute and more. Breaking anywhere measures
// only the line it fills.
//
// So while the document holds a run of kLongRun characters or more without a break opportunity,
// the window breaks lines anywhere; otherwise at word boundaries (long words still break
// anywhere there, as before). Only the display changes: the text stays as it is.

#include <QObject>
#include <QStringView>
#include <QTimer>

class QTextDocument;
class QTextEdit;

namespace vellix {

class LongRunWrap : public QObject {
    Q_OBJECT
public:
    // Shorter runs cost the word-boundary breaker little: about kLongRun² / (2 · characters of a
    // line) measured characters per run.
    static constexpr int kLongRun = 1000;

    explicit LongRunWrap(QTextEdit* edit);

    // Whether the text has a run of at least kLongRun characters without a break opportunity.
    static bool hasLongRun(QStringView text);
    static bool hasLongRun(const QTextDocument& document);

    // Chooses the line breaking for a text about to replace the document, so that the view lays
    // it out only once; call after clearing the old text and before inserting the new one.
    void prepareFor(QStringView text);
    // Chooses the line breaking for the document as it is.
    void adaptToDocument();
    // True while lines break anywhere.
    bool breaksAnywhere() const { return anywhere_; }

private:
    void setBreakAnywhere(bool anywhere);
    void contentsChanged(int from, int removed, int added);
    // Whether a run of kLongRun touches the changed range [from, from + added).
    bool longRunAround(int from, int added) const;

    QTextEdit* edit_;
    QTimer recheck_;
    bool anywhere_ = false;
};

} // namespace vellix
