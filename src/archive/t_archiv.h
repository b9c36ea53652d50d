// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// T_Archiv: the window of the fetch archive. The fetches newest first, a search that runs as
// the user types (case and accents ignored, the hit shown in context), a preview with the
// fetch's colours, and the commands Insert (at the caret of the text window, one undo step),
// Open (as a new document), Export and Delete; the choice to keep everything or only the
// last days, and the size on the disk. It reaches the rest of the program through its hooks.

#include "archive/fetch_record.h"

#include <QDialog>
#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableView;
class QTextBrowser;

namespace vellix::archive {

class FetchArchive;
class FetchListModel;

class T_Archiv : public QDialog {
    Q_OBJECT
public:
    struct Hooks {
        // Inserts RTF at the caret of the text window as one undo step.
        std::function<void(const QByteArray& rtf)> insertRtf;
        // Opens RTF as a new document (after the question about unsaved changes); false when
        // the user kept the old one.
        std::function<bool(const QByteArray& rtf)> openRtf;
        std::function<int()> keepDays;              // 0: keep everything
        std::function<void(int days)> setKeepDays;  // stores the choice
        std::function<QString()> exportFolder;      // first folder of the export dialog
    };

    explicit T_Archiv(FetchArchive* archive, QWidget* parent = nullptr);
    ~T_Archiv() override;

    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }
    void setArchive(FetchArchive* archive) { archive_ = archive; }
    // Reads the list (or the search) again, keeping the chosen fetch when it is still there.
    void reload();
    // Names the list and its columns anew whenever the window's translation table changes
    // language (once the table is installed).
    void followLanguage();
    // Shows the window with what the archive holds now.
    void showArchive();

    QLabel* L_Suche = nullptr;
    QLineEdit* Suche = nullptr;
    QLabel* L_Liste = nullptr;
    QTableView* Liste = nullptr;
    QLabel* L_Vorschau = nullptr;
    QTextBrowser* Vorschau = nullptr;
    QPushButton* B_Einfuegen = nullptr;
    QPushButton* B_Oeffnen = nullptr;
    QPushButton* B_Export = nullptr;
    QPushButton* B_Loeschen = nullptr;
    QPushButton* B_Schliessen = nullptr;
    QRadioButton* R_Alle = nullptr;
    QRadioButton* R_Tage = nullptr;
    QSpinBox* Tage = nullptr;
    QLabel* L_Tage = nullptr;
    QLabel* L_Groesse = nullptr;

    static constexpr int kHelpContext = 14;

    qint64 currentId() const;
    int rowCount() const;

public slots:
    void B_EinfuegenClick();
    void B_OeffnenClick();
    void B_ExportClick();
    void B_LoeschenClick();
    void SucheChange();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString word(const char* key) const;
    void showPreview();
    void showSize();
    void keepChanged();
    void retranslate();
    void select(qint64 id);
    QByteArray currentRtf(QString* plain = nullptr) const;

    FetchArchive* archive_;
    FetchListModel* model_;
    Hooks hooks_;
};

} // namespace vellix::archive
