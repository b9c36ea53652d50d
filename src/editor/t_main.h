// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// T_Main: the program's frame window. It owns the text window RichEdit1 (the one document),
// the menu bar, the tool bar SpeedBar, the context menu, the two-panel status line and the
// three progress animations of the pen link, and it decides whether the program may end.
//
// Every command is a QAction named after its menu item; the tool bar buttons and the
// context menu entries run those actions, so a handler connected to an action serves all
// three. Commands that belong to other windows (settings, pen configuration, information,
// find, table, the pen link) reach them through the hooks below, which the program entry
// sets. The document's files and printing live in t_main_documents.cpp.

#include "link/link_host.h"
#include "settings/pc_settings.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPrinter;
class QToolButton;

namespace vellix {

class CommonFileDialog;
class ProofingContext;
class RichEdit;
class StatusLine;
class StockAnimation;

// The print area of a page: 500 device units from the left edge, 100 from the others.
QRect printAreaFor(int pageWidth, int pageHeight);

class T_Main : public QMainWindow, public LinkHost {
    Q_OBJECT
public:
    // Reads the remembered window position of the settings file while it is made.
    explicit T_Main(QWidget* parent = nullptr);
    ~T_Main() override;

    // --- hooks the program entry sets ---
    std::function<PcSettings()> settings;          // live settings; unset: none loaded yet
    std::function<void()> switchAutoSaveOff;       // clears the automatic save check box
    std::function<QString(const QString&)> wordById; // message lookup of this window's table
    std::function<void()> showSettings;            // T_Einstellungen, modal
    std::function<void()> showKonfig;              // T_Konfig, modal
    std::function<void()> showDoctor;              // T_Doctor, shown without blocking
    std::function<void()> showArchive;             // T_Archiv, shown without blocking
    std::function<void()> showInfo;                // T_Info, modal
    std::function<void()> showTabelle;             // T_tabelle, modal
    QPointer<QWidget> findWindow;                  // T_Suchen, shown without blocking
    std::function<void()> fetchText;               // the pen link's B_TavikClick
    std::function<void()> erasePen;                // the pen link's TavikLoeschenClick
    std::function<void()> cancelTransfer;          // the pen link's UebertragungAbbrechenClick

    // The program's proofreading: the dictionary, threshold and doubtful words that the
    // proofreading window, F8 and the text window's marks share (null until it is made).
    ProofingContext* proofing() const { return proofing_; }
    void setProofing(ProofingContext* proofing) { proofing_ = proofing; }

    // --- controls ---
    RichEdit* RichEdit1 = nullptr;
    vellix::StatusLine* StatusLine = nullptr;
    QFrame* SpeedBar = nullptr;
    QFrame* Panel2 = nullptr;  // right-aligned panel of the pen buttons
    QToolButton* B_Neu = nullptr;
    QToolButton* B_Open = nullptr;
    QToolButton* B_save = nullptr;
    QToolButton* B_Print = nullptr;
    QToolButton* B_Cut = nullptr;
    QToolButton* B_Copy = nullptr;
    QToolButton* B_insert = nullptr;
    QToolButton* B_suchen = nullptr;
    QToolButton* B_Umbruch = nullptr;
    QToolButton* B_tab = nullptr;
    QToolButton* B_tabelle = nullptr;
    QToolButton* B_Vorlesen = nullptr; // reads aloud; a second press pauses and resumes
    QToolButton* B_Pruefen = nullptr;  // proofreading
    QToolButton* B_Tavik = nullptr;
    QToolButton* B_Loeschen = nullptr;
    QToolButton* B_Diagnose = nullptr; // beside "COM PORT ?": the connection doctor
    StockAnimation* animateSuchen = nullptr;
    StockAnimation* AnimateCopy = nullptr;
    StockAnimation* AnimateErase = nullptr;
    QLabel* tx_ende = nullptr;
    QLabel* tx_verwerfen = nullptr;
    QLabel* tx_ueberschreiben = nullptr;
    QLabel* tx_schriftart = nullptr;
    CommonFileDialog* OpenDialog = nullptr;
    CommonFileDialog* SaveDialog = nullptr;
    QMenu* PopupMenu1 = nullptr;

