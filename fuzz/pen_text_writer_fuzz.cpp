// SPDX-License-Identifier: GPL-3.0-or-later
// Fetched text through the batched writer into a text window, with the link's repeats.
//
// Input: an option byte, a caret byte, a selection byte, a commit policy byte, then a stream
// of pen blocks mixed with what happens between them.
//   option bit 0: colour by quality, bit 1: size by class, bit 2: keep a blank that ends a
//   scan, bits 3-4: separator (TAB, BLANK, LF, none), bit 5: bold, bit 6: italic, bit 7: the
//   text window holds text before the fetch (which text: selection byte bits 0-1).
//   caret byte: where the caret stands when the fetch starts; selection byte bits 2-6: how
//   much is selected from there (the fetch collapses it), bit 7: the document keeps undo steps
//   (the whole fetch must then be one of them).
//   commit policy: bits 0-3 the least interval in steps of 50 ms, bits 4-5 the cost factor,
//   bit 6: the link says the window is collapsed, bit 7: the window is shown.
// Stream: 0x84 L pairs check: a block; when its check fails the link asks for it again.
// 0x06: no valid header came after a block, so the link asks for a repeat: it takes the last
// block back out and keeps it aside. 0x07: the pen sends the last good block it sent once
// more (after a repeat, its resend; otherwise a scan that happens to read the same).
// 0x05 t: t·8 ms pass and the writer commits if it is due; 0x01: a commit now; 0x08 p: the
// caret is put somewhere else; 0x0B: a key reaches the program (the waiting text must be
// written before it, and a paragraph the writer cut for a shown window joined again; 0x01
// and 0x0B count only the first sixteen times in an input);
// 0x0C n: a shown window's paragraphs are cut from 2 + n characters on (24 at the start);
// 0x0D w: the window gets another width (the first four times in an input); 0x83: the end of
// the text. Other bytes are noise.
//
// The target does with the writer what the link does with it: it marks the start of every
// block, takes a block back out on a repeat, and when the pen then sends another block than
// the one taken out, puts that one back first (also when the fetch ends).
//
// The model states the rules on its own: every good block rendered by the text stream's rules
// (separator between scans unless the text is empty or a line break is at either side,
// mapped characters with their colours and sizes, a final blank left out on request), in the
// order the pen sent them; a block taken out by a repeat and sent again renders as it did
// the first time, in its old place; one taken out and followed by another block stays. After
// every step the length the link sees must match the model, and at the end the text window
// must hold exactly the model's text at the caret where the fetch began, each character with
// its colour and size.
#include "editor/scan_quality.h"
#include "editor/rich_edit.h"
#include "fuzz_check.h"
#include "fuzz_pen_port.h"
#include "fuzz_widget_application.h"
#include "link/link_clock.h"
#include "link/pen_char_table.h"
#include "link/pen_text_writer.h"
#include "link/text_block.h"

#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

using namespace vellix;

