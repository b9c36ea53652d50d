// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/t_archiv.h"

#include "archive/archive_keeper.h"
#include "archive/fetch_archive.h"
#include "archive/fetch_list_model.h"
#include "editor/rtf_reader.h"
#include "language/messages.h"
#include "language/t_multi_lang.h"
#include "platform/atomic_file.h"
#include "platform/help.h"
#include "platform/prompts.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QTextBrowser>
#include <QTextCursor>
#include <QVBoxLayout>

namespace vellix::archive {

namespace {

// The most hits a search shows; the plain list has no bound.
constexpr int kSearchLimit = 500;
// These marks enclose the hit in context in the list's last column.
const QString kMarkOpen = QStringLiteral("»");
const QString kMarkClose = QStringLiteral("«");

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Without auto-default, Enter does not click whichever button last had the focus.
    b->setAutoDefault(false);
    return b;
}

QLabel* label(QWidget* parent, const char* name, const QString& caption)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

// model_ has the dialog as parent, so Qt deletes it with the dialog; archive_ is not owned here.
T_Archiv::T_Archiv(FetchArchive* archive, QWidget* parent)
    : QDialog(parent), archive_(archive), model_(new FetchListModel(this))
{
    setObjectName(QStringLiteral("T_Archiv"));
    setWindowTitle(QStringLiteral("Archiv"));
    setProperty("helpContext", kHelpContext);

    L_Suche = label(this, "L_Suche", QStringLiteral("&Suchen:"));
    Suche = new QLineEdit(this);
    Suche->setObjectName(QStringLiteral("Suche"));
    L_Suche->setBuddy(Suche);

    L_Liste = label(this, "L_Liste", QStringLiteral("&Übertragungen:"));
    Liste = new QTableView(this);
    Liste->setObjectName(QStringLiteral("Liste"));
    Liste->setModel(model_);
    // Whole rows, one at a time, since every action works on a single fetch.
    Liste->setSelectionBehavior(QAbstractItemView::SelectRows);
    Liste->setSelectionMode(QAbstractItemView::SingleSelection);
    Liste->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table instead of moving between its cells, keeping the tab order set below.
    Liste->setTabKeyNavigation(false);
    Liste->verticalHeader()->hide();
    // A fixed row height from the font spares the view measuring each row, which keeps a long list
    // quick.
    Liste->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Liste->verticalHeader()->setDefaultSectionSize(Liste->fontMetrics().height() + 6);
    Liste->horizontalHeader()->setStretchLastSection(true);
    Liste->setWordWrap(false);
    // Starting widths; retranslate widens the first column to fit a date and time in the interface
    // language.
    Liste->setColumnWidth(0, 140);
    Liste->setColumnWidth(1, 80);
    Liste->setColumnWidth(2, 100);
    L_Liste->setBuddy(Liste);

    L_Vorschau = label(this, "L_Vorschau", QStringLiteral("&Vorschau:"));
    Vorschau = new QTextBrowser(this);
    Vorschau->setObjectName(QStringLiteral("Vorschau"));
    Vorschau->setTabChangesFocus(true);
    // Read-only, yet text can be selected and copied with the keyboard as well as the mouse.
    Vorschau->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    L_Vorschau->setBuddy(Vorschau);

    B_Einfuegen = button(this, "B_Einfuegen", QStringLiteral("&Einfügen"));
    B_Oeffnen = button(this, "B_Oeffnen", QStringLiteral("Ö&ffnen"));
    B_Export = button(this, "B_Export", QStringLiteral("E&xportieren..."));
    B_Loeschen = button(this, "B_Loeschen", QStringLiteral("&Löschen"));
    B_Schliessen = button(this, "B_Schliessen", QStringLiteral("S&chließen"));

    R_Alle = new QRadioButton(QStringLiteral("&Alles behalten"), this);
    R_Alle->setObjectName(QStringLiteral("R_Alle"));
    R_Tage = new QRadioButton(QStringLiteral("&Nur die letzten"), this);
    R_Tage->setObjectName(QStringLiteral("R_Tage"));
    Tage = new QSpinBox(this);
    Tage->setObjectName(QStringLiteral("Tage"));
    Tage->setRange(1, 36500);
    // Shown until showArchive puts in the stored choice.
    Tage->setValue(365);
    L_Tage = label(this, "L_Tage", QStringLiteral("Tage behalten"));
    L_Tage->setBuddy(Tage);
    L_Groesse = label(this, "L_Groesse", QString());

    auto* search = new QHBoxLayout;
    search->addWidget(L_Suche);
    search->addWidget(Suche, 1);

    auto* listPart = new QWidget(this);
    auto* listLayout = new QVBoxLayout(listPart);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(L_Liste);
    listLayout->addWidget(Liste, 1);
    auto* previewPart = new QWidget(this);
    auto* previewLayout = new QVBoxLayout(previewPart);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->addWidget(L_Vorschau);
    previewLayout->addWidget(Vorschau, 1);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(listPart);
    split->addWidget(previewPart);
    // Stretch factors 3 and 2 give the list three fifths and the preview two fifths of any extra
    // height.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto* keep = new QHBoxLayout;
    keep->addWidget(R_Alle);
    keep->addSpacing(12);
    keep->addWidget(R_Tage);
    keep->addWidget(Tage);
    keep->addWidget(L_Tage);
    keep->addStretch(1);
    keep->addWidget(L_Groesse);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(B_Einfuegen);
    buttons->addWidget(B_Oeffnen);
    buttons->addWidget(B_Export);
    buttons->addWidget(B_Loeschen);
    buttons->addStretch(1);
    buttons->addWidget(B_Schliessen);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(search);
    layout->addWidget(split, 1);
    layout->addLayout(keep);
    layout->addLayout(buttons);
    resize(760, 560);

    // Tab moves top to bottom through the window, then along the buttons.
    setTabOrder(Suche, Liste);
    setTabOrder(Liste, Vorschau);
    setTabOrder(Vorschau, R_Alle);
    setTabOrder(R_Alle, R_Tage);
    setTabOrder(R_Tage, Tage);
    setTabOrder(Tage, B_Einfuegen);
    setTabOrder(B_Einfuegen, B_Oeffnen);
    setTabOrder(B_Oeffnen, B_Export);
    setTabOrder(B_Export, B_Loeschen);
    setTabOrder(B_Loeschen, B_Schliessen);

    connect(Suche, &QLineEdit::textChanged, this, &T_Archiv::SucheChange);
    // The preview follows the current row however it changes: keys, mouse or select().
    connect(Liste->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { showPreview(); });
    // Activating a row acts like the insert button.
    connect(Liste, &QTableView::activated, this, &T_Archiv::B_EinfuegenClick);
    connect(B_Einfuegen, &QPushButton::clicked, this, &T_Archiv::B_EinfuegenClick);
    connect(B_Oeffnen, &QPushButton::clicked, this, &T_Archiv::B_OeffnenClick);
    connect(B_Export, &QPushButton::clicked, this, &T_Archiv::B_ExportClick);
    connect(B_Loeschen, &QPushButton::clicked, this, &T_Archiv::B_LoeschenClick);
    connect(B_Schliessen, &QPushButton::clicked, this, &QDialog::close);
    // Picking either radio button toggles R_Alle on or off, so this one connection covers both.
    connect(R_Alle, &QRadioButton::toggled, this, [this] { keepChanged(); });
    connect(Tage, &QSpinBox::valueChanged, this, [this] { keepChanged(); });
}

T_Archiv::~T_Archiv() = default;

QString T_Archiv::word(const char* key) const
{
    return wordById(this, QString::fromLatin1(key));
}

void T_Archiv::retranslate()
{
    // Wide enough for a date and time in the interface language.
    const QString sample = interfaceLocale().toString(QDateTime(QDate(2026, 12, 28), QTime(23, 58)), QLocale::ShortFormat);
    // The sample's day, month, hour and minute all take two digits, giving the widest usual form;
    // 24 pixels leave room for the cell's padding.
    Liste->setColumnWidth(0, Liste->fontMetrics().horizontalAdvance(sample) + 24);
    // The last column's title tells a plain list (first words) from a search (hit in context);
    // reload calls this after each change of the search text, so the title follows it.
    model_->setHeaders({word("@colTime"), word("@colChars"), word("@colDoubtful"),
                        Suche->text().trimmed().isEmpty() ? word("@colText") : word("@colHit")});
    // The label's caption without its mnemonic and colon: "&Übertragungen:" becomes
    // "Übertragungen".
    Liste->setAccessibleName(L_Liste->text().remove(QLatin1Char('&')).remove(QLatin1Char(':')).trimmed());
    showSize();
}

void T_Archiv::followLanguage()
{
    // The hook replaces whatever the language object held before; on each change of language the
    // titles, column width and size line are redone.
    if (TMultiLang* lang = TMultiLang::of(this))
        lang->AfterLanguageChanged = [this](TBaseMultiLang*, quint8) { retranslate(); };
    retranslate();
}

void T_Archiv::showArchive()
{
    // Without the hook, or with 0 or less, everything is kept.
    const int days = hooks_.keepDays ? hooks_.keepDays() : 0;
    {
        // Signals are held while the stored choice is put in, so keepChanged does not store it
        // straight back.
        const QSignalBlocker a(R_Alle), b(R_Tage), c(Tage);
        R_Alle->setChecked(days <= 0);
        R_Tage->setChecked(days > 0);
        if (days > 0)
            Tage->setValue(days);
    }
    Tage->setEnabled(days > 0);
    reload();
    show();
    raise();
    activateWindow();
    Suche->setFocus();
}

void T_Archiv::reload()
{
    // The fetch shown before is selected again when it is still among the rows; otherwise the
    // first row is.
    const qint64 keep = currentId();
    std::vector<FetchSummary> rows;
    if (archive_ && archive_->isOpen()) {
        try {
            const QString typed = Suche->text();
            // Blank search text lists every fetch; anything else runs a search limited to
            // kSearchLimit hits.
            rows = typed.trimmed().isEmpty() ? archive_->list()
                                             : archive_->search(typed, kSearchLimit, kMarkOpen, kMarkClose);
        } catch (const ArchiveError& e) {
            // After the message the list is shown empty.
            prompts().error(this, archiveErrorText(e));
        }
    }
    model_->setRows(std::move(rows));
    // Called after the rows are in, so the last column's title matches list or search and the size
    // line is fresh.
    retranslate();
    select(keep);
    if (currentId() == 0 && model_->rowCount() > 0)
        select(model_->row(0)->id);
    showPreview();
}

void T_Archiv::select(qint64 id)
{
    const int row = model_->indexOf(id);
    if (row >= 0)
        Liste->setCurrentIndex(model_->index(row, 0));
}

qint64 T_Archiv::currentId() const
{
    const FetchSummary* s = model_->row(Liste->currentIndex().row());
    return s ? s->id : 0;
}

int T_Archiv::rowCount() const
{
    return model_->rowCount();
}

void T_Archiv::SucheChange()
{
    reload();
}

QByteArray T_Archiv::currentRtf(QString* plain) const
{
    // Each call reads the whole entry from the archive; id 0 means no row is current.
    const qint64 id = currentId();
    if (!id || !archive_)
        return {};
    const std::optional<FetchEntry> entry = archive_->entry(id);
    if (!entry)
        return {};
    if (plain)
        *plain = entry->body.plain;
    return entry->body.rtf;
}

void T_Archiv::showPreview()
{
    Vorschau->clear();
    const QByteArray rtf = currentRtf();
    // An empty RTF (no current row, or the entry gone) disables every action on a fetch.
    const bool any = !rtf.isEmpty();
    B_Einfuegen->setEnabled(any);
    B_Oeffnen->setEnabled(any);
    B_Export->setEnabled(any);
    B_Loeschen->setEnabled(any);
    if (!any)
        return;
    QTextCursor cursor(Vorschau->document());
    // The stored RTF goes back through the program's reader, so colours and sizes kept at capture
    // show here.
    RtfReader().read(rtf, cursor);
    // The preview starts at the top rather than where the reader left the cursor.
    Vorschau->moveCursor(QTextCursor::Start);
}

void T_Archiv::showSize()
{
    const qint64 bytes = archive_ ? archive_->sizeOnDisk() : 0;
    L_Groesse->setText(word("@size").arg(interfaceLocale().formattedDataSize(bytes)));
}

void T_Archiv::keepChanged()
{
    // Only the choice is stored here. The fetches it leaves out go when the next fetch is
    // stored: a spin box passes through every value on the way to the one typed ("3" before
    // "30"), and none of them may take away what the user meant to keep.
    Tage->setEnabled(R_Tage->isChecked());
    // 0 stands for keeping everything, as showArchive reads it back.
    if (hooks_.setKeepDays)
        hooks_.setKeepDays(R_Tage->isChecked() ? Tage->value() : 0);
}

void T_Archiv::B_EinfuegenClick()
{
    const QByteArray rtf = currentRtf();
    // Inserting leaves the window open; opening, below, closes it only when the hook reports
    // success.
    if (!rtf.isEmpty() && hooks_.insertRtf)
        hooks_.insertRtf(rtf);
}

void T_Archiv::B_OeffnenClick()
{
    const QByteArray rtf = currentRtf();
    if (!rtf.isEmpty() && hooks_.openRtf && hooks_.openRtf(rtf))
        close();
}

void T_Archiv::B_ExportClick()
{
    QString plain;
    const QByteArray rtf = currentRtf(&plain);
    const FetchSummary* s = model_->row(Liste->currentIndex().row());
    if (rtf.isEmpty() || !s)
        return;
    FileDialogRequest request;
    request.title = word("@exportTitle");
    request.directory = hooks_.exportFolder ? hooks_.exportFolder() : QDir::homePath();
    // The proposed name comes from the fetch's local time: a fetch at 14:05 ends in -1405.
    request.fileName = QDateTime::fromMSecsSinceEpoch(s->timeMs).toLocalTime().toString(QStringLiteral("'Vellix-'yyyy-MM-dd-HHmm"));
    request.filters = {QStringLiteral("Rich Text Format (*.rtf)"), QStringLiteral("Text (*.txt)")};
    request.filterSuffixes = {QStringLiteral("rtf"), QStringLiteral("txt")};
    request.confirmOverwrite = true;
    const FileDialogResult result = prompts().saveFile(this, request);
    if (!result.accepted || result.fileName.isEmpty())
        return;
    QByteArray bytes;
    // Filter indices count from 1 here, so 2 is the text filter; any other choice writes the RTF
    // as stored.
    if (result.filterIndex == 2) {
        QString text = plain;
        // Plain text is written as UTF-8 with CR LF line ends.
        text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        bytes = text.toUtf8();
    } else {
        bytes = rtf;
    }
    // A nonzero result is an error code, worded for the message by fileErrorReason.
    if (const int err = writeFileAtomically(result.fileName, bytes))
        prompts().error(this, messageText(QStringLiteral("@fileSave")).arg(result.fileName, fileErrorReason(err)));
}

void T_Archiv::B_LoeschenClick()
{
    const FetchSummary* s = model_->row(Liste->currentIndex().row());
    if (!s || !archive_)
        return;
    // The question names the fetch by its date and time as the list shows it.
    const QString when = interfaceLocale().toString(QDateTime::fromMSecsSinceEpoch(s->timeMs).toLocalTime(), QLocale::ShortFormat);
    if (!prompts().question(this, word("@deleteQuestion").arg(when), QStringLiteral("Vellix")))
        return;
    // The row is kept so the selection stays in place: deleting row 4 of 5 selects the new row 3,
    // deleting row 2 the fetch that moves up into it.
    const int row = Liste->currentIndex().row();
    try {
        archive_->remove(s->id);
    } catch (const ArchiveError& e) {
        prompts().error(this, archiveErrorText(e));
        return;
    }
    reload();
    if (model_->rowCount() > 0)
        Liste->setCurrentIndex(model_->index(std::min(row, model_->rowCount() - 1), 0));
}

void T_Archiv::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        // F1 opens this window's help before the dialog sees the key.
        helpContext(kHelpContext);
        return;
    }
    // Delete removes a fetch only while the list has focus, so in the search field it still
    // deletes characters.
    if (event->key() == Qt::Key_Delete && Liste->hasFocus()) {
        B_LoeschenClick();
        return;
    }
    // All other keys, Esc among them, go to QDialog.
    QDialog::keyPressEvent(event);
}

} // namespace vellix::archive
