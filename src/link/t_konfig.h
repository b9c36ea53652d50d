// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// T_Konfig: the pen configuration dialog. It shows the pen's version, memory in use and
// battery, and edits its menu language, text language and (in a group revealed by a double
// click on "Bediensprache") the mode and the translation target. Opening it starts the
// link's read exchange; OK starts the write. The dialog keeps its contents between uses.
// What a double click reveals is also in the dialog's context menu (menu key, Shift+F10 or
// a right click), so that it can be reached without a mouse.

#include "pen_config_exchange.h"

#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace vellix {

class T_Konfig : public QDialog, public PenConfigExchange {
    Q_OBJECT
public:
    explicit T_Konfig(QWidget* parent = nullptr);

    // Link commands, wired by the program to the link window.
    std::function<void()> startRead;   // pending command 2
    std::function<void()> startWrite;  // pending command 3
    std::function<void()> setLinkOffline; // link state 1, timer untouched

    // The pen's text language (0..4) as the last status record read from it or the last
    // configuration sent to it gave it; -1 while the pen has not told it in this run.
    int penTextLanguage() const { return penTextLanguage_; }

    // Handlers.
    void FormActivate();
    void SpracheQuelleChange();
    void B_OKClick();
    void B_AbbruchClick();
    void FormDblClick();
    void L_CyMenuespracheDblClick();
    void SpeedButton1Click();

    // What the link's exchange reads and fills.
    QComboBox* SpracheMenue = nullptr;
    QComboBox* SpracheQuelle = nullptr;
    QComboBox* SpracheZiel = nullptr;
    QRadioButton* RB_texterfassung = nullptr;
    QRadioButton* RB_uebersetzen = nullptr;
    QProgressBar* GaugeSpeicher = nullptr;
    QProgressBar* GaugeSpannung = nullptr;
    QLineEdit* Version = nullptr;
    QFrame* Panel1 = nullptr;
    QPushButton* B_OK = nullptr;
    QPushButton* B_Abbruch = nullptr;
    QGroupBox* betriebsartBox = nullptr;
    QLabel* L_suche = nullptr;

    // Selects entry index in a list; an index beyond the list leaves it without selection.
    static void selectEntry(QComboBox* list, int index);

    // The five bytes of the configuration record: 0x03, mode, menu, source, target
    // (a list without selection is sent as 0xFF).
    std::array<std::uint8_t, 5> configurationRecord() const;

    // The link's side of the exchange.
    void readStatusRecord(ComPortInterface& port, std::uint8_t& replyByte) override;
    std::array<std::uint8_t, 4> configurationBytes() override;
    void showPanel() override;
    void closeDialog() override;

protected:
    void showEvent(QShowEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void checkModeButton(QRadioButton* button);
    // The context menu at a point of the screen; it removes itself when it closes.
    QMenu* popUpContextMenu(const QPoint& globalPos);

    QLabel* L_CyMenuesprache = nullptr;
    bool applyingRule_ = false;

private:
    int penTextLanguage_ = -1;
};

} // namespace vellix