namespace {

// A repeat gives back the insertion attributes in force before the block it takes out, not
// only its last character, so a block sent again renders exactly as the first time. Turned
// off, the target compares only the characters of the two renderings.
constexpr bool kRepeatRestoresAttributes = true;

// New widths the window takes in one input; later width bytes are read and ignored.
constexpr int kMaxResizes = 4;

// Commits of the whole text and keys in one input, together; later 0x01 and 0x0B bytes are
// read and ignored. Each of them joins the paragraphs cut for a shown window, and the next
// write lays the whole joined paragraph out again: a few hundred on a paragraph of thirty
// thousand characters took ten seconds, and more of them find nothing new. (The link commits
// the whole text only when a fetch ends or fails and when the user types.)
constexpr int kMaxWholeCommits = 16;

class FuzzClock final : public LinkClock {
public:
    std::int64_t nowMs() override { return now; }
    void processEvents() override {}
    void waitStep() override { ++now; }
    std::int64_t now = 0;
};

struct Inserted {
    QChar ch;
    CharAttributes attributes;
    friend bool operator==(const Inserted&, const Inserted&) = default;
};

// Passes the rendered characters on to the writer and keeps those since the last block mark.
class RecordingSink final : public TextSink {
public:
    explicit RecordingSink(PenTextWriter& writer) : writer_(writer) {}
    void insert(char16_t ch, const CharAttributes& attributes) override
    {
        writer_.insert(ch, attributes);
        sinceMark.push_back({QChar(ch), attributes});
    }
    void markBlockStart()
    {
        writer_.markBlockStart();
        sinceMark.clear();
    }
    std::vector<Inserted> sinceMark;

private:
    PenTextWriter& writer_;
};

int crlfLength(const std::vector<Inserted>& text)
{
    int n = 0;
    for (const Inserted& in : text)
        n += in.ch == u'\n' ? 2 : 1;
    return n;
}

bool sameText(const WrittenText& written, std::span<const Inserted> expected)
{
    if (written.text.size() != static_cast<qsizetype>(expected.size()))
        return false;
    std::size_t run = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (written.text.at(static_cast<qsizetype>(i)) != expected[i].ch)
            return false;
        while (run + 1 < written.runs.size() && written.runs[run + 1].first <= static_cast<int>(i))
            ++run;
        if (run >= written.runs.size() || written.runs[run].first > static_cast<int>(i)
            || !(written.runs[run].second == expected[i].attributes))
            return false;
    }
    return true;
}

bool sameCharacters(const std::vector<Inserted>& a, const std::vector<Inserted>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Inserted& x, const Inserted& y) { return x.ch == y.ch; });
}

