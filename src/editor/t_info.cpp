#include "t_info.h"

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
#include <QPushButton>
#include <QVBoxLayout>

#ifndef VELLIX_VERSION
#define VELLIX_VERSION "0.0.0"
#endif
#ifndef VELLIX_HOMEPAGE
#define VELLIX_HOMEPAGE "https://www.vellix.de"
#endif

namespace vellix {

namespace {

constexpr int kHelpContext = 1;

void setHintText(QWidget* widget, const QString& hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    const QString tip = bar < 0 ? hint : hint.left(bar);
    const QString status = bar < 0 ? hint : hint.mid(bar + 1);
    widget->setProperty("hint", hint);
    widget->setToolTip(tip);
    widget->setStatusTip(status);
    widget->setAccessibleDescription(status);
}

QLabel* label(QWidget* parent, const char* name, const QString& text,
              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(alignment);
    return l;
}

// The program's icon: the application's own where it has one, else a drawn pen badge.
QPixmap programIcon()
{
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull())
        return icon.pixmap(48, 48);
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
    ProductName = label(Panel1, "ProductName", QStringLiteral("VELLIX"));
    QFont big = ProductName->font();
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
    L_rollen = label(Panel1, "L_rollen", QStringLiteral("Programm:\nHilfe und Übersetzungen:"),
                     Qt::AlignLeft | Qt::AlignTop);
    L_namen = label(Panel1, "L_namen", QStringLiteral("Vellix-Entwicklerteam\nVellix-Dokumentationsteam"),
                    Qt::AlignLeft | Qt::AlignTop);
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
    setHintText(B_mail, QStringLiteral("E-Mail an"));
    B_mail->hide();
    L_patent = label(Panel1, "L_patent", QString());

    auto* head = new QHBoxLayout;
    head->addWidget(ProgramIcon);
    auto* names = new QVBoxLayout;
    names->addWidget(ProductName);
    names->addWidget(Version);
    head->addLayout(names, 1);
    auto* credits = new QHBoxLayout;
    credits->addWidget(L_rollen);
    credits->addWidget(L_namen, 1);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->addLayout(head);
    panelLayout->addWidget(L_hinweis);
    panelLayout->addSpacing(8);
    panelLayout->addWidget(L_mitwirkende);
    panelLayout->addLayout(credits);
    panelLayout->addStretch(1);
    panelLayout->addWidget(L_mail);
    panelLayout->addWidget(B_mail);
    panelLayout->addWidget(L_patent);

    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    L_zeichen = label(this, "L_zeichen", QStringLiteral("Anzahl Zeichen (inkl.LF) :"), right);
    zeichen = label(this, "zeichen", QStringLiteral("0"), right);
    L_zeichenGeladen = label(this, "L_zeichenGeladen", QStringLiteral("Zuletzt geladene Zeichen (inkl.LF) :"), right);
    zeichenGeladen = label(this, "zeichenGeladen", QStringLiteral("0"), right);
    L_Zeilen = label(this, "L_Zeilen", QStringLiteral("Anzahl Zeilen :"), right);
    Zeilen = label(this, "Zeilen", QStringLiteral("0"), right);
    L_zeichen->setBuddy(zeichen);
    L_zeichenGeladen->setBuddy(zeichenGeladen);
    L_Zeilen->setBuddy(Zeilen);
    auto* counts = new QGridLayout;
    counts->addWidget(L_zeichen, 0, 0);
    counts->addWidget(zeichen, 0, 1);
    counts->addWidget(L_zeichenGeladen, 1, 0);
    counts->addWidget(zeichenGeladen, 1, 1);
    counts->addWidget(L_Zeilen, 2, 0);
    counts->addWidget(Zeilen, 2, 1);
    counts->setColumnStretch(0, 1);
    counts->setColumnMinimumWidth(1, 90);

    Schliessen = new QPushButton(QStringLiteral("Schließen"), this);
    Schliessen->setObjectName(QStringLiteral("Schliessen"));
    setHintText(Schliessen, QStringLiteral("Fenster schließen"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Schliessen);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panel1, 1);
    layout->addLayout(counts);
    layout->addLayout(buttons);
    setFixedSize(489, 380);

    connect(B_mail, &QPushButton::clicked, this, &T_Info::B_mailClick);
    connect(Schliessen, &QPushButton::clicked, this, &T_Info::SchliessenClick);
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
    zeichen->setText(QString::number(richEdit1_->textLength()));
    zeichenGeladen->setText(QString::number(charsLoaded_ ? charsLoaded_() : 0));
    Zeilen->setText(QString::number(richEdit1_->lineCount()));
}

void T_Info::B_mailClick()
{
    // A refused address is signalled by the beep alone.
    if (!desktop().open(makerAddress()))
        prompts().beep();
}

void T_Info::SchliessenClick()
{
    accept();
}

bool T_Info::eventFilter(QObject* watched, QEvent* event)
{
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

void T_Info::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void T_Info::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        helpContext(kHelpContext);
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace vellix
