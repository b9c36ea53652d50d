// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// T_Info: the program information box. Besides the product name, version and the maker's
// address it shows three counts about the text window: its characters (a line break counting
// two), the characters the last fetch from the pen added, and its lines as laid out. Below
// them, how well the pen read the text: the characters of each quality class and their share
// of the text, those without a class, and the number of doubtful words.

#include <QDialog>
#include <functional>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vellix {

class RichEdit;

class T_Info : public QDialog {
    Q_OBJECT
public:
    explicit T_Info(RichEdit* richEdit1, QWidget* parent = nullptr);

    // The pen link's count of characters its last fetch added (0 before the first).
    void setCharsLoadedProvider(std::function<int()> provider) { charsLoaded_ = std::move(provider); }
    // The number of doubtful words of the text; without it the row is not shown.
    void setDoubtfulWordsProvider(std::function<int()> provider);

    // The maker's web address, opened by the address label.
    static QString makerAddress();

    QFrame* Panel1 = nullptr;
    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QLabel* L_hinweis = nullptr;
    QLabel* L_mitwirkende = nullptr;
    QPlainTextEdit* Memo1 = nullptr;  // credits: roles
    QPlainTextEdit* Memo2 = nullptr;  // credits: names
    QLabel* L_mail = nullptr;
    QPushButton* B_mail = nullptr;
    QLabel* L_patent = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* zeichen = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* zeichenGeladen = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Zeilen = nullptr;
    // Per quality class q: L_qualitaet[q] names the class, qualitaet[q] counts it.
    QLabel* L_qualitaet[4] = {};
    QLabel* qualitaet[4] = {};
    QLabel* L_ohneQualitaet = nullptr;
    QLabel* ohneQualitaet = nullptr;
    QLabel* L_zweifel = nullptr;
    QLabel* zweifel = nullptr;
    QPushButton* Schliessen = nullptr;

public slots:
    void FormActivate();
    void B_mailClick();
    void SchliessenClick();

    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void fitToContents();

    RichEdit* richEdit1_;
    std::function<int()> charsLoaded_;
    std::function<int()> doubtfulWords_;
};

} // namespace vellix
