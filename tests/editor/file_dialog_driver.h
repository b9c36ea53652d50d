// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Plays the user at the next real file dialog: moves through its file type list with the
// arrow keys, types a name and presses Enter, as one would at the keyboard. A dialog that
// will not accept the name (its OK button stays disabled) is cancelled and reported, so the
// test goes on instead of waiting.

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>

namespace vellix::test {

class FileDialogDriver {
public:
    // typeSteps: presses of Down (positive) or Up (negative) on the type list; name: typed
    // over whatever the name field proposes.
    FileDialogDriver(int typeSteps, QString name) : typeSteps_(typeSteps), name_(std::move(name))
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }

    bool sawDialog = false;
    bool refused = false;        // Enter did not close the dialog: it was cancelled
    QString typeShownAtStart;    // the file type the dialog opened with
    QString typeShownAtEnd;

private:
    void poll()
    {
        // A message box a dialog raises (such as "file not found") is answered and noted.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            refused = true;
            box->reject();
            return;
        }
        QFileDialog* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
                dialog = d;
        }
        if (!dialog || sawDialog)
            return;
        sawDialog = true;
        timer_.stop();
        act(dialog);
    }

    void act(QFileDialog* dialog)
    {
        QPointer<QFileDialog> guard(dialog);
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!types || !name) {
            ADD_FAILURE() << "the file dialog has no type list or name field";
            dialog->reject();
            return;
        }
        typeShownAtStart = types->currentText();
        for (int i = 0; i < std::abs(typeSteps_); ++i)
            QTest::keyClick(types, typeSteps_ > 0 ? Qt::Key_Down : Qt::Key_Up);
        typeShownAtEnd = types->currentText();
        // Typing goes where the focus is: the dialog is the active window, as for a user.
        QApplication::setActiveWindow(dialog);
        name->setFocus();
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(name, Qt::Key_Delete);
        QTest::keyClicks(name, name_);
        // The OK button only takes Enter once it is enabled; keep polling for message boxes.
        timer_.start();
        QTest::keyClick(name, Qt::Key_Return);
        if (guard && guard->isVisible()) {
            refused = true;
            guard->reject();
        }
        timer_.stop();
    }

    int typeSteps_;
    QString name_;
    QTimer timer_;
};

} // namespace vellix::test