    // The command of a menu item or context menu entry by its name (nullptr if none).
    QAction* action(const QString& name) const;
    // The tool bar buttons in order, the pen buttons last.
    QList<QToolButton*> toolButtons() const;
    // The printer that printing and the printer set-up share (made on first use).
    QPrinter& printer();

    // --- document (t_main_documents.cpp) ---
    const QString& dateiname() const { return Dateiname; }
    QString caption() const { return caption_; }
    void setCaption(const QString& caption);
    QString automaticSavePath() const;
    // Writes the document in its current format to path (the settings dialog's folder check
    // and the automatic save); raises vellix::Error when the write fails.
    void saveDocumentCopy(const QString& path) const;
    // First folder of the open and save dialogs (the data folder).
    void setDocumentFolder(const QString& folder);
    void FileNew();
    void FileOpen();
    void FileSaveItemClick();
    void Speichernunter1Click();
    bool FileSaveAs();  // true when the document was written
    void SaveDialogTypeChange(int filterIndex);
    void FilePrint();
    void FilePrintSetup();

    // --- handlers of the window ---
    void ShowHint(const QString& longHint);
    void FormPaint();
    bool FormCloseQuery();
    void Beenden1Click();
    void FileExit();
    void B_tabelleClick();
    void HelpContentsItemClick();
    void HelpSearch();
    void HelpAbout();
    void PCEinstellungenClick();
    void TAVIKKonfigurierenClick();
    void VerbindungsdiagnoseClick();
    void ArchivClick();
    // The archive's commands: RTF at the caret as one undo step, and RTF as a new document
    // (false when the user kept the modified text).
    void insertRtfAtCaret(const QByteArray& rtf);
    bool openRtfAsNew(const QByteArray& rtf);
    void EditFindItemClick();
    void B_TavikClick();
    void TavikLesenClick();
    void TavikLoeschenClick();
    void UebertragungAbbrechenClick();
    void SetPenCommandsEnabled(bool enabled);
    // F1: the help context of the focused control, or of the pointed-at menu item.
    void showContextHelp();
    // The context menu at the caret of the text window (Menu key, Shift+F10).
    void showContextMenuAtCaret();
    int helpContextOf(const QObject* object) const;

    // --- LinkHost ---
    RichEdit* textWindow() override;
    void setLinkStatus(const QString& text) override;
    void setLinkStatusDetail(const QString& detail) override;
    void setAnimationVisible(LinkAnimation animation, bool visible) override;
    void setPenCommandsEnabled(bool enabled) override { SetPenCommandsEnabled(enabled); }
    void setTextWindowCollapsed(bool collapsed) override;
    void automaticSave() override;
    QString mainWord(const QString& key) override;
    QString connectionDoctorCaption() override;
    void showConnectionDoctor() override;

signals:
    // The window has agreed to close; the program ends with it.
    void closed();

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void buildActions();
    void buildMenus();
    void buildSpeedBar();
    void buildContextMenu();
    void buildClientArea();
    void connectCommands();
    void updateWindowTitle();
    // The automatic save when the settings ask for it; a failure switches it off silently.
    void automaticSaveIfOn();
    bool confirm(const QLabel* message);
    QAction* addCommand(const QString& name, const QString& caption, const QString& hint,
                        int helpContext, const QKeySequence& shortcut = {});

    QString Dateiname;
    QString caption_;
    bool composingTitle_ = false;
    std::unique_ptr<QPrinter> printer_;
    QList<QAction*> commands_;
    ProofingContext* proofing_ = nullptr;
};

} // namespace vellix
