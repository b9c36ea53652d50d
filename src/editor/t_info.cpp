// SPDX-License-Identifier: GPL-3.0-or-later
#include "t_info.h"

#include "language/component_texts.h"
#include "language/t_base_multi_lang.h"
#include "quality_counts.h"
#include "platform/desktop.h"
#include "platform/help.h"
#include "platform/prompts.h"
#include "rich_edit.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#ifndef VELLIX_VERSION
// Used only when the build does not define the version itself.
#define VELLIX_VERSION "0.0.0"
#endif
#ifndef VELLIX_HOMEPAGE
// Used only when the build does not give its own address; makerAddress returns it.
#define VELLIX_HOMEPAGE "https://www.vellix.de"
#endif

namespace vellix {

namespace {

// The help context that F1 opens from this box.
constexpr int kHelpContext = 1;

// Makes a label with an object name and an alignment; left and vertically centred unless told
// otherwise.
QLabel* label(QWidget* parent, const char* name, const QString& text,
              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(alignment);
    return l;
}

// Sizes a credits column to its lines, so that every entry shows without scrolling in
// whatever language the table gave it.
void fitMemoToText(QPlainTextEdit* m)
{
    // The width comes from the widest line in the memo's font. Example: a widest line of 200 px, a
    // document margin of 4 and no frame give a minimum of 200 + 8 + 16 = 224.
    const QFontMetrics metrics(m->font());
    const QStringList lines = m->toPlainText().split(QLatin1Char('\n'));
    int widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const int margins = 2 * int(std::ceil(m->document()->documentMargin())) + 2 * m->frameWidth();
    // Some room past the widest entry: the text layout adds the caret's width and rounds.
    // The column takes the width the box gives it, but no less than its widest entry, and
    // exactly the height of its lines.
    m->setMinimumWidth(widest + margins + 16);
    // Height is lines times line spacing plus margins plus 4. Example: 9 lines at 16 px with 8 px
    // of margins give 156.
    m->setFixedHeight(int(lines.size()) * metrics.lineSpacing() + margins + 4);
    m->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

// A read-only column of the credits, one entry a line.
QPlainTextEdit* memo(QWidget* parent, const char* name, const QStringList& lines)
{
    // One entry a line, so the line count in fitMemoToText equals the number of entries.
    auto* m = new QPlainTextEdit(lines.join(QLatin1Char('\n')), parent);
    m->setObjectName(QLatin1String(name));
    m->setReadOnly(true);
    m->setFrameShape(QFrame::NoFrame);
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The viewport is not filled, so the panel's background shows behind the credits.
    m->viewport()->setAutoFillBackground(false);
    fitMemoToText(m);
    // The memo refits whenever its text is replaced, so new entries keep their full width and
    // height.
    QObject::connect(m, &QPlainTextEdit::textChanged, m, [m] { fitMemoToText(m); });
    return m;
}

// The program's icon: the application's own where it has one, else a drawn pen badge.
QPixmap programIcon()
{
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull())
        return icon.pixmap(48, 48);
    // The fallback is drawn at the same 48x48 size that the window icon is asked for: a blue
    // rounded square with a white V-shaped stroke.
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1F, 0x4E, 0x8C));
    painter.drawRoundedRect(QRectF(2, 2, 44, 44), 8, 8);
    painter.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF({QPointF(13, 13), QPointF(24, 36), QPointF(35, 13)}));
    return pixmap;
}

} // namespace