QColor colorOf(ColorRef value)
{
    const auto v = static_cast<std::uint32_t>(value);
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

// What the rules carry from one block to the next.
struct StreamState {
    std::uint8_t lastChar = 10; // a fetch starts as after a line break
    CharAttributes attributes;  // no size set yet: the insertion font's own
};

// One good block by the text stream's rules.
std::vector<Inserted> renderByRules(std::span<const std::uint8_t> body, int length, bool textEmpty,
                                    const RenderSwitches& switches, const RenderPalette& palette,
                                    StreamState& state)
{
    std::vector<Inserted> out;
    state.attributes.color = 0; // black before every block, coloured characters or not
    // With L = 0 the first byte after L is the check byte; the separator rule reads it all the same.
    const std::uint8_t firstCode = body[0];
    if (!textEmpty && switches.separator != 0 && firstCode != 0x0A && state.lastChar != 0x0A) {
        // The separator is the program's, not the pen's: it carries no attribute byte.
        CharAttributes separator = state.attributes;
        separator.attribute = -1;
        out.push_back({QChar(switches.separator), separator});
    }
    for (int i = 0; i < length; ++i) {
        const std::uint8_t code = body[2 * i];
        const std::uint8_t attribute = body[2 * i + 1];
        state.lastChar = penCharTable[code];
        if (switches.showColour)
            state.attributes.color = palette.colorOfQuality[attribute >> 6];
        if (switches.showSize)
            state.attributes.pointSize = palette.sizeOfClass[attribute & 3];
        state.attributes.attribute = attribute;
        if (i == length - 1 && state.lastChar == 0x20 && !switches.showLastBlank)
            continue;
        out.push_back({QChar(penCharToUnicode(code)), state.attributes});
    }
    return out;
}

// The model of the fetch: the text it has put into the window so far.
class FetchModel {
public:
    FetchModel(const RenderSwitches& switches, bool textEmptyBefore)
        : switches_(switches), textEmptyBefore_(textEmptyBefore)
    {
    }

    // A good block from the pen; returns what it puts into the window now (a block taken
    // out before and not sent again goes back first, and is not part of it).
    std::vector<Inserted> block(const std::vector<std::uint8_t>& body, int length)
    {
        std::optional<std::vector<Inserted>> firstRendering;
        if (aside_) {
            if (aside_->body == body) {
                firstRendering = aside_->text; // the pen sends it again: it goes in its old place
            } else {
                // The pen had it: it stays, and the new block follows it.
                append(aside_->text);
                state_.lastChar = aside_->after.lastChar;
                if (kRepeatRestoresAttributes)
                    state_.attributes = aside_->after.attributes;
            }
            aside_.reset();
        }
        Block b{body, {}, state_, {}};
        b.text = renderByRules(body, length, textEmptyBefore_ && shown.empty(), switches_, palette, state_);
        b.after = state_;
        if (firstRendering) {
            FUZZ_CHECK(sameCharacters(b.text, *firstRendering));
            if (kRepeatRestoresAttributes)
                FUZZ_CHECK(b.text == *firstRendering);
        }
        append(b.text);
        last_ = b;
        return b.text;
    }

    // A block that failed its check: the next repeat asks for it, not for the one before.
    void failedBlock() { last_.reset(); }

    // A repeat: the last block goes out of the window when it put something in; returns that.
    std::vector<Inserted> repeat()
    {
        if (!last_ || last_->text.empty())
            return {};
        shown.resize(shown.size() - last_->text.size());
        shownLength_ -= crlfLength(last_->text);
        state_.lastChar = last_->before.lastChar;
        if (kRepeatRestoresAttributes)
            state_.attributes = last_->before.attributes;
        aside_ = last_;
        last_.reset();
        return aside_->text;
    }

    // The end of the fetch: a block still aside was good, it goes back.
    void end()
    {
        if (aside_)
            append(aside_->text);
        aside_.reset();
    }

    // The length of `shown` as the window counts it (a line break is two).
    int shownLength() const { return shownLength_; }

    std::vector<Inserted> shown;
    const RenderPalette palette; // distinct sizes and colours for every class

private:
    struct Block {
        std::vector<std::uint8_t> body;
        std::vector<Inserted> text;
        StreamState before, after;
    };
    void append(const std::vector<Inserted>& text)
    {
        shown.insert(shown.end(), text.begin(), text.end());
        shownLength_ += crlfLength(text);
    }
    int shownLength_ = 0;
    RenderSwitches switches_;
    bool textEmptyBefore_;
    StreamState state_;
    std::optional<Block> last_;  // the most recent block, while it is in the window
    std::optional<Block> aside_; // taken out by a repeat
};

// The whole document against the model: the text before and after the insertion point as it
// was, the fetched characters between, each in the format the fetch gave it.
void checkDocument(const QTextDocument& doc, const QString& before, int insertAt,
                   const std::vector<Inserted>& fetched, const QTextCharFormat& base, bool bold, bool italic)
{
    QString expected = before.left(insertAt);
    for (const Inserted& in : fetched)
        expected += in.ch == u'\n' ? QChar(QChar::ParagraphSeparator) : in.ch;
    expected += before.mid(insertAt);
    expected.replace(u'\n', QChar(QChar::ParagraphSeparator));
    FUZZ_CHECK(doc.toRawText() == expected);

    const int end = insertAt + static_cast<int>(fetched.size());
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const int from = std::max(f.position(), insertAt);
            const int to = std::min(f.position() + f.length(), end);
            if (from >= to)
                continue;
            const QTextCharFormat format = f.charFormat();
            FUZZ_CHECK(format.font().family() == base.font().family());
            FUZZ_CHECK((format.fontWeight() >= QFont::Bold) == bold);
            FUZZ_CHECK(format.fontItalic() == italic);
            for (int p = from; p < to; ++p) {
                const CharAttributes& a = fetched[static_cast<std::size_t>(p - insertAt)].attributes;
                FUZZ_CHECK(format.foreground().color() == colorOf(a.color));
                FUZZ_CHECK(format.fontPointSize() == (a.pointSize > 0 ? a.pointSize : base.fontPointSize()));
                FUZZ_CHECK(scanQuality(format) == (a.attribute < 0 ? kNoScanQuality : a.attribute >> 6));
            }
        }
    }
}

const QString kTextsBefore[] = {
    QStringLiteral("Vorher"),
    QStringLiteral("Zeile eins\nZeile zwei\n"),
    QStringLiteral("a\n\nb"),
    QStringLiteral("\n"),
};

// The link's side: renders with the link's own functions into the writer and keeps a block
// taken out by a repeat until the pen shows whether it sends that block again.
class LinkDriver {
public:
    LinkDriver(PenTextWriter& writer, const RenderSwitches& switches, const RenderPalette& palette)
        : writer_(writer), sink_(writer), switches_(switches), palette_(palette)
    {
    }

