// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Puts the fetched scans into the text window.
//
// Each character comes with its own colour and size, so it cannot be written as one string.
// Writing it straight into a visible QTextEdit lays the whole paragraph out again for every
// insertion, and a fetch with a blank separator is one ever-growing paragraph: the cost per
// character grows with the text. The writer therefore collects the characters of whole
// blocks as runs of equal format and writes them in one edit block:
//  - while the text window is shown, at most every `minIntervalMs`, and never more often
//    than leaves the window `costFactor` times the time its last write took;
//  - while it is collapsed or hidden and nobody watches the text arrive, when the fetch
//    ends or stalls for a second (a hidden QTextEdit lays its text out all the same).
// Before any user input reaches the program (a key, a click, a close) the waiting text is
// written out, so every command sees the whole text. Everything the link asks (length of the
// text, removal of the last block) answers for the written and the waiting text alike.
//
// The text goes to the caret where the fetch began and stays together there even when the
// caret is moved meanwhile; the removal of the last block takes away exactly what that block
// wrote, line breaks (two positions each in the text window) included.
//
// A shown window lays out the whole paragraph again each time text is added to it, so with
// a blank as separator (one paragraph for the whole fetch) every write would cost more than
// the one before. While the window is shown the writer therefore cuts a long paragraph into
// pieces for the time of the fetch: a temporary paragraph break goes exactly where a line
// of the laid-out text starts, which changes nothing on the screen, and only the last piece
// is laid out again. The pieces are joined again before anyone else gets to the text (the
// end of the fetch, user input, a resize of the window); the length the writer reports
// never counts them. A fetch is one step for undo, so no state with a temporary break can
// be undone to.

#include "editor/rich_edit.h"
#include "settings/pc_settings.h"
#include "core/fetched_formats.h"
#include "core/fetched_text.h"
#include "text_block.h"

#include <QPointer>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace vellix {

class LinkClock;

class PenTextWriter : public FetchedText {
public:
    static constexpr int kStallMs = 1000;

    PenTextWriter(RichEdit* textWindow, LinkClock& clock);
    ~PenTextWriter() override;

    void setTextWindow(RichEdit* textWindow);
    RichEdit* textWindow() const { return edit_; }
    void setCommitPolicy(int minIntervalMs, int costFactor);
    // Paragraph length from which a shown window gets temporary breaks.
    void setSplitLength(int length) { splitLength_ = std::max(2, length); }
    // The text window is collapsed for the fetch: nobody watches the text arrive.
    void setWindowHidden(bool hidden) override { windowHidden_ = hidden; }

    // Starts a fetch at the caret: collapses the selection and sets the insertion font name,
    // bold and italic, the format every fetched character builds on.
    void beginFetch(const QString& fontName, bool bold, bool italic) override;
    // Marks where the next block starts: removeLastBlock() removes what follows the mark.
    void markBlockStart() override;
    void insert(char16_t ch, const CharAttributes& attributes) override;
    // Removes what was inserted since the last mark, then marks again; returns it.
    WrittenText removeLastBlock() override;

    // The text window's length in its own positions (a line break counts two), waiting text
    // included.
    int textLength() const override;
    bool hasPendingText() const { return !pending_.isEmpty(); }

    // Writes the waiting text out when the policy says it is time. `quietMs` is how long the
    // caller expects to have nothing else to do (the pen is still sending, say): a shown
    // window's write and the repaint after it wait for such a pause, twice as long as the
    // last write took, for up to one more interval, so that they do not hold up the pen.
    void commitIfDue(int quietMs = std::numeric_limits<int>::max()) override;
    // Writes the waiting text out now and joins the pieces of a cut paragraph.
    void commit() override;
    // commit(), or, while an edit of the writer's own is running (a resize it caused sends
    // its events at once), soon after that edit; the joining stays in the writer's undo step.
    void commitWhenIdle();
    // Temporary paragraph breaks in the text window now.
    int temporaryBreaks() const;

private:
    struct Run {
        int start;
        CharAttributes attributes;
    };
    bool insertionPointValid() const;
    void watchInput(bool on);
    void writeOut(bool whole);
    void beginEdit(QTextCursor& cursor);
    void endEdit(QTextCursor& cursor);
    void cutGrowingParagraph(const QTextCursor& insertion);
    void joinPieces();
    bool isTextViewport(const QObject* object) const;
    class InputWatch;

    QPointer<RichEdit> edit_;
    LinkClock& clock_;
    int minIntervalMs_ = 250;
    int costFactor_ = 4;
    // Long enough that the window shows its scroll bar (a cut made before it appeared
    // would no longer lie where a line starts), short enough to lay out in a few ms.
    int splitLength_ = 16384;
    bool windowHidden_ = false;

    FetchedFormats formats_;
    QTextCursor insert_;                    // where the fetched text goes
    std::optional<QTextCursor> blockStart_; // the mark, once it lies in the written text
    int blockStartPending_ = 0;             // the mark inside the waiting text

    QString pending_;
    int pendingBreaks_ = 0;
    std::vector<Run> runs_;
    WrittenText block_; // what was inserted since the mark
    std::int64_t lastCommitMs_ = 0;
    std::int64_t lastCommitCostMs_ = 0;
    std::int64_t lastInsertMs_ = 0;
    std::unique_ptr<InputWatch> inputWatch_;
    bool watching_ = false;
    std::vector<QTextCursor> splits_;       // just before each temporary paragraph break
    int undoStepsAfterWrite_ = -1;          // the undo steps right after the writer's last edit
    int editDepth_ = 0;                     // inside beginEdit .. endEdit
    bool commitAfterEdit_ = false;          // input came while an edit ran: commit when it ends
    qreal cutWidth_ = 0;                    // the text width the cuts were made at
};

} // namespace vellix