// The constructor builds the frame and the counts grid; the counts themselves are read only when
// the box is shown, in FormActivate.
T_Info::T_Info(RichEdit* richEdit1, QWidget* parent)
    : QDialog(parent)
    , richEdit1_(richEdit1)
{
    setObjectName(QStringLiteral("T_Info"));
    setWindowTitle(QStringLiteral("Info"));

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setFrameShadow(QFrame::Sunken);

    ProgramIcon = label(Panel1, "ProgramIcon", QString());
    ProgramIcon->setPixmap(programIcon());
    setLanguageNames(ProgramIcon, {QStringLiteral("Programmsymbol"), QStringLiteral("Program icon"),
                                   QStringLiteral("Icône du programme"), QStringLiteral("Icono del programa"),
                                   QStringLiteral("Icona del programma")});
    ProductName = label(Panel1, "ProductName", QStringLiteral("VELLIX"));
    QFont big = ProductName->font();
    // The product name is 1.8 times the dialog's font and bold, so it stands out as the heading.
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    ProductName->setFont(big);
    Version = label(Panel1, "Version", QStringLiteral("Version " VELLIX_VERSION));
    L_hinweis = label(Panel1, "L_hinweis",
                      QStringLiteral("Das Programm zum Lesestift VELLIX: Texte holen, bearbeiten, "
                                     "speichern und drucken."));
    L_hinweis->setWordWrap(true);
    L_mitwirkende = label(Panel1, "L_mitwirkende", QStringLiteral("Mitwirkende"));
    QFont bold = L_mitwirkende->font();
    bold.setBold(true);
    L_mitwirkende->setFont(bold);
    // The two columns pair up line by line: nine roles here against ten entries in Memo2, whose
    // last line has no role beside it.
    Memo1 = memo(Panel1, "Memo1", {
        QStringLiteral("Lesestift und Firmware"), QStringLiteral("PC-Programm"),
        QStringLiteral("Serielle Anbindung"), QStringLiteral("Rich-Text-Unterstützung"),
        QStringLiteral("Tabellenbearbeitung"), QStringLiteral("Übersetzungen"),
        QStringLiteral("Hilfetexte"), QStringLiteral("Test"), QStringLiteral("Bedienoberfläche")});
    Memo2 = memo(Panel1, "Memo2", {
        QStringLiteral("VELLIX-Hardwareteam"), QStringLiteral("VELLIX-Entwicklerteam"),
        QStringLiteral("VELLIX-Entwicklerteam"), QStringLiteral("VELLIX-Entwicklerteam"),
        QStringLiteral("VELLIX-Entwicklerteam"), QStringLiteral("VELLIX-Übersetzungsteam"),
        QStringLiteral("VELLIX-Dokumentationsteam"), QStringLiteral("VELLIX-Qualitätssicherung"),
        QStringLiteral("Qt 6 (The Qt Company, LGPL 3)"),
        QStringLiteral("Vielen Dank allen Anwendern für ihre Hinweise!")});
    // L_mail acts as a link: blue, underlined, a hand cursor, reachable by Tab, and eventFilter
    // turns clicks and keys on it into B_mailClick.
    L_mail = label(Panel1, "L_mail", makerAddress());
    QPalette linkPalette = L_mail->palette();
    linkPalette.setColor(QPalette::WindowText, Qt::blue);
    L_mail->setPalette(linkPalette);
    QFont underlined = L_mail->font();
    underlined.setUnderline(true);
    L_mail->setFont(underlined);
    L_mail->setCursor(Qt::PointingHandCursor);
    L_mail->setFocusPolicy(Qt::StrongFocus); // reachable without a mouse
    L_mail->installEventFilter(this);
    B_mail = new QPushButton(QStringLiteral("E-Mail"), Panel1);
    B_mail->setObjectName(QStringLiteral("B_mail"));
    setHint(B_mail, QStringLiteral("E-Mail an"));
    // The button stays hidden; the label above reaches B_mailClick by the same path.
    B_mail->hide();
    L_patent = label(Panel1, "L_patent", QString());

    auto* head = new QHBoxLayout;
    head->addWidget(ProgramIcon);
    auto* names = new QVBoxLayout;
    names->addWidget(ProductName);
    names->addWidget(Version);
    // The stretch gives the column of names all width left over by the icon.
    head->addLayout(names, 1);
    // The heading names the column of roles; the column of names says what it holds itself.
    L_mitwirkende->setBuddy(Memo1);
    setLanguageNames(Memo2, {QStringLiteral("Namen der Mitwirkenden"), QStringLiteral("Names of the contributors"),
                             QStringLiteral("Noms des contributeurs"), QStringLiteral("Nombres de los colaboradores"),
                             QStringLiteral("Nomi dei collaboratori")});
    auto* credits = new QHBoxLayout;
    // The names column is the wider one, 3 to 2, since its entries are longer.
    credits->addWidget(Memo1, 2);
    credits->addWidget(Memo2, 3);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->addLayout(head);
    panelLayout->addWidget(L_hinweis);
    panelLayout->addSpacing(8);
    panelLayout->addWidget(L_mitwirkende);
    // Only the credits stretch, so any extra height goes to them and not to the heading or the
    // address.
    panelLayout->addLayout(credits, 1);
    panelLayout->addWidget(L_mail);
    panelLayout->addWidget(B_mail);
    panelLayout->addWidget(L_patent);

    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    Label1 = label(this, "Label1", QStringLiteral("Anzahl Zeichen (inkl.LF) :"), right);
    zeichen = label(this, "zeichen", QStringLiteral("0"), right);
    Label2 = label(this, "Label2", QStringLiteral("Zuletzt geladene Zeichen (inkl.LF) :"), right);
    zeichenGeladen = label(this, "zeichenGeladen", QStringLiteral("0"), right);
    Label3 = label(this, "Label3", QStringLiteral("Anzahl Zeilen :"), right);
    Zeilen = label(this, "Zeilen", QStringLiteral("0"), right);
    // Each caption labels its count, so that a screen reader reads them as pairs.
    Label1->setBuddy(zeichen);
    Label2->setBuddy(zeichenGeladen);
    Label3->setBuddy(Zeilen);
    auto* counts = new QGridLayout;
    counts->addWidget(Label1, 0, 0);
    counts->addWidget(zeichen, 0, 1);
    counts->addWidget(Label2, 1, 0);
    counts->addWidget(zeichenGeladen, 1, 1);
    counts->addWidget(Label3, 2, 0);
    counts->addWidget(Zeilen, 2, 1);
    // How well the pen read the text, from the best class down, as the settings list them.
    static const char* const classNames[4] = {"Schlecht gelesen :", "Mittel gelesen :", "Gut gelesen :",
                                              "Sehr gut gelesen :"};
    int row = 3;
    // Counting q down from 3 puts the best class, index 3, on row 3 and the worst, index 0, on row
    // 6. row ends at 7.
    for (int q = 3; q >= 0; --q, ++row) {
        L_qualitaet[q] = label(this, QStringLiteral("L_qualitaet%1").arg(q).toLatin1().constData(),
                               QString::fromUtf8(classNames[q]), right);
        qualitaet[q] = label(this, QStringLiteral("qualitaet%1").arg(q).toLatin1().constData(), QStringLiteral("0"), right);
        L_qualitaet[q]->setBuddy(qualitaet[q]);
        counts->addWidget(L_qualitaet[q], row, 0);
        counts->addWidget(qualitaet[q], row, 1);
    }
    L_ohneQualitaet = label(this, "L_ohneQualitaet", QStringLiteral("Ohne Scan-Qualität (getippt, geprüft) :"), right);
    ohneQualitaet = label(this, "ohneQualitaet", QStringLiteral("0"), right);
    L_ohneQualitaet->setBuddy(ohneQualitaet);
    counts->addWidget(L_ohneQualitaet, row, 0);
    // row++ moves the doubtful-words pair to row 8, below the unrated count.
    counts->addWidget(ohneQualitaet, row++, 1);
    L_zweifel = label(this, "L_zweifel", QStringLiteral("Zweifelhafte Wörter :"), right);
    zweifel = label(this, "zweifel", QStringLiteral("0"), right);
    L_zweifel->setBuddy(zweifel);
    counts->addWidget(L_zweifel, row, 0);
    counts->addWidget(zweifel, row, 1);
    // Both stay hidden until setDoubtfulWordsProvider gives them a source.
    L_zweifel->hide();
    zweifel->hide();
    counts->setColumnStretch(0, 1);
    // The caption column takes the spare width; the counts keep at least 130 px for a number with
    // its share.
    counts->setColumnMinimumWidth(1, 130);

    Schliessen = new QPushButton(QStringLiteral("Schließen"), this);
    Schliessen->setObjectName(QStringLiteral("Schliessen"));
    // The default button, so Enter closes the box.
    Schliessen->setDefault(true);
    setHint(Schliessen, QStringLiteral("Fenster schließen"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Schliessen);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panel1, 1);
    layout->addLayout(counts);
    layout->addLayout(buttons);
    // Fitted once here and again before every show in setVisible.
    fitToContents();

    connect(B_mail, &QPushButton::clicked, this, &T_Info::B_mailClick);
    connect(Schliessen, &QPushButton::clicked, this, &T_Info::SchliessenClick);
    // Runs last, once every widget exists.
    FormCreate();
}

