// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// T_Doctor: the connection doctor's window. It checks the device of the chosen COM port
// (connection_doctor.h), shows each finding with its fix in the interface language, and
// looks for the pen on every free serial device (pen_finder.h). It reaches the rest of the
// program only through its hooks, so that it can be tested on its own.

#include "doctor/finding.h"
#include "doctor/pen_finder.h"
#include "doctor/system_roots.h"

#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTextBrowser;

namespace vellix {

class T_Doctor : public QDialog {
    Q_OBJECT
public:
    struct Hooks {
        std::function<int()> comNumber;                  // the chosen COM port; 0 or less: none
        std::function<QString(int)> comDevice;           // the device of a COM number
        // Closes the pen link's port so that the checks can open the device; false while a
        // transfer runs.
        std::function<bool()> releasePort;
        // Makes the device the one of the COM number, in the settings file; false when the
        // write failed (the failure has been shown).
        std::function<bool(int comNumber, const QString& device)> useDevice;
        // Find Pen's device is in use and checked: the link may take it now.
        std::function<void()> deviceChanged;
        // The devices Find Pen tries; the serial devices present when unset.
        std::function<QList<doctor::PenCandidate>()> candidates;
    };

    explicit T_Doctor(QWidget* parent = nullptr);
    ~T_Doctor() override;

    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }
    void setRoots(const doctor::SystemRoots& roots) { roots_ = roots; }
    void setProber(std::unique_ptr<doctor::PenProber> prober);
    // Shows the findings anew whenever the window's translation table changes language.
    void followLanguage();

    QLabel* L_Device = nullptr;
    QLabel* Device = nullptr;
    QTextBrowser* Befunde = nullptr;
    QPushButton* B_Check = nullptr;
    QPushButton* B_FindPen = nullptr;
    QPushButton* B_Close = nullptr;

    const QList<doctor::Finding>& findings() const { return findings_; }

    static constexpr int kHelpContext = 11;

public slots:
    void B_CheckClick();
    void B_FindPenClick();
    // Checks at once when shown, so that the window always opens with what is true now.
    void showAndCheck();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString word(const char* key) const;
    void showFindings();
    QString findingHtml(const doctor::Finding& f) const;

    Hooks hooks_;
    doctor::SystemRoots roots_;
    std::unique_ptr<doctor::PenProber> prober_;
    QList<doctor::Finding> findings_;
    QString message_;  // a message key shown instead of findings ("@linkBusy", "@noComPort")
    int comNumber_ = 0;
    QString device_;
};

} // namespace vellix
