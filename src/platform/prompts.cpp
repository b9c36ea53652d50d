// SPDX-License-Identifier: GPL-3.0-or-later
#include "prompts.h"
#include "application_title.h"
#include "file_dialog.h"
#include "text_font_dialog.h"

#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace vellix {

namespace {

// Qt's own boxes and dialogs.
class QtPrompts final : public Prompts {
public:
    void message(QWidget* parent, const QString& text, const QString& caption) override
    {
        // A plain box with no icon and a single OK button.
        QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
        box.exec();
    }

    void information(QWidget* parent, const QString& text, const QString& caption) override
    {
        // Only a Cancel button is offered, and Escape closes the box through it.
        QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Cancel, parent);
        box.setEscapeButton(QMessageBox::Cancel);
        box.exec();
    }

    bool messageWithAction(QWidget* parent, const QString& text, const QString& caption,
                           const QString& action) override
    {
        // Escape and OK both end as OK, so the result is true only when the added action button
        // was clicked.
        QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
        QPushButton* command = box.addButton(action, QMessageBox::ActionRole);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        box.exec();
        return box.clickedButton() == command;
    }

    bool question(QWidget* parent, const QString& text, const QString& caption) override
    {
        // The result is true only for OK; Escape and closing the box return Cancel, which gives
        // false.
        QMessageBox box(QMessageBox::Question, caption, text,
                        QMessageBox::Ok | QMessageBox::Cancel, parent);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Cancel);
        return box.exec() == QMessageBox::Ok;
    }

    void error(QWidget* parent, const QString& text) override
    {
        // The caption is the application title as it is when the box opens.
        QMessageBox box(QMessageBox::Critical, applicationTitle(), text, QMessageBox::Ok, parent);
        box.exec();
    }

    void beep() override { QApplication::beep(); }

    FileDialogResult openFile(QWidget* parent, const FileDialogRequest& request) override
    {
        // Open and save differ only in the mode they pass to the shared dialog runner.
        return runFileDialog(parent, request, FileDialogMode::Open);
    }

    FileDialogResult saveFile(QWidget* parent, const FileDialogRequest& request) override
    {
        return runFileDialog(parent, request, FileDialogMode::Save);
    }

    bool chooseFont(QWidget* parent, QFont& font) override
    {
        bool ok = false;
        // The caller's font is replaced only when the user confirms; on cancel it stays as it was.
        const QFont chosen = QFontDialog::getFont(&ok, font, parent);
        if (ok)
            font = chosen;
        return ok;
    }

    bool chooseColor(QWidget* parent, QColor& color) override
    {
        // getColor returns an invalid colour on cancel, so an invalid result leaves the caller's
        // colour unchanged and returns false.
        const QColor chosen = QColorDialog::getColor(color, parent);
        if (!chosen.isValid())
            return false;
        color = chosen;
        return true;
    }

    bool chooseTextFont(QWidget* parent, TextFontRequest& request) override
    {
        // The request's font and colour are written back only when the dialog is accepted.
        TextFontDialog dialog(request, parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        request.font = dialog.selectedFont();
        request.color = dialog.selectedColor();
        return true;
    }

    bool printDialog(QWidget* parent, QPrinter& printer) override
    {
        // The print and page setup dialogs write the user's choices into the printer that is
        // passed in.
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }

    bool printSetup(QWidget* parent, QPrinter& printer) override
    {
        QPageSetupDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }

};

QtPrompts& qtPrompts()
{
    // Qt's prompts are created on first use and live until the program ends.
    static QtPrompts instance;
    return instance;
}

// The replacement installed by setPrompts is not owned here; nullptr means Qt's own boxes are
// used.
Prompts* current = nullptr;

} // namespace

Prompts& prompts()
{
    // current is checked on every call, so a new replacement takes effect at the next prompt.
    return current ? *current : qtPrompts();
}

void setPrompts(Prompts* prompts)
{
    current = prompts;
}

void showGuardedError(QWidget* parent, const QString& text)
{
    // The error goes through prompts(), so an installed replacement also receives guarded errors.
    prompts().error(parent, text);
}

} // namespace vellix
