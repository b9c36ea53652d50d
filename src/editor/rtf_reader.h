// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// RtfReader: reads Rich Text Format, as word processors write it, into a QTextDocument at a
// QTextCursor. It keeps what the text window can show: the text, paragraphs and manual line
// breaks, tabs and tab stops, alignment, and per character the font, size, colour, bold,
// italic, underline and strike-out. Pictures, objects, style sheets, headers, footers,
// footnotes and every destination it does not know are skipped. The one ignorable
// destination it reads is this program's own {\*\vellixqN}: the pen's quality class N of the
// characters that follow in the group around it (none without N), see RtfWriter.
//
// Text is collected into runs of equal formatting and each run is inserted once, inside one
// edit block, so reading is linear in the size of the file.
//
// Bad input never crashes the reader: a file cut short yields the text read so far, unknown
// words are ignored, numbers are clamped. It fails (returns false) only when the data are no
// RTF at all, when the device cannot be read, or when groups nest deeper than maxGroupDepth.
// The text read before a failure stays inserted.

#include "rtf_code_page.h"
#include "rtf_tokenizer.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QTextCharFormat>
#include <QTextOption>

#include <string_view>
#include <unordered_map>
#include <vector>

class QIODevice;
class QTextBlockFormat;
class QTextCursor;

namespace vellix {

class RtfReader {
public:
    static constexpr int maxGroupDepth = 1000;
    static constexpr int maxTabStops = 32;

    RtfReader();

    // Reads from the device's current position to its end and inserts at the cursor.
    bool read(QIODevice* device, QTextCursor& cursor);
    bool read(QByteArrayView data, QTextCursor& cursor);
    // A file's last \par closes its last paragraph, and reading a file drops it. Text from
    // the clipboard that ends with \par carries a paragraph break the user selected: keep it.
    void setKeepLastParagraphMark(bool keep) { keepLastParagraphMark_ = keep; }

    // Why the last read failed; empty after a successful read.
    QString errorString() const { return error_; }

    // True when the bytes start as RTF does.
    static bool isRtf(QByteArrayView head);

    // Qt keeps tab positions in pixels of a 96 dpi device; RTF counts twips (1/1440 inch).
    static qreal tabPositionFromTwips(int twips) { return twips / 15.0; }

private:
    // Starred: just after \*, where only this program's own destination is read.
    enum class Destination { Text, Skip, Starred, FontTable, ColorTable };

    enum class Action {
        Ignore, Rtf, Par, Line, Tab, Cell, Row, Character, Unicode, UnicodeSkip,
        Plain, Pard, Font, FontSize, Color, Bold, Italic, Underline, UnderlineOff, Strike, Hidden,
        DefaultFont, DocumentCodePage, DocumentCharset, FontCharset, FontCodePage,
        Red, Green, Blue, TabStop, TabKind, Align, FontTable, ColorTable, SkipDestination, ScanQuality,
    };
    struct Word {
        Action action = Action::Ignore;
        int arg = 0;
    };

    struct CharState {
        int font = -1;       // font number; -1: the default font
        int halfPoints = 24; // \fs counts half points
        int color = 0;       // index into the colour table; 0: automatic
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool strike = false;
        bool hidden = false; // \v: text a word processor does not show
        int quality = -1;    // the pen's quality class; -1: none
        friend bool operator==(const CharState&, const CharState&) = default;
        friend size_t qHash(const CharState& s, size_t seed = 0)
        {
            return qHashMulti(seed, s.font, s.halfPoints, s.color, s.bold, s.italic,
                              s.underline, s.strike, s.hidden, s.quality);
        }
    };
    struct ParaState {
        QList<QTextOption::Tab> tabs;
        QTextOption::TabType nextTabType = QTextOption::LeftTab;
        Qt::Alignment alignment = Qt::AlignLeft;
    };
    struct Group {
        CharState chars;
        ParaState para;
        Destination destination = Destination::Text;
        int unicodeSkip = 1; // \ucN: bytes of fallback text after each \uN
    };
    struct Font {
        QString name;
        int codePage = 0; // 0: the document's code page
    };

    static std::unordered_map<std::string_view, Word> makeWords();
    static const std::unordered_map<std::string_view, Word>& controlWords();

    void reset();
    bool parse();
    void controlWord(const RtfToken& token);
    void controlSymbol(char symbol);
    void starredWord(const RtfToken& token);
    void text(QByteArrayView bytes);
    void fontTableText(QByteArrayView bytes);
    void colorTableText(QByteArrayView bytes);
    void endGroup();

    void appendBytes(QByteArrayView bytes);
    void flushBytes();
    QString& beginText();
    void appendText(QStringView text);
    void appendChar(char32_t ch);
    void flushRun();
    void endParagraph();
    void finish();

    void flushFontName();
    void commitFont();
    void addTabStop(int twips);
    int currentCodePage() const;
    QTextCharFormat charFormat(const CharState& state);
    QTextBlockFormat blockFormat(const ParaState& state) const;
    void applyBlockFormat();

    Group& state() { return groups_.back(); }

    bool keepLastParagraphMark_ = false;

    RtfTokenizer tokenizer_;
    RtfTextDecoder decoder_;
    QTextCursor* cursor_ = nullptr;
    QString error_;

    std::vector<Group> groups_;
    QHash<int, Font> fonts_;
    QList<QColor> colors_;     // index 0 is the automatic colour (invalid)
    QHash<CharState, QTextCharFormat> formats_;
    int defaultFont_ = 0;
    int documentCodePage_ = 1252;

    // Text not yet inserted: bytes awaiting decoding, and the run they join.
    QByteArray pendingBytes_;
    int pendingCodePage_ = 1252;
    QString run_;
    CharState runState_;
    int skip_ = 0;             // fallback bytes still to skip after \uN
    bool cellPending_ = false; // a \cell whose tab is written only if the row goes on
    bool paragraphPending_ = false; // a \par not yet turned into a paragraph
    bool paragraphHasContent_ = false;
    bool blockFormatIsDefault_ = false; // the cursor's paragraph is known to have no format
    CharState parMarkState_;        // formatting at the pending \par

    // The font table entry being read.
    int fontNumber_ = -1;
    Font font_;
    QByteArray fontName_;      // bytes of the name not yet decoded
    QString fontNameText_;     // the name decoded so far
    // The colour table entry being read.
    int red_ = 0, green_ = 0, blue_ = 0;
    bool colorSet_ = false;
};

} // namespace vellix