    // The link has just read the block; returns the characters it rendered.
    std::vector<Inserted> goodBlock(const std::vector<std::uint8_t>& body, int length)
    {
        sink_.markBlockStart();
        if (aside_) {
            if (aside_->body != body) {
                writer_.reinsert(aside_->text);
                cursor_.lastChar = aside_->after.lastChar;
                if (kRepeatRestoresAttributes)
                    cursor_.current = aside_->after.current;
            }
            aside_.reset();
            sink_.markBlockStart();
        }
        cursor_.current.color = 0;
        before_ = cursor_;
        const int count = renderTextBlock(body, length, writer_.textLength() == 0, switches_, palette_,
                                          cursor_, sink_);
        FUZZ_CHECK(count <= length + 1);
        FUZZ_CHECK(static_cast<std::size_t>(count) == sink_.sinceMark.size());
        lastBody_ = body;
        return sink_.sinceMark;
    }

    // A block whose check failed: marked, never rendered; the repeat follows.
    std::vector<Inserted> failedBlock()
    {
        sink_.markBlockStart();
        cursor_.current.color = 0;
        return repeat();
    }

    std::vector<Inserted> repeat()
    {
        const std::vector<Inserted> expected = sink_.sinceMark;
        WrittenText removed = writer_.removeLastBlock();
        FUZZ_CHECK(sameText(removed, expected));
        sink_.sinceMark.clear();
        if (!removed.isEmpty()) {
            aside_ = Aside{lastBody_, std::move(removed), cursor_};
            cursor_.lastChar = before_.lastChar;
            if (kRepeatRestoresAttributes)
                cursor_.current = before_.current;
        }
        return expected;
    }

    void end()
    {
        if (aside_)
            writer_.reinsert(aside_->text);
        aside_.reset();
    }

private:
    struct Aside {
        std::vector<std::uint8_t> body;
        WrittenText text;
        RenderCursor after;
    };
    PenTextWriter& writer_;
    RecordingSink sink_;
    RenderSwitches switches_;
    RenderPalette palette_;
    RenderCursor cursor_;
    RenderCursor before_;
    std::vector<std::uint8_t> lastBody_;
    std::optional<Aside> aside_;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    startFuzzWidgetApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    const std::uint8_t options = data[0];
    RenderSwitches switches;
    switches.showColour = options & 0x01;
    switches.showSize = options & 0x02;
    switches.showLastBlank = options & 0x04;
    static constexpr std::uint8_t separators[4] = {9, 32, 10, 0};
    switches.separator = separators[(options >> 3) & 3];
    const bool bold = options & 0x20;
    const bool italic = options & 0x40;

    RichEdit edit;
    const bool undo = data[2] & 0x80;
    edit.document()->setUndoRedoEnabled(undo);
    if (data[3] & 0x80)
        edit.show(); // a shown window takes the text in batches, a hidden one at the end
    if (options & 0x80)
        edit.setText(kTextsBefore[data[2] & 3]);
    const QString before = edit.document()->toPlainText();
    const int lengthBefore = edit.textLength();
    edit.select(data[1] % (lengthBefore + 1), (data[2] & 0x7F) >> 2);
    const int undoStepsBefore = edit.document()->availableUndoSteps();

    FuzzClock clock;
    PenTextWriter writer(&edit, clock);
    writer.setCommitPolicy((data[3] & 0x0F) * 50, (data[3] >> 4) & 3);
    writer.setWindowHidden(data[3] & 0x40);
    writer.setSplitLength(24); // short, so that short inputs see paragraphs cut and joined
    writer.beginFetch(QStringLiteral("Courier New"), bold, italic);
    const QTextCharFormat base = edit.insertionAttributes();
    const int insertAt = edit.textCursor().position();
    FUZZ_CHECK(!edit.textCursor().hasSelection());

