// Fetched text through the batched writer into a text window.
//
// Input: an option byte, a caret byte, a selection byte, a commit policy byte, then a stream
// of pen blocks mixed with what happens between them.
//   option bit 0: colour by quality, bit 1: size by class, bit 2: keep a blank that ends a
//   scan, bits 3-4: separator (TAB, BLANK, LF, none), bit 5: bold, bit 6: italic, bit 7: the
//   text window holds text before the fetch (which text: selection byte bits 0-1).
//   caret byte: where the caret stands when the fetch starts; selection byte bits 2-7: how
//   much is selected from there (the fetch collapses it).
//   commit policy: bits 0-3 the least interval in steps of 50 ms, bits 4-5 the cost factor,
//   bit 6: the link says the window is collapsed, bit 7: the window is shown.
// Stream: 0x84 L pairs check: a block (rendered when its check holds); 0x06: a repeat, which
// takes the last block back out; 0x07: the taken block is put back; 0x05 t: t·8 ms pass and
// the writer commits if it is due; 0x01: a commit now; 0x08 p: the caret is put somewhere
// else; 0x0B: a key reaches the program (the waiting text must be written before it);
// 0x83: the end of the text. Other bytes are noise.
//
// The model: the fetched characters with their attributes, in one piece at the caret where
// the fetch began. After every step the length the link sees must match it, and at the end
// the text window must hold exactly it, each character with its colour and size.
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

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

using namespace vellix;

namespace {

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
};

// Feeds the writer and keeps the model of what it was given.
class ModelSink final : public TextSink {
public:
    explicit ModelSink(PenTextWriter& writer) : writer_(writer) {}
    void insert(char16_t ch, const CharAttributes& attributes) override
    {
        writer_.insert(ch, attributes);
        fetched.push_back({QChar(ch), attributes});
    }
    std::vector<Inserted> fetched;
    std::size_t blockStart = 0;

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

QColor colorOf(ColorRef value)
{
    const auto v = static_cast<std::uint32_t>(value);
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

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
    edit.document()->setUndoRedoEnabled(false);
    if (data[3] & 0x80)
        edit.show(); // a shown window takes the text in batches, a hidden one at the end
    if (options & 0x80)
        edit.setText(kTextsBefore[data[2] & 3]);
    const QString before = edit.document()->toPlainText();
    const int lengthBefore = edit.textLength();
    edit.select(data[1] % (lengthBefore + 1), data[2] >> 2);

    FuzzClock clock;
    PenTextWriter writer(&edit, clock);
    writer.setCommitPolicy((data[3] & 0x0F) * 50, (data[3] >> 4) & 3);
    writer.setWindowHidden(data[3] & 0x40);
    writer.beginFetch(QStringLiteral("Courier New"), bold, italic);
    const QTextCharFormat base = edit.insertionAttributes();
    const int insertAt = edit.textCursor().position();
    FUZZ_CHECK(!edit.textCursor().hasSelection());

    ModelSink model(writer);
    // A block taken out by a repeat, as the writer gave it back and as the model has it.
    std::optional<std::pair<WrittenText, std::vector<Inserted>>> withdrawn;
    bool caretMoved = false;
    RenderPalette palette;
    RenderCursor cursor;
    FuzzBytePort port(std::span<const std::uint8_t>(data + 4, size - 4));
    while (port.byteReady()) {
        const std::uint8_t op = port.readByte();
        if (op == 0x83)
            break;
        switch (op) {
        case 0x84: {
            if (!port.byteReady())
                break;
            const int length = port.readByte();
            writer.markBlockStart();
            model.blockStart = model.fetched.size();
            const std::span<const std::uint8_t> body = port.waiting(static_cast<std::size_t>(textBlockBodySize(length)));
            const bool good = textBlockCheck(body, length);
            port.skip(body.size());
            if (!good)
                break;
            cursor.current.color = 0;
            const int count = renderTextBlock(body, length, writer.textLength() == 0, switches, palette, cursor, model);
            FUZZ_CHECK(count <= length + 1);
            FUZZ_CHECK(static_cast<std::size_t>(count) == model.fetched.size() - model.blockStart);
            break;
        }
        case 0x06: {
            const WrittenText removed = writer.removeLastBlock();
            const std::span<const Inserted> last(model.fetched.data() + model.blockStart,
                                                 model.fetched.size() - model.blockStart);
            FUZZ_CHECK(sameText(removed, last));
            if (!last.empty())
                withdrawn.emplace(removed, std::vector<Inserted>(last.begin(), last.end()));
            model.fetched.resize(model.blockStart);
            break;
        }
        case 0x07:
            if (withdrawn) {
                writer.reinsert(withdrawn->first);
                model.fetched.insert(model.fetched.end(), withdrawn->second.begin(), withdrawn->second.end());
                withdrawn.reset();
            }
            break;
        case 0x05:
            if (port.byteReady())
                clock.now += 8 * port.readByte();
            writer.commitIfDue();
            break;
        case 0x01:
            writer.commit();
            FUZZ_CHECK(!writer.hasPendingText());
            break;
        case 0x08:
            if (port.byteReady()) {
                edit.setSelStart(port.readByte() % (edit.textLength() + 1));
                caretMoved = true;
            }
            break;
        case 0x0B: {
            // Only the override query: it reaches every filter as a key does, and types nothing.
            QKeyEvent key(QEvent::ShortcutOverride, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QCoreApplication::sendEvent(&edit, &key);
            FUZZ_CHECK(!writer.hasPendingText());
            break;
        }
        default:
            break;
        }
        FUZZ_CHECK(writer.textLength() == lengthBefore + crlfLength(model.fetched));
    }

    writer.commit();
    FUZZ_CHECK(!writer.hasPendingText());
    FUZZ_CHECK(edit.textLength() == lengthBefore + crlfLength(model.fetched));
    checkDocument(*edit.document(), before, insertAt, model.fetched, base, bold, italic);
    // Unless it was put elsewhere, the caret ends behind the fetched text, shown window or not.
    if (!caretMoved)
        FUZZ_CHECK(edit.textCursor().position() == insertAt + static_cast<int>(model.fetched.size()));
    return 0;
}
