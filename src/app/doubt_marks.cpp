// SPDX-License-Identifier: GPL-3.0-or-later
#include "doubt_marks.h"

#include "editor/rich_edit.h"
#include "editor/t_info.h"
#include "proofing/doubt_finder.h"
#include "proofing/proofing_context.h"

#include <QTextDocument>

namespace vellix {

namespace {

const QColor kSpellingColor(0xD0, 0x10, 0x10);
const QColor kQualityColor(0xE0, 0x70, 0x00);

} // namespace

// Turns the doubtful words the finder returns between from and to into marks. A word flagged
// misspelled gets the wavy red mark even if it is also lowQuality, and a word flagged neither gets
// no mark. An empty or reversed range returns nothing without asking the finder.
std::vector<TextMarker> doubtMarks(const DoubtFinder& finder, const QTextDocument& document, int from, int to)
{
    std::vector<TextMarker> marks;
    if (to <= from)
        return marks;
    for (const DoubtfulWord& word : finder.inRange(document, from, to)) {
        if (word.misspelled)
            marks.push_back({word.position, word.length, MarkerStyle::Wavy, kSpellingColor});
        else if (word.lowQuality)
            marks.push_back({word.position, word.length, MarkerStyle::Dotted, kQualityColor});
    }
    return marks;
}

int countDoubtfulWords(const DoubtFinder& finder, const QTextDocument& document)
{
    // Counts every word the finder returns for the whole document, 0 to characterCount, including
    // any word doubtMarks would leave unmarked.
    return static_cast<int>(finder.inRange(document, 0, document.characterCount()).size());
}

void showDoubtfulWords(RichEdit* text, T_Info* info, ProofingContext& proofing)
{
    // The lambdas keep only this address, so the proofing context must outlive the text window's
    // marker source and the info box's provider.
    ProofingContext* context = &proofing;
    text->setMarkerSource([text, context](int from, int to) {
        // An empty window asks for nothing, so that the dictionary is opened only once there
        // is text to check.
        if (to <= from)
            return std::vector<TextMarker>{};
        return doubtMarks(context->finder(), *text->document(), from, to);
    });
    // Assigning replaces any earlier changed callback. Each change of the context then refreshes
    // the markers, which asks the marker source again.
    context->changed = [text] { text->refreshMarkers(); };
    if (info)
        info->setDoubtfulWordsProvider([text, context] { return countDoubtfulWords(context->finder(), *text->document()); });
}

} // namespace vellix
