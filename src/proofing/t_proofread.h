// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// T_Proofread: the proofreading window. It stays open beside the main window and walks the
// text from the caret through every doubtful word in text order: misspelled, or holding a
// character the pen was unsure of. For each it shows the word, why it is doubtful, ranked
// suggestions and an editable replacement, and the user changes, ignores, adds or accepts
// it. At the end of the text it offers to go on from the start, and stops where it began.
// The choice of dictionary and the doubt threshold are kept in the settings file.

#include <QDialog>
#include <functional>
#include <optional>

#include "proofing/doubt_finder.h"
#include "proofing/suggestion_ranker.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vellix {

class ProofingContext;
class RichEdit;

class T_Proofread : public QDialog {
    Q_OBJECT
public:
    T_Proofread(RichEdit* text, ProofingContext& proofing, QWidget* parent = nullptr);

    // The language of the scanned text that the pen reported (0..4), or -1 while unknown.
    std::function<int()> penTextLanguage;

    // Takes the dictionary and threshold from the settings file (or, without a stored
    // dictionary, the pen's text language, else the interface language).
    void loadSettings();
    // Shows the window and walks on from the caret.
    void start();
    // Keeps the shown reason in the interface language when it changes.
    void followLanguage();

    // Moves to the doubtful word after (or before) the selection in the text window without
    // the dialog (F8, Shift+F8); false, with the default beep, when there is none.
    static bool selectNextDoubt(RichEdit* text, const DoubtFinder& finder, bool backwards);

    QLabel* L_Word = nullptr;
    QLineEdit* Word = nullptr;
    QLabel* Reason = nullptr;
    QLabel* L_Replacement = nullptr;
    QLineEdit* Replacement = nullptr;
    QLabel* L_Suggestions = nullptr;
    QListWidget* Suggestions = nullptr;
    QLabel* L_Dictionary = nullptr;
    QComboBox* Dictionary = nullptr;
    QLabel* L_Threshold = nullptr;
    QComboBox* Threshold = nullptr;
    QPushButton* B_Change = nullptr;
    QPushButton* B_ChangeAll = nullptr;
    QPushButton* B_Ignore = nullptr;
    QPushButton* B_IgnoreAll = nullptr;
    QPushButton* B_Add = nullptr;
    QPushButton* B_Accept = nullptr;
    QPushButton* B_Close = nullptr;

    // The word the window stands at, if any.
    std::optional<DoubtfulWord> current() const { return current_; }
    // Whether the suggestions for the current word are still being looked for (the word and
    // its reason are shown at once, the list follows).
    bool suggestionsPending() const { return suggestionsPending_; }

public slots:
    void B_ChangeClick();
    void B_ChangeAllClick();
    void B_IgnoreClick();
    void B_IgnoreAllClick();
    void B_AddClick();
    void B_AcceptClick();
    void B_CloseClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* message(const char* name, const char* text);
    void walkFrom(int position);
    void showWord(const DoubtfulWord& word);
    void showSuggestions(const std::vector<Suggestion>& suggestions, const QString& shown);
    void keepClearOf(const DoubtfulWord& word);
    void showNothing();
    void announce(const QString& text);
    QString reasonText(const DoubtfulWord& word) const;
    QString currentWordText() const;
    void dictionaryChosen(int index);
    void thresholdChosen(int index);
    void saveSetting(const QString& key, const QString& value);

    RichEdit* text_;
    ProofingContext& proofing_;
    std::optional<DoubtfulWord> current_;
    int startedAt_ = 0;   // where this round began
    bool wrapped_ = false;
    bool loading_ = false;
    bool suggestionsPending_ = false;
    // Messages, translated with the window's table.
    QLabel* tx_spelling = nullptr;
    QLabel* tx_quality = nullptr;
    QLabel* tx_both = nullptr;
    QLabel* tx_end = nullptr;
    QLabel* tx_done = nullptr;
    QLabel* tx_noDictionary = nullptr;
};

} // namespace vellix