    FetchModel model(switches, lengthBefore == 0);
    LinkDriver link(writer, switches, model.palette);
    std::optional<std::pair<std::vector<std::uint8_t>, int>> lastSent; // body and L
    bool caretMoved = false;
    int resizes = 0;
    int wholeCommits = 0;
    FuzzBytePort port(std::span<const std::uint8_t>(data + 4, size - 4));
    // By value: a block sent once more comes from `lastSent` itself.
    const auto goodBlock = [&](std::vector<std::uint8_t> body, int length) {
        const std::vector<Inserted> rendered = link.goodBlock(body, length);
        FUZZ_CHECK(rendered == model.block(body, length));
        lastSent.emplace(std::move(body), length);
    };
    while (port.byteReady()) {
        const std::uint8_t op = port.readByte();
        if (op == 0x83)
            break;
        switch (op) {
        case 0x84: {
            if (!port.byteReady())
                break;
            const int length = port.readByte();
            const std::span<const std::uint8_t> waiting =
                port.waiting(static_cast<std::size_t>(textBlockBodySize(length)));
            const std::vector<std::uint8_t> body(waiting.begin(), waiting.end());
            port.skip(body.size());
            if (textBlockCheck(body, length)) {
                goodBlock(body, length);
            } else {
                FUZZ_CHECK(link.failedBlock().empty());
                model.failedBlock();
            }
            break;
        }
        case 0x06:
            FUZZ_CHECK(link.repeat() == model.repeat());
            break;
        case 0x07:
            if (lastSent)
                goodBlock(lastSent->first, lastSent->second);
            break;
        case 0x05:
            if (port.byteReady())
                clock.now += 8 * port.readByte();
            writer.commitIfDue();
            break;
        case 0x01:
            if (++wholeCommits > kMaxWholeCommits)
                break;
            writer.commit();
            FUZZ_CHECK(!writer.hasPendingText());
            FUZZ_CHECK(writer.temporaryBreaks() == 0);
            break;
        case 0x08:
            if (port.byteReady()) {
                edit.setSelStart(port.readByte() % (edit.textLength() + 1));
                caretMoved = true;
            }
            break;
        case 0x0B: {
            if (++wholeCommits > kMaxWholeCommits)
                break;
            // Only the override query: it reaches every filter as a key does, and types nothing.
            QKeyEvent key(QEvent::ShortcutOverride, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QCoreApplication::sendEvent(&edit, &key);
            FUZZ_CHECK(!writer.hasPendingText());
            FUZZ_CHECK(writer.temporaryBreaks() == 0);
            break;
        }
        case 0x0C:
            if (port.byteReady())
                writer.setSplitLength(2 + port.readByte());
            break;
        case 0x0D:
            // A few widths are enough to meet every cut the writer made at another width; more
            // would only lay the whole text out again.
            if (port.byteReady()) {
                const int width = 60 + 4 * port.readByte();
                if (++resizes <= kMaxResizes)
                    edit.resize(width, 120);
            }
            break;
        default:
            break;
        }
        FUZZ_CHECK(writer.textLength() == lengthBefore + model.shownLength());
    }

    link.end();
    model.end();
    writer.commit();
    FUZZ_CHECK(!writer.hasPendingText());
    FUZZ_CHECK(writer.temporaryBreaks() == 0);
    FUZZ_CHECK(model.shownLength() == crlfLength(model.shown));
    FUZZ_CHECK(edit.textLength() == lengthBefore + model.shownLength());
    checkDocument(*edit.document(), before, insertAt, model.shown, base, bold, italic);
    // Unless it was put elsewhere, the caret ends behind the fetched text, shown window or not.
    if (!caretMoved)
        FUZZ_CHECK(edit.textCursor().position() == insertAt + static_cast<int>(model.shown.size()));
    // The fetch is one step for undo, and undoing it gives back the text as it was.
    // (The document counts its undo commands, several to an undo step.)
    if (undo) {
        QTextDocument* doc = edit.document();
        if (doc->availableUndoSteps() != undoStepsBefore) {
            doc->undo();
            FUZZ_CHECK(doc->availableUndoSteps() == undoStepsBefore);
            FUZZ_CHECK(doc->toPlainText() == before);
        }
    }
    return 0;
}
