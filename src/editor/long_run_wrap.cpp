// SPDX-License-Identifier: GPL-3.0-or-later
#include "long_run_wrap.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextOption>

#include <algorithm>

namespace vellix {

namespace {

// Where the line breaker may end a line: after a blank, a tab, a line or paragraph separator, a
// zero-width space. No-break spaces hold their neighbours together. Other opportunities (after a
// hyphen, between ideographs) are not counted: counting too few only switches to breaking
// anywhere a little early, counting one too many would let a long run through.
bool isBreakOpportunity(QChar ch)
{
    switch (ch.unicode()) {
    case 0x00A0: // no-break space
    case 0x2007: // figure space
    case 0x202F: // narrow no-break space
        return false;
    case 0x200B: // zero-width space
        return true;
    default:
        return ch.isSpace();
    }
}

// A change of the window's text this large is checked by reading the whole document.
constexpr int kLargeChange = 8 * LongRunWrap::kLongRun;

// After text was removed, whether a long run is left is checked once the typing pauses.
constexpr int kRecheckDelayMs = 500;

} // namespace

LongRunWrap::LongRunWrap(QTextEdit* edit)
    : QObject(edit)
    , edit_(edit)
{
    recheck_.setSingleShot(true);
    recheck_.setInterval(kRecheckDelayMs);
    connect(&recheck_, &QTimer::timeout, this, &LongRunWrap::adaptToDocument);
    connect(edit_->document(), &QTextDocument::contentsChange, this, &LongRunWrap::contentsChanged);
    setBreakAnywhere(false);
}

bool LongRunWrap::hasLongRun(QStringView text)
{
    int run = 0;
    for (const QChar ch : text) {
        run = isBreakOpportunity(ch) ? 0 : run + 1;
        if (run >= kLongRun)
            return true;
    }
    return false;
}

bool LongRunWrap::hasLongRun(const QTextDocument& document)
{
    // Paragraphs are separate runs: their break ends any run.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.length() > kLongRun && hasLongRun(block.text()))
            return true;
    }
    return false;
}

void LongRunWrap::prepareFor(QStringView text)
{
    recheck_.stop();
    setBreakAnywhere(hasLongRun(text));
}

void LongRunWrap::adaptToDocument()
{
    recheck_.stop();
    setBreakAnywhere(hasLongRun(*edit_->document()));
}

void LongRunWrap::setBreakAnywhere(bool anywhere)
{
    anywhere_ = anywhere;
    // The document lays itself out anew when its wrap mode changes; the text edit keeps the
    // mode for a document it gets later.
    edit_->setWordWrapMode(anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
}

void LongRunWrap::contentsChanged(int from, int removed, int added)
{
    if (anywhere_) {
        // Only a removal can take the last long run away; a short text cannot hold one.
        if (removed > 0) {
            if (edit_->document()->characterCount() <= kLongRun)
                adaptToDocument();
            else
                recheck_.start();
        }
        return;
    }
    // An insertion can lengthen a run, and so can a removal: of the blank between two runs,
    // or of a paragraph break (the pen's text joins the pieces it cut a paragraph into).
    if (removed <= 0 && added <= 0)
        return;
    if (added > kLargeChange ? hasLongRun(*edit_->document()) : longRunAround(from, added))
        setBreakAnywhere(true);
}

bool LongRunWrap::longRunAround(int from, int added) const
{
    // A run that the change made long lies within kLongRun characters of the changed text, or
    // inside it. Reading character by character keeps a keystroke in a long paragraph from
    // copying the paragraph.
    const QTextDocument* doc = edit_->document();
    const int first = std::max(0, from - kLongRun);
    const int last = std::min(doc->characterCount() - 1, from + added + kLongRun);
    int run = 0;
    for (int pos = first; pos < last; ++pos) {
        run = isBreakOpportunity(doc->characterAt(pos)) ? 0 : run + 1;
        if (run >= kLongRun)
            return true;
    }
    return false;
}

} // namespace vellix