QString T_Info::makerAddress()
{
    return QStringLiteral(VELLIX_HOMEPAGE);
}

void T_Info::FormCreate()
{
    B_mail->setFlat(true);
}

void T_Info::FormActivate()
{
    // The counts are read when the box is shown and are not updated while it stays open.
    zeichen->setText(QString::number(richEdit1_->textLength()));
    // Without a provider for loaded characters, 0 is shown.
    zeichenGeladen->setText(QString::number(charsLoaded_ ? charsLoaded_() : 0));
    Zeilen->setText(QString::number(richEdit1_->lineCount()));
    const QualityCounts quality = countQualities(*richEdit1_->document());
    const int language = TBaseMultiLang::GlobalLanguage();
    for (int q = 0; q < 4; ++q)
        qualitaet[q]->setText(countWithShare(quality.perClass[q], quality.total(), language));
    ohneQualitaet->setText(countWithShare(quality.unrated, quality.total(), language));
    // Without a provider the field keeps its old text, but it is hidden anyway.
    if (doubtfulWords_)
        zweifel->setText(QString::number(doubtfulWords_()));
}

void T_Info::setDoubtfulWordsProvider(std::function<int()> provider)
{
    doubtfulWords_ = std::move(provider);
    // The pair is visible exactly while a provider is set; passing an empty function hides it
    // again.
    L_zweifel->setVisible(bool(doubtfulWords_));
    zweifel->setVisible(bool(doubtfulWords_));
}

