// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's commands that work on the text window without touching files: the
// clipboard commands, the tab width cycle, word wrap, the font dialog for the selection or
// the whole text, the edit colour for typed text and the link command, which hands the
// expression at the caret to the desktop.

#include "platform/prompts.h"
#include "settings/pc_settings.h"

#include <QObject>
#include <QString>
#include <functional>

class QWidget;

namespace vellix {

class RichEdit;

class EditingAids : public QObject {
    Q_OBJECT
public:
    // Tab widths, named after what the next tab width command applies.
    enum TabWidth { Narrow = 0, Normal = 1, Wide = 2 };
    static constexpr qreal kNarrowTabPoints = 8;
    static constexpr qreal kWideTabPoints = 120;
    static constexpr int kLinkLength = 80;      // what the desktop gets of an expression
    static constexpr int kLinkScanLength = 255; // how far the link command selects to the right

    // owner: the window that message boxes and dialogs belong to.
    EditingAids(RichEdit* richEdit1, QWidget* owner);
    ~EditingAids() override;

    // The live settings; the edit colour is read from them at every typed character.
    void setSettingsProvider(std::function<PcSettings()> provider) { settings_ = std::move(provider); }
    // The warning the font command shows without a selection (the main window's tx_schriftart).
    void setFontWarningProvider(std::function<QString()> provider) { fontWarning_ = std::move(provider); }
    // The main window's messages by key, for the texts of the font dialog's colour row.
    void setWordProvider(std::function<QString(const QString&)> provider) { words_ = std::move(provider); }

    // The texts of the font dialog's colour row in the interface language.
    TextFontRequest fontDialogTexts() const;

    // The width the next tab width command applies.
    int tabWidthState() const { return tabWidthState_; }

public slots:
    void EditCut();
    void EditCopy();
    void EditPaste();
    void EditLoeschenItemClick();
    void EditSelectallItemClick();
    void TabulatorweiteClick();
    void B_UmbruchClick();
    void Format1Click();
    void httpClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RichEdit1KeyPress(QChar key);

    RichEdit* richEdit1_;
    QWidget* owner_;
    std::function<PcSettings()> settings_;
    std::function<QString()> fontWarning_;
    std::function<QString(const QString&)> words_;
    int tabWidthState_ = Wide;
};

} // namespace vellix
