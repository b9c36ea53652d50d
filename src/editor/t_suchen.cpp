// SPDX-License-Identifier: GPL-3.0-or-later
#include "t_suchen.h"

#include "language/component_texts.h"
#include "platform/help.h"
#include "platform/prompts.h"
#include "rich_edit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vellix {

namespace {

// The help context that F1 opens from this dialog.
constexpr int kHelpContext = 1;

} // namespace

// The dialog is not modal and stays on top, so it can remain open over the main window while the
// user edits the text. It does not own the RichEdit it searches.
T_Suchen::T_Suchen(RichEdit* richEdit1, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
    , richEdit1_(richEdit1)
{
    setObjectName(QStringLiteral("T_Suchen"));
    setWindowTitle(QStringLiteral("Im Textfenster suchen"));
    setModal(false);

    Suchstring = new QLineEdit(this);
    Suchstring->setObjectName(QStringLiteral("Suchstring"));
    setHint(Suchstring, QStringLiteral("Im Textfenster zu suchender Text"));
    // The field shows no text of its own to be named by: its hint names it, in the language
    // the window's table gives the hint.
    updateAccessibleName(Suchstring, nullptr);
    Suchstring->installEventFilter(this);

    B_suchen = new QPushButton(QStringLiteral("Suchen/Weitersuchen"), this);
    B_suchen->setObjectName(QStringLiteral("B_suchen"));
    B_suchen->setFocusPolicy(Qt::ClickFocus); // Tab goes between the field and Close
    // Without auto-default, Return in the field does not press a button on its own. The event
    // filter turns Return and Enter into a search instead.
    B_suchen->setAutoDefault(false);
    B_Close = new QPushButton(QStringLiteral("Schließen"), this);
    B_Close->setObjectName(QStringLiteral("B_Close"));
    setHint(B_Close, QStringLiteral("Fenster schließen."));
    B_Close->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(B_suchen);
    buttons->addWidget(B_Close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Suchstring);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(375, 121);

    connect(B_suchen, &QPushButton::clicked, this, &T_Suchen::B_suchenClick);
    connect(B_Close, &QPushButton::clicked, this, &T_Suchen::B_CloseClick);
}

void T_Suchen::FormActivate()
{
    Suchstring->setFocus();
}

void T_Suchen::B_suchenClick()
{
    const QString needle = Suchstring->text();
    // Searches from suchposition_, which starts from the position just after the previous hit. A
    // negative result means nothing was found.
    const int hit = richEdit1_->findText(needle, suchposition_, kSearchWindow);
    if (hit < 0) {
        // The next press starts at the top again.
        prompts().beep();
        suchposition_ = 0;
        return;
    }
    richEdit1_->setFocus();
    richEdit1_->select(hit, static_cast<int>(needle.size()));
    // The next search starts just past this hit. Example: "abc" found at 10 is selected as 10 to
    // 13, and the next press searches from 13.
    suchposition_ = richEdit1_->selStart() + richEdit1_->selLength();
}

void T_Suchen::B_CloseClick()
{
    hide();
}

bool T_Suchen::eventFilter(QObject* watched, QEvent* event)
{
    // Return or Enter in the search field runs a search and is consumed. Every other key goes on
    // as usual.
    if (watched == Suchstring && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            B_suchenClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void T_Suchen::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Each time the dialog is shown, the keyboard goes straight to the search field.
    FormActivate();
}

void T_Suchen::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The field takes the focus again whenever the dialog becomes the active window, for instance
    // after the user has been typing in the text.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void T_Suchen::keyPressEvent(QKeyEvent* event)
{
    // F1 opens this dialog's help context and is not passed on.
    if (event->key() == Qt::Key_F1) {
        helpContext(kHelpContext);
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace vellix