void T_Info::B_mailClick()
{
    // A refused address is signalled by the beep alone.
    if (!desktop().open(makerAddress()))
        prompts().beep();
}

void T_Info::SchliessenClick()
{
    // accept() closes the box with the Accepted result.
    accept();
}

bool T_Info::eventFilter(QObject* watched, QEvent* event)
{
    // Only the address label is handled here. A left button release, or Return, Enter or Space,
    // opens the address, and returning true consumes the event.
    if (watched == L_mail) {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            B_mailClick();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                B_mailClick();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void T_Info::fitToContents()
{
    // A fixed frame as designed, larger only where a language's texts need the room.
    // The two columns side by side, as high as the longer one, so that their lines pair up.
    fitMemoToText(Memo1);
    fitMemoToText(Memo2);
    // After fitMemoToText each minimum height equals the column's fixed height. Memo1 takes the
    // larger of the two and Memo2 copies it. Example: 9 lines against 10 gives both the 10-line
    // height.
    Memo1->setFixedHeight(std::max(Memo1->minimumHeight(), Memo2->minimumHeight()));
    Memo2->setFixedHeight(Memo1->minimumHeight());
    // The columns' new sizes first reach the panel's own layout: while the box is hidden,
    // nothing else brings them there.
    Panel1->layout()->activate();
    layout()->activate();
    // The box is fixed at its layout's hint, but at least 489x380. Example: a hint of 460x420
    // gives 489x420.
    setFixedSize(sizeHint().expandedTo(QSize(489, 380)));

}

void T_Info::setVisible(bool visible)
{
    // Before the dialog places itself, so that it is centred at the size it shows.
    if (visible)
        fitToContents();
    // The base class does the showing or hiding after the size is settled.
    QDialog::setVisible(visible);
}

void T_Info::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs after the base showEvent, on every show, so each opening reads fresh counts from the
    // text window.
    FormActivate();
    // The box opens on its button, so that Enter closes it and a screen reader starts with
    // the box rather than inside the credits.
    Schliessen->setFocus(Qt::OtherFocusReason);
}

void T_Info::keyPressEvent(QKeyEvent* event)
{
    // F1 opens this box's help context and is not passed on to the dialog.
    if (event->key() == Qt::Key_F1) {
        helpContext(kHelpContext);
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace vellix
