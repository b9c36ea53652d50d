// SPDX-License-Identifier: GPL-3.0-or-later
#include "proofing/t_proofread.h"

#include "editor/rich_edit.h"
#include "language/component_texts.h"
#include "language/language_switch.h"
#include "language/messages.h"
#include "language/t_base_multi_lang.h"
#include "language/t_multi_lang.h"
#include "platform/help.h"
#include "platform/prompts.h"
#include "proofing/dictionary_catalog.h"
#include "proofing/proofing_context.h"
#include "proofing/word_change.h"
#include "settings/private_profile.h"
#include "settings/settings_file.h"

#include <QAccessible>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

namespace vellix {

namespace {

// Passed to helpContext when F1 is pressed in the window (see keyPressEvent).
constexpr int kHelpContext = 12;
// Section and keys in the settings file; loadSettings reads them, and dictionaryChosen and
// thresholdChosen write them through saveSetting.
const QString kSection = QStringLiteral("TAVIK");
const QString kDictionaryKey = QStringLiteral("PruefWoerterbuch");
const QString kThresholdKey = QStringLiteral("PruefSchwelle");
// The threshold list: "none", then the classes 0, 1, 2 and all below them.
constexpr int kThresholdItems = 4;

// The anchor is set at the start and the cursor moved to the end, so the selection runs forward
// over exactly `length` characters; the editor then scrolls it into view.
void selectInText(RichEdit* text, int position, int length)
{
    QTextCursor cursor = text->textCursor();
    cursor.setPosition(position);
    cursor.setPosition(position + length, QTextCursor::KeepAnchor);
    text->setTextCursor(cursor);
    text->ensureCursorVisible();
}

} // namespace

// The captions set here are the German defaults. The constructor ends in showNothing, so every
// control that acts on a word stays disabled until a walk finds one.
T_Proofread::T_Proofread(RichEdit* text, ProofingContext& proofing, QWidget* parent)
    : QDialog(parent, Qt::Dialog)
    , text_(text)
    , proofing_(proofing)
{
    setObjectName(QStringLiteral("T_Proofread"));
    setWindowTitle(QStringLiteral("Text prüfen"));
    setModal(false);

    auto label = [this](const char* name, const char* caption) {
        auto* l = new QLabel(QString::fromUtf8(caption), this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    // No button takes the default role when it gets the focus; only B_Change, made the default
    // below, answers Enter.
    auto button = [this](const char* name, const char* caption, const char* hint) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        setHint(b, QString::fromUtf8(hint));
        return b;
    };
    // The word, the replacement and the suggestions change with every stop: the table, which
    // would set their texts, gives them no entries, only their hints come in every language.
    L_Word = label("L_Word", "&Zweifelhaftes Wort:");
    Word = new QLineEdit(this);
    Word->setObjectName(QStringLiteral("Word"));
    Word->setReadOnly(true);
    setLanguageHints(Word, {QStringLiteral("Das Wort, bei dem die Prüfung steht; es ist im Text markiert."),
                           QStringLiteral("The word the check stands at; it is selected in the text."),
                           QStringLiteral("Le mot où se trouve la vérification ; il est sélectionné dans le texte."),
                           QStringLiteral("La palabra en la que está la revisión; está seleccionada en el texto."),
                           QStringLiteral("La parola su cui si trova il controllo; è selezionata nel testo.")});
    L_Word->setBuddy(Word);
    Reason = label("Reason", "");
    // The reason can be selected and copied with the mouse but takes no focus.
    Reason->setTextInteractionFlags(Qt::TextSelectableByMouse);
    L_Replacement = label("L_Replacement", "Ersetzen &durch:");
    Replacement = new QLineEdit(this);
    Replacement->setObjectName(QStringLiteral("Replacement"));
    setLanguageHints(Replacement, {QStringLiteral("Der Text, der das Wort ersetzt; änderbar."),
                           QStringLiteral("The text that replaces the word; you can edit it."),
                           QStringLiteral("Le texte qui remplace le mot ; modifiable."),
                           QStringLiteral("El texto que reemplaza la palabra; se puede editar."),
                           QStringLiteral("Il testo che sostituisce la parola; modificabile.")});
    L_Replacement->setBuddy(Replacement);
    L_Suggestions = label("L_Suggestions", "&Vorschläge:");
    Suggestions = new QListWidget(this);
    Suggestions->setObjectName(QStringLiteral("Suggestions"));
    setLanguageHints(Suggestions, {QStringLiteral("Mögliche richtige Wörter, das wahrscheinlichste zuerst."),
                           QStringLiteral("Possible right words, the likeliest first."),
                           QStringLiteral("Mots corrects possibles, le plus probable d'abord."),
                           QStringLiteral("Posibles palabras correctas, la más probable primero."),
                           QStringLiteral("Possibili parole corrette, la più probabile per prima.")});
    L_Suggestions->setBuddy(Suggestions);
    L_Dictionary = label("L_Dictionary", "&Wörterbuch:");
    Dictionary = new QComboBox(this);
    Dictionary->setObjectName(QStringLiteral("Dictionary"));
    L_Dictionary->setBuddy(Dictionary);
    // The dictionaries are named in their own languages, so the table leaves the list alone.
    setLanguageHints(Dictionary, {QStringLiteral("Wörterbuch für die Rechtschreibprüfung."),
                                  QStringLiteral("Dictionary for the spelling check."),
                                  QStringLiteral("Dictionnaire de la vérification orthographique."),
                                  QStringLiteral("Diccionario para la revisión ortográfica."),
                                  QStringLiteral("Dizionario per il controllo ortografico.")});
    // Each entry carries its code as item data; loadSettings looks codes up with findData and
    // dictionaryChosen reads them back with itemData.
    for (const DictionaryEntry& entry : DictionaryCatalog::entries())
        Dictionary->addItem(entry.name, entry.code);
    L_Threshold = label("L_Threshold", "Prüfen bei &Lesequalität:");
    Threshold = new QComboBox(this);
    Threshold->setObjectName(QStringLiteral("Threshold"));
    // The item order is the stored threshold plus one: "Nie" at index 0 stands for -1, then 0, 1
    // and 2.
    Threshold->addItems({QStringLiteral("Nie"), QStringLiteral("Schlecht"),
                         QStringLiteral("Schlecht und mittel"), QStringLiteral("Schlecht bis gut")});
    setHint(Threshold, QStringLiteral("Wörter mit Zeichen dieser Lesequalität gelten als zweifelhaft."));
    L_Threshold->setBuddy(Threshold);

    B_Change = button("B_Change", "Ä&ndern", "Das Wort durch den Ersatz ersetzen.");
    B_ChangeAll = button("B_ChangeAll", "&Alle ändern", "Das Wort überall im Text ersetzen.");
    B_Ignore = button("B_Ignore", "&Ignorieren", "Das Wort lassen und weitergehen.");
    B_IgnoreAll = button("B_IgnoreAll", "Alle i&gnorieren", "Das Wort überall im Text lassen.");
    B_Add = button("B_Add", "Zum Wörterbuch &hinzufügen", "Das Wort in das eigene Wörterbuch aufnehmen.");
    B_Accept = button("B_Accept", "A&kzeptieren", "Die Zeichen des Wortes als geprüft markieren.");
    B_Close = button("B_Close", "Schließen", "Fenster schließen.");
    B_Change->setDefault(true);

    tx_spelling = message("tx_spelling", "Nicht im Wörterbuch");
    tx_quality = message("tx_quality", "Unsicher gelesen");
    tx_both = message("tx_both", "Nicht im Wörterbuch und unsicher gelesen");
    tx_end = message("tx_end", "Das Ende des Textes ist erreicht. Am Anfang weiterprüfen?");
    tx_done = message("tx_done", "Die Prüfung ist abgeschlossen.");
    tx_noDictionary = message("tx_noDictionary", "Wörterbuch nicht installiert: nur die Lesequalität wird geprüft.");

    auto* grid = new QGridLayout;
    grid->addWidget(L_Word, 0, 0);
    grid->addWidget(Word, 0, 1);
    grid->addWidget(Reason, 1, 1);
    grid->addWidget(L_Replacement, 2, 0);
    grid->addWidget(Replacement, 2, 1);
    grid->addWidget(L_Suggestions, 3, 0, Qt::AlignTop);
    grid->addWidget(Suggestions, 3, 1);
    grid->addWidget(L_Dictionary, 4, 0);
    grid->addWidget(Dictionary, 4, 1);
    grid->addWidget(L_Threshold, 5, 0);
    grid->addWidget(Threshold, 5, 1);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {B_Change, B_ChangeAll, B_Ignore, B_IgnoreAll, B_Add, B_Accept})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(B_Close);
    auto* row = new QHBoxLayout(this);
    row->addLayout(grid, 1);
    row->addLayout(buttons);
    resize(520, 330);

    // The chain starts at the replacement, goes through the list and the buttons, then the
    // settings, and ends at the read-only word.
    setTabOrder(Replacement, Suggestions);
    setTabOrder(Suggestions, B_Change);
    setTabOrder(B_Change, B_ChangeAll);
    setTabOrder(B_ChangeAll, B_Ignore);
    setTabOrder(B_Ignore, B_IgnoreAll);
    setTabOrder(B_IgnoreAll, B_Add);
    setTabOrder(B_Add, B_Accept);
    setTabOrder(B_Accept, B_Close);
    setTabOrder(B_Close, Dictionary);
    setTabOrder(Dictionary, Threshold);
    setTabOrder(Threshold, Word);

    // The list sends an empty text when it is cleared between words; the guard keeps the
    // replacement that showWord has just set.
    connect(Suggestions, &QListWidget::currentTextChanged, Replacement, [this](const QString& s) {
        if (!s.isEmpty())
            Replacement->setText(s);
    });
    // Activating a suggestion, or Return in the replacement, changes the word at once, just like
    // the button.
    connect(Suggestions, &QListWidget::itemActivated, this, [this] { B_ChangeClick(); });
    connect(Replacement, &QLineEdit::returnPressed, this, [this] { B_ChangeClick(); });
    connect(B_Change, &QPushButton::clicked, this, &T_Proofread::B_ChangeClick);
    connect(B_ChangeAll, &QPushButton::clicked, this, &T_Proofread::B_ChangeAllClick);
    connect(B_Ignore, &QPushButton::clicked, this, &T_Proofread::B_IgnoreClick);
    connect(B_IgnoreAll, &QPushButton::clicked, this, &T_Proofread::B_IgnoreAllClick);
    connect(B_Add, &QPushButton::clicked, this, &T_Proofread::B_AddClick);
    connect(B_Accept, &QPushButton::clicked, this, &T_Proofread::B_AcceptClick);
    connect(B_Close, &QPushButton::clicked, this, &T_Proofread::B_CloseClick);
    // These signals also fire when loadSettings sets the indexes; the loading_ flag keeps the
    // handlers from writing those values back.
    connect(Dictionary, &QComboBox::currentIndexChanged, this, &T_Proofread::dictionaryChosen);
    connect(Threshold, &QComboBox::currentIndexChanged, this, &T_Proofread::thresholdChosen);
    showNothing();
}

// A hidden child label that holds only a message text; the code reads it with text() when it needs
// the message.
QLabel* T_Proofread::message(const char* name, const char* text)
{
    auto* l = new QLabel(QString::fromUtf8(text), this);
    l->setObjectName(QString::fromLatin1(name));
    l->hide();
    return l;
}

void T_Proofread::loadSettings()
{
    // The flag stays set for the whole load so that the combo boxes' change signals are ignored.
    loading_ = true;
    const PrivateProfile ini(settingsFilePath());
    QString code = ini.readString(kSection, kDictionaryKey, QString());
    // The stored code is missing or no longer in the list: the pen's text language decides, or the
    // interface language while the pen has reported none (-1 or no callback).
    if (Dictionary->findData(code) < 0) {
        const int pen = penTextLanguage ? penTextLanguage() : -1;
        code = DictionaryCatalog::codeForLanguage(pen >= 0 ? pen : TBaseMultiLang::GlobalLanguage());
    }
    const int index = Dictionary->findData(code);
    // An unknown code gives index -1; the first dictionary is then taken.
    Dictionary->setCurrentIndex(std::max(0, index));
    proofing_.setDictionary(Dictionary->currentData().toString());
    const int threshold = ini.readInteger(kSection, kThresholdKey, DoubtFinder::kDefaultThreshold);
    // The stored value is clamped to the list. Stored 1 gives index 2, "Schlecht und mittel";
    // stored 7 gives clamp(8, 0, 3) = 3, and the context then gets 2, not 7.
    Threshold->setCurrentIndex(std::clamp(threshold + 1, 0, kThresholdItems - 1));
    proofing_.setThreshold(Threshold->currentIndex() - 1);
    proofing_.notifyChanged();
    loading_ = false;
}

void T_Proofread::start()
{
    // The round begins at the start of the selection, so a selected doubtful word is shown first.
    const QTextCursor cursor = text_->textCursor();
    startedAt_ = cursor.selectionStart();
    wrapped_ = false;
    // The window must be visible before the walk: keepClearOf does nothing while it is hidden.
    QDialog::show();
    raise();
    activateWindow();
    // announce shows this text only while no word is current; showWord replaces it with the word's
    // reason.
    if (!proofing_.hasDictionary())
        announce(tx_noDictionary->text());
    walkFrom(startedAt_);
}

// Looks for the next doubtful word from `position` and shows it, or ends the round. After the
// wrap, a word at or beyond startedAt_ ends it too. Example: started at 500, the end is reached
// and the user agrees; the walk from 0 shows a word at 120, but one found at 510 ends the round.
void T_Proofread::walkFrom(int position)
{
    const QTextDocument& doc = *text_->document();
    auto word = proofing_.finder().next(doc, position);
    if (word && wrapped_ && word->position >= startedAt_)
        word.reset();  // round complete: back where the walk began
    if (word) {
        showWord(*word);
        return;
    }
    showNothing();
    // The question is asked only once a round and only when the walk did not begin at the start;
    // wrapped_ is set before the recursive call, so it recurses at most once. Declining leaves the
    // window empty without the closing message.
    if (!wrapped_ && startedAt_ > 0) {
        if (prompts().question(this, tx_end->text(), windowTitle())) {
            wrapped_ = true;
            walkFrom(0);
        }
        return;
    }
    prompts().message(this, tx_done->text(), windowTitle());
}

void T_Proofread::showWord(const DoubtfulWord& word)
{
    // current_ must be set first: currentWordText reads it.
    current_ = word;
    selectInText(text_, word.position, word.length);
    keepClearOf(word);
    const auto inText = DoubtFinder::wordAt(*text_->document(), word.position);
    const QString shown = currentWordText();
    Word->setText(shown);
    Suggestions->clear();
    // setText also clears the line edit's modified flag, which showSuggestions checks to tell the
    // user's own typing.
    Replacement->setText(shown);
    // Hunspell's own search may take a second: the word and its reason show now, the
    // suggestions when they are found.
    suggestionsPending_ = true;
    if (inText) {
        proofing_.suggestLater(*inText, *text_->document(), this, [this, shown](std::vector<Suggestion> found) {
            showSuggestions(found, shown);
        });
    } else {
        showSuggestions({}, shown);
    }
    // Everything is enabled first, then Add and Accept are narrowed to the words they can help.
    for (QWidget* w : std::initializer_list<QWidget*>{B_Change, B_ChangeAll, B_Ignore, B_IgnoreAll,
                                                      B_Add, B_Accept, Replacement, Suggestions})
        w->setEnabled(true);
    // Adding is offered only for a word the dictionary rejects, and only when a dictionary is
    // loaded.
    B_Add->setEnabled(word.misspelled && proofing_.hasDictionary());
    B_Accept->setEnabled(word.lowQuality);
    // With the whole replacement selected, typing replaces it at once.
    Replacement->setFocus();
    Replacement->selectAll();
    announce(shown + QStringLiteral(": ") + reasonText(word));
}

void T_Proofread::showSuggestions(const std::vector<Suggestion>& suggestions, const QString& shown)
{
    // The flag is cleared even for a late result that is dropped, since no other search is pending
    // for it.
    suggestionsPending_ = false;
    // The window stands at another word, or the text under it has changed since the search began.
    if (!current_ || currentWordText() != shown)
        return;
    // A replacement the user began to type meanwhile stays.
    const bool untouched = Replacement->text() == shown && !Replacement->isModified();
    for (const Suggestion& s : suggestions)
        Suggestions->addItem(s.word);
    // Suggestions are listed even when the user has typed; only an untouched replacement is
    // overwritten.
    if (Suggestions->count() == 0 || !untouched)
        return;
    Suggestions->setCurrentRow(0);  // puts the first suggestion in the replacement
    Replacement->setText(Suggestions->item(0)->text());
    if (Replacement->hasFocus())
        Replacement->selectAll();
}

// The window must not hide the word it talks about: when it covers the word, it moves
// below the word's line, or above it where the screen ends.
void T_Proofread::keepClearOf(const DoubtfulWord& word)
{
    if (!isVisible())
        return;
    QTextCursor from(text_->document());
    from.setPosition(word.position);
    QTextCursor to(text_->document());
    to.setPosition(word.position + word.length);
    // The two cursor rectangles at the word's ends, joined, cover the word in viewport
    // coordinates; they are mapped to the screen to compare with the window's frame.
    const QRect inView = text_->cursorRect(from).united(text_->cursorRect(to));
    const QRect onScreen(text_->viewport()->mapToGlobal(inView.topLeft()), inView.size());
    const QRect frame = frameGeometry();
    if (!frame.intersects(onScreen))
        return;
    // Without a screen the frame itself is the room, so any move upward is held at its own top.
    const QRect room = screen() ? screen()->availableGeometry() : QRect(frame.topLeft(), frame.size());
    constexpr int kGap = 8;
    int top = onScreen.bottom() + kGap;
    // Below the word comes first. Example: word from 680 to 700, window 330 high, screen bottom at
    // 900: 708 + 330 passes 900, so the window goes to 680 − 8 − 330 = 342. The left edge is kept.
    if (top + frame.height() > room.bottom())
        top = std::max(room.top(), onScreen.top() - kGap - frame.height());
    move(frame.left(), top);
}

void T_Proofread::showNothing()
{
    // The dictionary, threshold and Close stay enabled, so the settings can be changed while no
    // word is current.
    current_.reset();
    suggestionsPending_ = false;
    Word->clear();
    Replacement->clear();
    Suggestions->clear();
    Reason->clear();
    for (QWidget* w : std::initializer_list<QWidget*>{B_Change, B_ChangeAll, B_Ignore, B_IgnoreAll,
                                                      B_Add, B_Accept, Replacement, Suggestions})
        w->setEnabled(false);
}

// The reason is a label that changes with every word; a screen reader is told, as it is not
// where the focus is.
void T_Proofread::announce(const QString& text)
{
    // While a word is current its reason wins over the given text.
    const QString reason = current_ ? reasonText(*current_) : text;
    Reason->setText(reason);
    // The focus sits in the replacement, so the reason is also its accessible description; the
    // events then tell a screen reader that the label changed.
    Replacement->setAccessibleDescription(reason);
    QAccessibleEvent nameChanged(Reason, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&nameChanged);
    QAccessibleEvent alert(Reason, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
    Q_UNUSED(text);
}

// Misspelled and low quality together give the combined message, either alone its own; a word is
// shown only when it is doubtful for at least one reason.
QString T_Proofread::reasonText(const DoubtfulWord& word) const
{
    if (word.misspelled && word.lowQuality)
        return tx_both->text();
    return word.misspelled ? tx_spelling->text() : tx_quality->text();
}

QString T_Proofread::currentWordText() const
{
    if (!current_)
        return {};
    // The characters now under the stored range, not a stored copy: after an edit before the word
    // they differ from Word's text, and the action handlers then look again.
    return text_->document()->toPlainText().mid(current_->position, current_->length);
}

// The text may have changed since the window stopped at the word (it is not modal): then
// the walk looks again from there instead of acting on other characters.
#define VELLIX_REQUIRE_CURRENT_WORD()                                                         \
    if (!current_)                                                                            \
        return;                                                                               \
    if (currentWordText() != Word->text()) {                                                  \
        walkFrom(current_->position);                                                         \
        return;                                                                               \
    }

void T_Proofread::B_ChangeClick()
{
    VELLIX_REQUIRE_CURRENT_WORD()
    const QString replacement = Replacement->text();
    // The word is copied: walkFrom replaces current_.
    const DoubtfulWord word = *current_;
    changeWord(*text_->document(), word.position, word.length, replacement);
    proofing_.notifyChanged();
    // The walk goes on after the replacement, not after the old length, so the new text is not
    // checked again at once. Example: position 40, replacement of 4 characters: walk from 44.
    walkFrom(word.position + static_cast<int>(replacement.size()));
}

void T_Proofread::B_ChangeAllClick()
{
    VELLIX_REQUIRE_CURRENT_WORD()
    const QString old = Word->text();
    const QString replacement = Replacement->text();
    const DoubtfulWord word = *current_;
    QTextDocument& doc = *text_->document();
    // All places of the same whole word are collected before any change, so the replacements
    // cannot disturb the search.
    std::vector<int> places;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (const WordInText& w : DoubtFinder::wordsOf(block))
            if (w.text == old)
                places.push_back(w.position);
    QTextCursor group(&doc);
    // One outer edit block makes all replacements a single undo step; changeWord's own blocks fall
    // inside it.
    group.beginEditBlock();
    int shift = 0;
    // Replacing from the last place backwards keeps the positions still to do valid.
    for (auto it = places.rbegin(); it != places.rend(); ++it) {
        changeWord(doc, *it, static_cast<int>(old.size()), replacement);
        // Only places before the current word move it. Example: "Hs" to "Haus" at 5, 30 (current)
        // and 60: shift 2, the walk goes on from 30 + 2 + 4 = 36.
        if (*it < word.position)
            shift += static_cast<int>(replacement.size() - old.size());
    }
    group.endEditBlock();
    proofing_.notifyChanged();
    walkFrom(word.position + shift + static_cast<int>(replacement.size()));
}

void T_Proofread::B_IgnoreClick()
{
    VELLIX_REQUIRE_CURRENT_WORD()
    walkFrom(current_->position + current_->length);
}

void T_Proofread::B_IgnoreAllClick()
{
    VELLIX_REQUIRE_CURRENT_WORD()
    proofing_.finder().ignoreAll(Word->text());
    proofing_.notifyChanged();
    walkFrom(current_->position + current_->length);
}

void T_Proofread::B_AddClick()
{
    VELLIX_REQUIRE_CURRENT_WORD()
    runGuarded(this, [&] {
        PersonalWordList& words = proofing_.personalWords();
        // A nonzero error turns into an exception; notify and walk are then skipped and the window
        // stays at the word.
        if (const int error = words.add(Word->text()))
            throw fileError(FileOperation::Save, words.path(), error);
        proofing_.notifyChanged();
        walkFrom(current_->position + current_->length);
    });
}

void T_Proofread::B_AcceptClick()
{
    VELLIX_REQUIRE_CURRENT_WORD()
    const DoubtfulWord word = *current_;
    // The word's characters lose their scan quality; a word that was doubtful only for its quality
    // is no longer found.
    markChecked(*text_->document(), word.position, word.length);
    proofing_.notifyChanged();
    walkFrom(word.position + word.length);
}

#undef VELLIX_REQUIRE_CURRENT_WORD

void T_Proofread::B_CloseClick()
{
    // Only hidden: current_ and the round's state stay as they were.
    hide();
}

bool T_Proofread::selectNextDoubt(RichEdit* text, const DoubtFinder& finder, bool backwards)
{
    const QTextCursor cursor = text->textCursor();
    const QTextDocument& doc = *text->document();
    // Backwards searches before the selection's start, forwards after its end, so the selected
    // doubt itself is skipped. There is no wrap at either end.
    const auto word = backwards ? finder.previous(doc, cursor.selectionStart())
                                : finder.next(doc, cursor.selectionEnd());
    if (!word) {
        prompts().beep();
        return false;
    }
    selectInText(text, word->position, word->length);
    return true;
}

void T_Proofread::dictionaryChosen(int index)
{
    // Index -1 comes when the list has no current item.
    if (loading_ || index < 0)
        return;
    const QString code = Dictionary->itemData(index).toString();
    proofing_.setDictionary(code);
    saveSetting(kDictionaryKey, code);
    // The walk looks again at the current place, so the word is judged with the new dictionary and
    // passed if it is no longer doubtful.
    if (current_)
        walkFrom(current_->position);
}

void T_Proofread::thresholdChosen(int index)
{
    if (loading_ || index < 0)
        return;
    // Index 0 ("Nie") becomes -1, the others their class: index 2 gives 1.
    proofing_.setThreshold(index - 1);
    proofing_.notifyChanged();
    saveSetting(kThresholdKey, QString::number(index - 1));
    if (current_)
        walkFrom(current_->position);
}

void T_Proofread::saveSetting(const QString& key, const QString& value)
{
    runGuarded(this, [&] {
        // The settings file is opened anew for each write.
        PrivateProfile ini(settingsFilePath());
        ini.writeString(kSection, key, value);
    });
}

void T_Proofread::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        helpContext(kHelpContext);
        return;
    }
    QDialog::keyPressEvent(event);
}

void T_Proofread::followLanguage()
{
    // Does nothing when the window has no language object. The reason is set again because its
    // text comes from the message labels in the current language.
    if (TMultiLang* lang = TMultiLang::of(this))
        lang->AfterLanguageChanged = [this](TBaseMultiLang*, quint8) {
            if (current_)
                Reason->setText(reasonText(*current_));
        };
}

} // namespace vellix
