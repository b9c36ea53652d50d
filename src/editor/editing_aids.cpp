// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing_aids.h"

#include "editing_clipboard.h"
#include "platform/desktop.h"
#include "platform/prompts.h"
#include "rich_edit.h"

#include <QColor>
#include <QEvent>
#include <QFont>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTextCharFormat>
#include <QTextDocument>

namespace vellix {

namespace {

// The main window's tx_schriftart in its source language, for a host that wires no label.
QString defaultFontWarning()
{
    return QStringLiteral("Zeichendarstellung für laufende Texteingaben siehe Menü \"Extras\"/"
                          "\"PC-Einstellungen\".  ACHTUNG: Evt. Schriftartänderung verändert nun "
                          "den gesamten Text !!");
}

QColor fromColorRef(ColorRef ref)
{
    const auto value = static_cast<std::uint32_t>(ref);
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

// Keeps the text window from repainting while a command reshapes it, and puts the caret
// back where it was whatever happens in between.
class CaretRestorer {
public:
    CaretRestorer(RichEdit* edit, int caret)
        : edit_(edit), caret_(caret), updates_(edit->updatesEnabled())
    {
        edit_->setUpdatesEnabled(false);
    }
    ~CaretRestorer()
    {
        edit_->setSelStart(caret_);
        edit_->setUpdatesEnabled(updates_);
    }
    CaretRestorer(const CaretRestorer&) = delete;
    CaretRestorer& operator=(const CaretRestorer&) = delete;

private:
    RichEdit* edit_;
    int caret_;
    bool updates_;
};

// A character that ends an expression of the link command: blank, tab, line breaks and
// other control codes.
bool endsExpression(QChar c)
{
    return c.unicode() <= 32;
}

} // namespace

EditingAids::EditingAids(RichEdit* richEdit1, QWidget* owner)
    : QObject(owner)
    , richEdit1_(richEdit1)
    , owner_(owner)
{
    richEdit1_->installEventFilter(this);
}

EditingAids::~EditingAids()
{
    richEdit1_->removeEventFilter(this);
}

void EditingAids::EditCut()
{
    if (richEdit1_->selLength() == 0)
        return;
    copySelectionToClipboard(*richEdit1_);
    richEdit1_->clearSelection();
}

void EditingAids::EditCopy()
{
    copySelectionToClipboard(*richEdit1_);
}

void EditingAids::EditPaste()
{
    richEdit1_->paste();
}

void EditingAids::EditLoeschenItemClick()
{
    richEdit1_->clearSelection();
}

void EditingAids::EditSelectallItemClick()
{
    richEdit1_->selectAll();
}

void EditingAids::TabulatorweiteClick()
{
    const CaretRestorer restore(richEdit1_, richEdit1_->selStart());
    // Every paragraph gets the new stops.
    richEdit1_->selectAll();
    // The text window keeps at most 32 stops of the 255 once asked for.
    constexpr int count = 32;
    QList<qreal> stops;
    if (tabWidthState_ != Normal) {
        const qreal step = tabWidthState_ == Narrow ? kNarrowTabPoints : kWideTabPoints;
        for (int i = 0; i < count; ++i)
            stops.append(i * step);
    }
    richEdit1_->setParagraphTabStops(stops);
    tabWidthState_ = tabWidthState_ == Wide ? Narrow : tabWidthState_ + 1;
}

void EditingAids::B_UmbruchClick()
{
    const int end = richEdit1_->selStart() + richEdit1_->selLength();
    richEdit1_->setWordWrap(!richEdit1_->wordWrap());
    richEdit1_->setSelStart(end);
}

void EditingAids::Format1Click()
{
    const int caret = richEdit1_->selStart();
    if (richEdit1_->selLength() == 0) {
        prompts().message(owner_, fontWarning_ ? fontWarning_() : defaultFontWarning(), applicationTitle());
        richEdit1_->selectAll();
    }
    const QTextCharFormat current = richEdit1_->currentCharFormat();
    TextFontRequest request = fontDialogTexts();
    request.font = current.font().resolve(richEdit1_->document()->defaultFont());
    // Text without a colour of its own shows in the window's text colour.
    request.color = current.foreground().style() != Qt::NoBrush
                        ? current.foreground().color()
                        : richEdit1_->palette().color(QPalette::Text);
    if (prompts().chooseTextFont(owner_, request)) {
        const QFont& font = request.font;
        QTextCharFormat format;
        format.setFontFamilies({font.family()});
        const qreal points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / 96.0;
        if (points > 0)
            format.setFontPointSize(points);
        format.setFontWeight(font.weight());
        format.setFontItalic(font.italic());
        format.setFontUnderline(font.underline());
        format.setFontStrikeOut(font.strikeOut());
        if (request.color.isValid())
            format.setForeground(request.color);
        // Also the insertion attributes, so that an empty text window takes the font as well.
        richEdit1_->mergeCurrentCharFormat(format);
    }
    richEdit1_->setFocus();
    richEdit1_->setSelStart(caret);
}

TextFontRequest EditingAids::fontDialogTexts() const
{
    // The table answers a key it does not hold with the key itself; the German text stands in.
    const auto word = [this](const char* key, const char* german) {
        const QString id = QString::fromLatin1(key);
        const QString text = words_ ? words_(id) : id;
        return text == id || text.isEmpty() ? QString::fromUtf8(german) : text;
    };
    TextFontRequest request;
    request.colorCaption = word("@fontColour", "Far&be:");
    request.colorNames = word("@fontColours", "Schwarz|Dunkelrot|Grün|Oliv|Marineblau|Violett|"
                                              "Blaugrün|Grau|Silber|Rot|Hellgrün|Gelb|Blau|"
                                              "Magenta|Türkis|Weiß")
                             .split(QLatin1Char('|'));
    request.customColor = word("@fontCustomColour", "Eigene Farbe %1");
    request.otherColor = word("@fontOtherColour", "&Andere Farbe...");
    return request;
}

void EditingAids::RichEdit1KeyPress(QChar key)
{
    // Typed text stands out from scanned text; Enter, Backspace, Tab, Escape and the other
    // control codes leave the insertion colour alone.
    if (key.unicode() < 32 || key.unicode() == 127 || !settings_ || richEdit1_->isReadOnly())
        return;
    const QColor color = fromColorRef(settings_().farbeEdit);
    if (richEdit1_->textCursor().hasSelection()) {
        // The typed character replaces the selection: colour what comes in, not what goes.
        QTextCharFormat format = richEdit1_->currentCharFormat();
        format.setForeground(color);
        QTextCursor cursor = richEdit1_->textCursor();
        cursor.removeSelectedText();
        cursor.setCharFormat(format);
        richEdit1_->setTextCursor(cursor);
        richEdit1_->setCurrentCharFormat(format);
        return;
    }
    richEdit1_->setInsertColor(color);
}

bool EditingAids::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == richEdit1_) {
        if (event->type() == QEvent::KeyPress) {
            const QString text = static_cast<QKeyEvent*>(event)->text();
            if (!text.isEmpty())
                RichEdit1KeyPress(text.front());
        } else if (event->type() == QEvent::InputMethod) {
            const QString text = static_cast<QInputMethodEvent*>(event)->commitString();
            if (!text.isEmpty())
                RichEdit1KeyPress(text.front());
        }
    }
    return QObject::eventFilter(watched, event);
}

void EditingAids::httpClick()
{
    if (richEdit1_->selLength() == 0) {
        const QString text = richEdit1_->text();
        const int length = static_cast<int>(text.size());
        int start = std::min(richEdit1_->selStart(), length);
        while (start > 0 && !endsExpression(text.at(start - 1)))
            --start;
        // Select up to and with the blank or line break that ends the expression, or to the
        // end of the text; an endless expression is taken no further than the scan length.
        int k = 0;
        while (start + k < length && k < kLinkScanLength) {
            ++k;
            if (endsExpression(text.at(start + k - 1)))
                break;
        }
        richEdit1_->select(start, k);
    }
    const QString expression = richEdit1_->selText().left(kLinkLength);
    // Nothing to open is a failure to open; the beep is the only sign of either.
    if (expression.isEmpty() || !desktop().open(expression))
        prompts().beep();
}

} // namespace vellix
