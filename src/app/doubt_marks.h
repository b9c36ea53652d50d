// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The doubtful words of the text as marks over the text window: a wavy line under a
// misspelled word, a dotted one under a word with a character the pen was unsure of (a word
// that is both takes the wavy line, as the spelling is what the user must look at first).

#include "editor/text_marker.h"

class QTextDocument;

namespace vellix {

class DoubtFinder;
class ProofingContext;
class RichEdit;
class T_Info;

std::vector<TextMarker> doubtMarks(const DoubtFinder& finder, const QTextDocument& document, int from, int to);
// The doubtful words of the whole text.
int countDoubtfulWords(const DoubtFinder& finder, const QTextDocument& document);

// The text window marks what the proofing context finds doubtful, and looks again whenever
// the context changes; the information box counts the doubtful words.
void showDoubtfulWords(RichEdit* text, T_Info* info, ProofingContext& proofing);

} // namespace vellix
