// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// T_Suchen: finds a text in the text window, hit after hit, from the top to the end of the
// text and then again from the top. It stays open beside the main window, which can be used
// meanwhile, and keeps its search position between uses.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace vellix {

class RichEdit;

class T_Suchen : public QDialog {
    Q_OBJECT
public:
    // How many characters from the search position one search looks at.
    static constexpr int kSearchWindow = 65000;

    explicit T_Suchen(RichEdit* richEdit1, QWidget* parent = nullptr);

    // Where the next search starts; moved only by this window's own hits and misses.
    int suchposition() const { return suchposition_; }

    QLineEdit* Suchstring = nullptr;
    QPushButton* B_suchen = nullptr;
    QPushButton* B_Close = nullptr;

public slots:
    void FormActivate();
    void B_suchenClick();
    void B_CloseClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    RichEdit* richEdit1_;
    int suchposition_ = 0;
};

} // namespace vellix
