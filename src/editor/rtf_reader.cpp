// SPDX-License-Identifier: GPL-3.0-or-later
#include "rtf_reader.h"

#include "platform/cp1252.h"
#include "rtf_font_name.h"
#include "scan_quality.h"

#include <QFileDevice>
#include <QIODevice>
#include <QLocale>
#include <QTextBlockFormat>
#include <QTextCursor>

#include <algorithm>

namespace vellix {

namespace {

constexpr int maxFonts = 65536;
// No font name is longer; the rest of a longer one is junk. The limit holds for the whole
// name, however many pieces (runs of bytes between \uN characters) it comes in, so that a
// name that was cut is written and read back as the same name.
constexpr qsizetype maxFontNameLength = 1024;
// The bytes kept of one piece of a name: enough for the longest name in any code page.
constexpr qsizetype maxFontNameBytes = 4 * maxFontNameLength;
constexpr int maxColors = 65536;
constexpr int maxTabTwips = 31680; // 22 inches, the widest page a word processor offers

} // namespace

// The control words the reader acts on. Everything not listed here is ignored; the
// destinations listed as skipped hold no text of the document (or none we could show).
std::unordered_map<std::string_view, RtfReader::Word> RtfReader::makeWords()
{
    using A = Action;
    std::unordered_map<std::string_view, Word> w = {
        {"rtf", {A::Rtf}},
        {"par", {A::Par}}, {"sect", {A::Par}}, {"line", {A::Line}}, {"tab", {A::Tab}},
        {"cell", {A::Cell}}, {"nestcell", {A::Cell}}, {"row", {A::Row}}, {"nestrow", {A::Row}},
        {"emdash", {A::Character, 0x2014}}, {"endash", {A::Character, 0x2013}},
        {"bullet", {A::Character, 0x2022}}, {"lquote", {A::Character, 0x2018}},
        {"rquote", {A::Character, 0x2019}}, {"ldblquote", {A::Character, 0x201C}},
        {"rdblquote", {A::Character, 0x201D}}, {"emspace", {A::Character, 0x2003}},
        {"enspace", {A::Character, 0x2002}}, {"qmspace", {A::Character, 0x2005}},
        {"zwj", {A::Character, 0x200D}}, {"zwnj", {A::Character, 0x200C}},
        {"ltrmark", {A::Character, 0x200E}}, {"rtlmark", {A::Character, 0x200F}},
        {"u", {A::Unicode}}, {"uc", {A::UnicodeSkip}},
        {"plain", {A::Plain}}, {"pard", {A::Pard}},
        {"f", {A::Font}}, {"fs", {A::FontSize}}, {"cf", {A::Color}},
        {"b", {A::Bold}}, {"i", {A::Italic}}, {"v", {A::Hidden}}, {"strike", {A::Strike}}, {"striked", {A::Strike}},
        {"ul", {A::Underline}}, {"uld", {A::Underline}}, {"uldash", {A::Underline}},
        {"uldashd", {A::Underline}}, {"uldashdd", {A::Underline}}, {"uldb", {A::Underline}},
        {"ulhwave", {A::Underline}}, {"ulldash", {A::Underline}}, {"ulth", {A::Underline}},
        {"ulthd", {A::Underline}}, {"ulthdash", {A::Underline}}, {"ulthdashd", {A::Underline}},
        {"ulthdashdd", {A::Underline}}, {"ulthldash", {A::Underline}},
        {"ululdbwave", {A::Underline}}, {"ulw", {A::Underline}}, {"ulwave", {A::Underline}},
        {"ulnone", {A::UnderlineOff}},
        {"deff", {A::DefaultFont}}, {"ansicpg", {A::DocumentCodePage}},
        {"ansi", {A::DocumentCharset, 1252}}, {"mac", {A::DocumentCharset, 10000}},
        {"pc", {A::DocumentCharset, 437}}, {"pca", {A::DocumentCharset, 850}},
        {"fcharset", {A::FontCharset}}, {"cpg", {A::FontCodePage}},
        {"red", {A::Red}}, {"green", {A::Green}}, {"blue", {A::Blue}},
        {"tx", {A::TabStop}}, {"tqr", {A::TabKind, QTextOption::RightTab}},
        {"tqc", {A::TabKind, QTextOption::CenterTab}},
        {"tqdec", {A::TabKind, QTextOption::DelimiterTab}},
        {"ql", {A::Align, int(Qt::AlignLeft)}}, {"qr", {A::Align, int(Qt::AlignRight)}},
        {"qc", {A::Align, int(Qt::AlignHCenter)}}, {"qj", {A::Align, int(Qt::AlignJustify)}},
        {"fonttbl", {A::FontTable}}, {"colortbl", {A::ColorTable}},
        {"vellixq", {A::ScanQuality}},
    };
    static constexpr std::string_view skipped[] = {
        "stylesheet", "info", "pict", "object", "header", "headerl", "headerr", "headerf",
        "footer", "footerl", "footerr", "footerf", "footnote", "filetbl", "listtable",
        "listoverridetable", "revtbl", "rsidtbl", "xmlnstbl", "annotation", "atnid",
        "atnauthor", "fldinst", "generator", "themedata", "colorschememapping", "datastore",
        "latentstyles", "pgdsctbl", "txe", "xe", "tc", "pn", "nonshppict", "shp", "template",
        "userprops", "docvar", "background", "ftnsep", "ftnsepc", "ftncn", "aftnsep",
        "aftnsepc", "aftncn", "objdata", "mmathPr", "fname", "falt", "panose", "bkmkstart",
        "bkmkend", "keywords", "operator", "author", "title", "subject", "comment", "doccomm",
    };
    for (std::string_view name : skipped)
        w.emplace(name, Word{A::SkipDestination});
    return w;
}

// Built once: every reader looks its control words up in the same table.
const std::unordered_map<std::string_view, RtfReader::Word>& RtfReader::controlWords()
{
    static const std::unordered_map<std::string_view, Word> words = makeWords();
    return words;
}

RtfReader::RtfReader() = default;

bool RtfReader::isRtf(QByteArrayView head)
{
    return head.startsWith(QByteArrayView("{\\rtf"));
}

void RtfReader::reset()
{
    error_.clear();
    groups_.clear();
    fonts_.clear();
    colors_.clear();
    formats_.clear();
    defaultFont_ = 0;
    documentCodePage_ = 1252;
    pendingBytes_.clear();
    pendingCodePage_ = 1252;
    run_.clear();
    runState_ = {};
    skip_ = 0;
    cellPending_ = false;
    paragraphPending_ = false;
    paragraphHasContent_ = false;
    blockFormatIsDefault_ = false;
    parMarkState_ = {};
    fontNumber_ = -1;
    font_ = {};
    fontName_.clear();
    fontNameText_.clear();
    red_ = green_ = blue_ = 0;
    colorSet_ = false;
}

bool RtfReader::read(QIODevice* device, QTextCursor& cursor)
{
    reset();
    if (!device || !device->isReadable()) {
        error_ = QStringLiteral("Die RTF-Daten können nicht gelesen werden.");
        return false;
    }
    const QByteArray data = device->readAll();
    if (auto* file = qobject_cast<QFileDevice*>(device); file && file->error() != QFileDevice::NoError) {
        error_ = QStringLiteral("Die RTF-Daten können nicht gelesen werden: %1").arg(file->errorString());
        return false;
    }
    return read(QByteArrayView(data), cursor);
}

bool RtfReader::read(QByteArrayView data, QTextCursor& cursor)
{
    reset();
    if (!isRtf(data)) {
        error_ = QStringLiteral("Die Daten sind kein Rich Text Format.");
        return false;
    }
    tokenizer_.reset(data);
    cursor_ = &cursor;
    // One edit block: the document lays itself out once at the end instead of after every
    // run, and an undo takes back the whole insertion.
    cursor.beginEditBlock();
    const bool ok = parse();
    finish();
    cursor.endEditBlock();
    cursor_ = nullptr;
    return ok;
}

bool RtfReader::parse()
{
    for (;;) {
        const RtfToken token = tokenizer_.next();
        switch (token.type) {
        case RtfToken::End:
            return true; // cut short: keep what was read, as word processors do
        case RtfToken::GroupStart:
            skip_ = 0;
            flushBytes();
            if (static_cast<int>(groups_.size()) >= maxGroupDepth) {
                error_ = QStringLiteral("Die RTF-Daten sind zu tief verschachtelt.");
                return false;
            }
            // A group opened right after \* belongs to that destination, which is skipped.
            if (!groups_.empty() && state().destination == Destination::Starred)
                state().destination = Destination::Skip;
            groups_.push_back(groups_.empty() ? Group{} : groups_.back());
            break;
        case RtfToken::GroupEnd:
            skip_ = 0;
            flushBytes();
            if (groups_.size() <= 1)
                return true; // the document's group has closed; what follows is no RTF
            endGroup();
            break;
        default:
            if (groups_.empty() || state().destination == Destination::Skip)
                break;
            switch (token.type) {
            case RtfToken::ControlWord: controlWord(token); break;
            case RtfToken::ControlSymbol: controlSymbol(token.name.front()); break;
            case RtfToken::Hex: {
                const char byte = static_cast<char>(token.value);
                text(QByteArrayView(&byte, 1));
                break;
            }
            case RtfToken::Text: text(token.text); break;
            case RtfToken::Binary:
                if (skip_ > 0)
                    --skip_;
                break;
            default: break;
            }
        }
    }
}

void RtfReader::endGroup()
{
    if (state().destination == Destination::FontTable && (!fontName_.isEmpty() || !fontNameText_.isEmpty()))
        commitFont();
    groups_.pop_back();
}

void RtfReader::controlWord(const RtfToken& token)
{
    if (skip_ > 0) { // a control word in the fallback text of \uN counts as one character
        --skip_;
        return;
    }
    flushBytes();
    if (state().destination == Destination::Starred) {
        starredWord(token);
        return;
    }
    const auto it = controlWords().find(std::string_view(token.name.data(), token.name.size()));
    if (it == controlWords().end())
        return;
    const Word word = it->second;
    const int value = token.value;
    const bool on = !token.hasValue || value != 0;
    Group& g = state();
    const bool inText = g.destination == Destination::Text;

    switch (word.action) {
    case Action::Ignore:
    case Action::Rtf:
        break;
    case Action::Par:
        if (inText)
            endParagraph();
        break;
    case Action::Row:
        if (inText) {
            cellPending_ = false;
            endParagraph();
        }
        break;
    case Action::Line:
        if (inText)
            appendChar(QChar::LineSeparator);
        break;
    case Action::Tab:
        if (inText)
            appendChar(U'\t');
        break;
    case Action::Cell:
        if (inText) {
            beginText(); // a paragraph waiting for the cell's text starts now
            cellPending_ = true;
        }
        break;
    case Action::Character:
        if (inText)
            appendChar(static_cast<char32_t>(word.arg));
        break;
    case Action::Unicode:
        if (g.destination == Destination::FontTable) {
            // A font name outside the code page, as written by programs that name fonts
            // in Unicode.
            flushFontName();
            if (value != 0 && fontNameText_.size() < maxFontNameLength)
                fontNameText_.append(QChar(static_cast<char16_t>(value)));
        } else if (inText) {
            // \uN is a signed 16-bit number; negative values are the upper half.
            long long code = value;
            if (code < 0)
                code += 65536;
            if (code >= 0 && code <= 0x10FFFF)
                appendChar(static_cast<char32_t>(code));
        }
        skip_ = g.unicodeSkip;
        break;
    case Action::UnicodeSkip:
        g.unicodeSkip = std::clamp(value, 0, 255);
        break;
    case Action::Plain:
        g.chars = CharState{};
        break;
    case Action::Pard:
        g.para = ParaState{};
        break;
    case Action::Font:
        if (g.destination == Destination::FontTable) {
            if (!fontName_.isEmpty() || !fontNameText_.isEmpty())
                commitFont();
            fontNumber_ = value;
            font_ = Font{};
        } else {
            g.chars.font = token.hasValue ? value : -1;
        }
        break;
    case Action::FontSize:
        g.chars.halfPoints = token.hasValue ? std::clamp(value, 2, 3276) : 24;
        break;
    case Action::Color:
        g.chars.color = std::max(value, 0);
        break;
    case Action::Bold: g.chars.bold = on; break;
    case Action::Italic: g.chars.italic = on; break;
    case Action::Underline: g.chars.underline = on; break;
    case Action::UnderlineOff: g.chars.underline = false; break;
    case Action::Strike: g.chars.strike = on; break;
    case Action::Hidden: g.chars.hidden = on; break;
    case Action::DefaultFont:
        defaultFont_ = value;
        break;
    case Action::DocumentCodePage:
        if (value > 0)
            documentCodePage_ = value;
        break;
    case Action::DocumentCharset:
        documentCodePage_ = word.arg;
        break;
    case Action::FontCharset:
        if (g.destination == Destination::FontTable && font_.codePage == 0)
            font_.codePage = codePageOfCharset(value);
        break;
    case Action::FontCodePage:
        if (g.destination == Destination::FontTable && value > 0)
            font_.codePage = value; // an explicit code page wins over the charset
        break;
    case Action::Red:
    case Action::Green:
    case Action::Blue:
        if (g.destination == Destination::ColorTable) {
            const int c = std::clamp(value, 0, 255);
            (word.action == Action::Red ? red_ : word.action == Action::Green ? green_ : blue_) = c;
            colorSet_ = true;
        }
        break;
    case Action::TabStop:
        addTabStop(value);
        break;
    case Action::TabKind:
        g.para.nextTabType = static_cast<QTextOption::TabType>(word.arg);
        break;
    case Action::Align:
        g.para.alignment = Qt::Alignment(word.arg);
        break;
    case Action::FontTable:
        g.destination = Destination::FontTable;
        fontNumber_ = -1;
        font_ = Font{};
        fontName_.clear();
        fontNameText_.clear();
        break;
    case Action::ColorTable:
        g.destination = Destination::ColorTable;
        colors_.clear();
        red_ = green_ = blue_ = 0;
        colorSet_ = false;
        break;
    case Action::SkipDestination:
    case Action::ScanQuality: // only meaningful after \*
        g.destination = Destination::Skip;
        break;
    }
}

void RtfReader::starredWord(const RtfToken& token)
{
    // Whatever the destination holds is skipped; the quality class is all it says, and it
    // applies to the text of the group around it.
    state().destination = Destination::Skip;
    const auto it = controlWords().find(std::string_view(token.name.data(), token.name.size()));
    if (it == controlWords().end() || it->second.action != Action::ScanQuality || groups_.size() < 2)
        return;
    Group& outer = groups_[groups_.size() - 2];
    if (outer.destination != Destination::Text)
        return;
    outer.chars.quality = token.hasValue && token.value >= 0 && token.value <= 3 ? token.value : -1;
}

void RtfReader::controlSymbol(char symbol)
{
    switch (symbol) {
    case '\\':
    case '{':
    case '}':
        // Literal bytes; they may be the second byte of a double-byte character.
        text(QByteArrayView(&symbol, 1));
        return;
    default:
        break;
    }
    if (skip_ > 0) {
        --skip_;
        return;
    }
    flushBytes();
    if (symbol == '*') {
        // An ignorable destination: a reader that does not know it skips it whole. Those we
        // know are read through their plain counterparts, except our own quality class,
        // which the control word after the star names.
        if (state().destination != Destination::Skip)
            state().destination = Destination::Starred;
        return;
    }
    if (state().destination != Destination::Text)
        return;
    switch (symbol) {
    case '~': appendChar(0x00A0); break; // no-break space
    case '-': appendChar(0x00AD); break; // optional hyphen
    case '_': appendChar(0x2011); break; // no-break hyphen
    case '\r':
    case '\n': endParagraph(); break;    // a backslash before a line break is a \par
    default: break;
    }
}

void RtfReader::text(QByteArrayView bytes)
{
    if (skip_ > 0) {
        const qsizetype n = std::min<qsizetype>(skip_, bytes.size());
        skip_ -= static_cast<int>(n);
        bytes = bytes.sliced(n);
    }
    if (bytes.isEmpty())
        return;
    switch (state().destination) {
    case Destination::Text: appendBytes(bytes); break;
    case Destination::FontTable: fontTableText(bytes); break;
    case Destination::ColorTable: colorTableText(bytes); break;
    case Destination::Skip:
    case Destination::Starred: break;
    }
}

void RtfReader::fontTableText(QByteArrayView bytes)
{
    for (char c : bytes) {
        if (c == ';')
            commitFont();
        else if (fontName_.size() < maxFontNameBytes)
            fontName_ += c;
    }
}

void RtfReader::colorTableText(QByteArrayView bytes)
{
    for (char c : bytes) {
        if (c != ';')
            continue;
        if (colors_.size() < maxColors)
            colors_.append(colorSet_ ? QColor(red_, green_, blue_) : QColor());
        formats_.clear();
        red_ = green_ = blue_ = 0;
        colorSet_ = false;
    }
}

void RtfReader::flushFontName()
{
    if (fontName_.isEmpty())
        return;
    const int codePage = font_.codePage != 0 ? font_.codePage : documentCodePage_;
    fontNameText_ += decoder_.decode(fontName_, codePage);
    fontName_.clear();
    if (fontNameText_.size() > maxFontNameLength)
        fontNameText_.truncate(maxFontNameLength);
}

void RtfReader::commitFont()
{
    flushFontName();
    font_.name = cleanRtfFontName(fontNameText_);
    fontNameText_.clear();
    if (fontNumber_ >= 0 && !font_.name.isEmpty() && (fonts_.size() < maxFonts || fonts_.contains(fontNumber_)))
        fonts_.insert(fontNumber_, font_);
    font_.name.clear();
    formats_.clear(); // a format made before the font was known names no family
}

int RtfReader::currentCodePage() const
{
    const int number = groups_.back().chars.font;
    const auto it = fonts_.constFind(number < 0 ? defaultFont_ : number);
    if (it != fonts_.cend() && it->codePage != 0)
        return it->codePage;
    return documentCodePage_;
}

void RtfReader::appendBytes(QByteArrayView bytes)
{
    if (state().chars.hidden) {
        flushBytes();
        return;
    }
    const int codePage = currentCodePage();
    if (codePage == 1252 && pendingBytes_.isEmpty()) {
        // The common case, decoded straight into the run without a detour.
        QString& run = beginText();
        run.reserve(run.size() + bytes.size());
        for (char byte : bytes) {
            const char16_t ch = cp1252ToUnicode(static_cast<std::uint8_t>(byte));
            if (ch >= 0x20 || ch == u'\t')
                run.append(QChar(ch));
        }
        return;
    }
    if (!pendingBytes_.isEmpty() && codePage != pendingCodePage_)
        flushBytes();
    pendingCodePage_ = codePage;
    pendingBytes_.append(bytes);
}

void RtfReader::flushBytes()
{
    if (pendingBytes_.isEmpty())
        return;
    const QString decoded = decoder_.decode(pendingBytes_, pendingCodePage_);
    pendingBytes_.clear();
    appendText(decoded);
}

QString& RtfReader::beginText()
{
    if (paragraphPending_) {
        flushRun();
        cursor_->insertBlock(QTextBlockFormat(), charFormat(parMarkState_));
        paragraphPending_ = false;
        blockFormatIsDefault_ = true;
    }
    const CharState& chars = state().chars;
    if (!run_.isEmpty() && !(runState_ == chars))
        flushRun();
    if (run_.isEmpty())
        runState_ = chars;
    if (cellPending_) {
        cellPending_ = false;
        run_.append(QLatin1Char('\t'));
    }
    paragraphHasContent_ = true;
    return run_;
}

void RtfReader::appendText(QStringView text)
{
    QString& run = beginText();
    for (QChar ch : text) {
        if (ch.unicode() >= 0x20 || ch == u'\t')
            run.append(ch);
    }
}

void RtfReader::appendChar(char32_t ch)
{
    if ((ch < 0x20 && ch != U'\t') || state().chars.hidden)
        return;
    QString& run = beginText();
    if (QChar::requiresSurrogates(ch)) {
        run.append(QChar(QChar::highSurrogate(ch)));
        run.append(QChar(QChar::lowSurrogate(ch)));
    } else {
        run.append(QChar(static_cast<char16_t>(ch)));
    }
}

void RtfReader::flushRun()
{
    if (run_.isEmpty())
        return;
    cursor_->insertText(run_, charFormat(runState_));
    run_.truncate(0);
}

void RtfReader::endParagraph()
{
    if (paragraphPending_)
        beginText(); // the previous \par's paragraph exists only now
    flushRun();
    cellPending_ = false;
    applyBlockFormat();
    // The paragraph after this one is made when its first text arrives: the \par that
    // ends a file closes the last paragraph and opens none.
    paragraphPending_ = true;
    paragraphHasContent_ = false;
    parMarkState_ = state().chars;
}

void RtfReader::finish()
{
    if (groups_.empty())
        return; // nothing was read
    flushBytes();
    flushRun();
    if (!paragraphPending_ && paragraphHasContent_)
        applyBlockFormat();
    if (paragraphPending_ && keepLastParagraphMark_)
        beginText();
    paragraphPending_ = false;
}

void RtfReader::addTabStop(int twips)
{
    ParaState& para = state().para;
    const QTextOption::TabType type = para.nextTabType;
    para.nextTabType = QTextOption::LeftTab;
    if (para.tabs.size() >= maxTabStops)
        return;
    const qreal position = tabPositionFromTwips(std::clamp(twips, 0, maxTabTwips));
    QTextOption::Tab tab(position, type);
    if (type == QTextOption::DelimiterTab)
        tab.delimiter = QLocale().decimalPoint().front();
    // Tab stops are kept in order of position, as the layout looks them up in order.
    auto at = std::lower_bound(para.tabs.begin(), para.tabs.end(), position,
                               [](const QTextOption::Tab& t, qreal p) { return t.position < p; });
    if (at != para.tabs.end() && at->position == position)
        *at = tab;
    else
        para.tabs.insert(at, tab);
}

void RtfReader::applyBlockFormat()
{
    const ParaState& para = state().para;
    const bool wantDefault = para.tabs.isEmpty() && para.alignment == Qt::AlignLeft;
    // Most paragraphs have no tab stops and no alignment, and the paragraphs made here start
    // with the default format: skip building and comparing formats for them.
    if (wantDefault && blockFormatIsDefault_)
        return;
    const QTextBlockFormat format = blockFormat(para);
    if (cursor_->blockFormat() != format)
        cursor_->setBlockFormat(format);
    blockFormatIsDefault_ = wantDefault;
}

QTextCharFormat RtfReader::charFormat(const CharState& state)
{
    auto it = formats_.constFind(state);
    if (it != formats_.cend())
        return *it;
    QTextCharFormat format;
    const auto font = fonts_.constFind(state.font < 0 ? defaultFont_ : state.font);
    if (font != fonts_.cend())
        format.setFontFamilies(QStringList{font->name});
    format.setFontPointSize(state.halfPoints / 2.0);
    if (state.color > 0 && state.color < colors_.size() && colors_.at(state.color).isValid())
        format.setForeground(colors_.at(state.color));
    format.setFontWeight(state.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(state.italic);
    format.setFontUnderline(state.underline);
    format.setFontStrikeOut(state.strike);
    setScanQuality(format, state.quality);
    formats_.insert(state, format);
    return format;
}

QTextBlockFormat RtfReader::blockFormat(const ParaState& state) const
{
    QTextBlockFormat format;
    if (!state.tabs.isEmpty())
        format.setTabPositions(state.tabs);
    if (state.alignment != Qt::AlignLeft)
        format.setAlignment(state.alignment);
    return format;
}

} // namespace vellix
