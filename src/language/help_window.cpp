// SPDX-License-Identifier: GPL-3.0-or-later
#include "help_window.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <QStyle>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>

namespace vellix {

namespace {

// The window's own texts, by the language letter of the help file (Vellx_d ... Vellx_i).
struct WindowTexts {
    char letter;
    const char* contents;
    const char* index;
    const char* keyword;
    const char* missing;
};

const WindowTexts kTexts[] = {
    {'d', "Inhalt", "Index", "Stichwort:", "Die Hilfedatei %1 ist nicht vorhanden."},
    {'e', "Contents", "Index", "Keyword:", "The help file %1 is not available."},
    {'f', "Sommaire", "Index", "Mot-clé :", "Le fichier d'aide %1 n'est pas disponible."},
    {'s', "Contenido", "Índice", "Palabra clave:", "El archivo de ayuda %1 no está disponible."},
    {'i', "Sommario", "Indice", "Parola chiave:", "Il file della guida %1 non è disponibile."},
};

const WindowTexts& textsFor(const QString& helpFile)
{
    const QString base = QFileInfo(helpFile).completeBaseName();
    const QChar letter = base.isEmpty() ? QChar() : base.back().toLower();
    for (const WindowTexts& t : kTexts) {
        if (letter == QLatin1Char(t.letter))
            return t;
    }
    return kTexts[1];
}

constexpr int kTopicRole = Qt::UserRole;

} // namespace

HelpWindow::HelpWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    resize(760, 520);

    tabs_ = new QTabWidget;
    contents_ = new QListWidget;
    contents_->setObjectName(QStringLiteral("helpContents"));
    tabs_->addTab(contents_, QString());

    auto* indexPage = new QWidget;
    keywordLabel_ = new QLabel;
    keyword_ = new QLineEdit;
    keyword_->setObjectName(QStringLiteral("helpKeyword"));
    keywordLabel_->setBuddy(keyword_);
    index_ = new QListWidget;
    index_->setObjectName(QStringLiteral("helpIndex"));
    auto* indexLayout = new QVBoxLayout(indexPage);
    indexLayout->addWidget(keywordLabel_);
    indexLayout->addWidget(keyword_);
    indexLayout->addWidget(index_, 1);
    tabs_->addTab(indexPage, QString());

    browser_ = new QTextBrowser;
    browser_->setObjectName(QStringLiteral("helpBrowser"));
    // Help pages hold no links out; an address in them is shown, never fetched.
    browser_->setOpenLinks(true);
    browser_->setOpenExternalLinks(false);
    // A topic opens with its heading at the top of the page. The page is laid out again
    // whenever its width changes, and the lines above the heading then take another height
    // than when it was scrolled to: until the user moves in the page, its heading is put
    // back at the top after every new layout.
    connect(browser_->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &HelpWindow::keepTopicInView);
    connect(browser_->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { pinnedTopic_.clear(); });
    browser_->installEventFilter(this);
    browser_->viewport()->installEventFilter(this);

    auto* splitter = new QSplitter;
    splitter->addWidget(tabs_);
    splitter->addWidget(browser_);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 540});
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(splitter);

    connect(contents_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { goToTopic(item->data(kTopicRole).toString()); });
    connect(contents_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { goToTopic(item->data(kTopicRole).toString()); });
    connect(index_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { goToTopic(item->data(kTopicRole).toString()); });
    connect(index_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { goToTopic(item->data(kTopicRole).toString()); });
    connect(keyword_, &QLineEdit::textChanged, this, &HelpWindow::fillIndex);
    connect(keyword_, &QLineEdit::returnPressed, this, [this] {
        if (index_->count() > 0)
            goToTopic(index_->item(0)->data(kTopicRole).toString());
    });
    retranslate();
}

HelpWindow::~HelpWindow()
{
    if (helpViewer() == this)
        setHelpViewer(nullptr);
}

void HelpWindow::install()
{
    setHelpViewer(this);
}

bool HelpWindow::load(const QString& helpFile)
{
    if (document_ && helpFile == file_)
        return true;
    file_ = helpFile;
    topic_.clear();
    pinnedTopic_.clear();
    document_ = HelpDocument::load(helpFile);
    retranslate();
    if (!document_) {
        browser_->setPlainText(QString::fromUtf8(textsFor(helpFile).missing).arg(helpFile));
        contents_->clear();
        index_->clear();
        return false;
    }
    browser_->setHtml(document_->html());
    setWindowTitle(document_->title());
    fillContents();
    fillIndex(keyword_->text());
    fitListsToEntries();
    return true;
}

void HelpWindow::retranslate()
{
    const WindowTexts& t = textsFor(file_);
    tabs_->setTabText(0, QString::fromUtf8(t.contents));
    tabs_->setTabText(1, QString::fromUtf8(t.index));
    // The two lists are named like their tabs, so a screen reader says which list it is in.
    contents_->setAccessibleName(QString::fromUtf8(t.contents));
    index_->setAccessibleName(QString::fromUtf8(t.index));
    keywordLabel_->setText(QString::fromUtf8(t.keyword));
}

void HelpWindow::fillContents()
{
    contents_->clear();
    for (const HelpTopic& topic : document_->topics()) {
        auto* item = new QListWidgetItem(topic.title, contents_);
        item->setData(kTopicRole, topic.name);
    }
}

void HelpWindow::fillIndex(const QString& prefix)
{
    index_->clear();
    if (!document_)
        return;
    for (const HelpIndexEntry& entry : document_->index(prefix)) {
        auto* item = new QListWidgetItem(entry.keyword, index_);
        item->setData(kTopicRole, entry.topic);
    }
    if (index_->count() > 0)
        index_->setCurrentRow(0);
}

void HelpWindow::goToTopic(const QString& name)
{
    if (!document_ || !document_->topic(name))
        return;
    topic_ = document_->topic(name)->name;
    pinnedTopic_ = topic_;
    keepTopicInView();
    for (int row = 0; row < contents_->count(); ++row) {
        if (contents_->item(row)->data(kTopicRole).toString() == topic_)
            contents_->setCurrentRow(row);
    }
}

void HelpWindow::keepTopicInView()
{
    if (!pinnedTopic_.isEmpty())
        browser_->scrollToAnchor(pinnedTopic_);
}

bool HelpWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The user moving in the page (keys, wheel, a click on a link) takes over from the topic.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::MouseButtonPress:
        pinnedTopic_.clear();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void HelpWindow::goToStart()
{
    topic_.clear();
    pinnedTopic_.clear();
    browser_->moveCursor(QTextCursor::Start);
    browser_->ensureCursorVisible();
}

void HelpWindow::fitListsToEntries()
{
    // The full index, not the part a keyword left: its widest entry decides.
    fillIndex(QString());
    int widest = std::max(contents_->sizeHintForColumn(0), index_->sizeHintForColumn(0));
    fillIndex(keyword_->text());
    const int frame = 2 * contents_->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
    for (QListWidget* list : {contents_, index_})
        list->setMinimumWidth(widest + frame);
}

void HelpWindow::present()
{
    // The window has no owner to be placed by. Each time it opens it stands beside the
    // window that asked for help, on its screen, on the side with more room, so that it
    // covers as little of that window (a dialog waiting for the user, say) as it can.
    if (!isVisible()) {
        if (const QWidget* asking = QApplication::activeWindow(); asking && asking != this)
            placeBeside(*asking);
    }
    show();
    raise();
    activateWindow();
}

void HelpWindow::placeBeside(const QWidget& asking)
{
    const QRect near = asking.frameGeometry();
    QRect frame = frameGeometry();
    const QScreen* screen = asking.screen();
    const QRect area = screen ? screen->availableGeometry() : near.united(frame);
    const int roomRight = area.right() - near.right();
    const int roomLeft = near.left() - area.left();
    if (roomRight >= roomLeft)
        frame.moveLeft(std::min(near.right() + 1, area.right() + 1 - frame.width()));
    else
        frame.moveRight(std::max(near.left() - 1, area.left() + frame.width() - 1));
    frame.moveTop(near.top());
    frame.moveLeft(std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() + 1 - frame.width())));
    frame.moveTop(std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height())));
    move(frame.topLeft());
}

void HelpWindow::keyPressEvent(QKeyEvent* event)
{
    // Closed from the keyboard as other help and document windows are: Escape, or the
    // desktop's close keys (Ctrl+W, Ctrl+F4).
    if ((event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        || event->matches(QKeySequence::Close)) {
        hide();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool HelpWindow::indexShown() const
{
    return tabs_->currentIndex() == 1;
}

QStringList HelpWindow::indexEntries() const
{
    QStringList entries;
    for (int row = 0; row < index_->count(); ++row)
        entries.append(index_->item(row)->text());
    return entries;
}

void HelpWindow::showContents(const QString& helpFile)
{
    load(helpFile);
    tabs_->setCurrentIndex(0);
    goToStart();
    present();
}

void HelpWindow::showKeywordSearch(const QString& helpFile, const QString& keyword)
{
    load(helpFile);
    tabs_->setCurrentIndex(1);
    keyword_->setText(keyword);
    // A keyword that leads to exactly one topic opens it at once.
    if (document_) {
        if (const HelpTopic* topic = document_->topicForKeyword(keyword))
            goToTopic(topic->name);
    }
    present();
    keyword_->setFocus();
}

void HelpWindow::showTopic(const QString& helpFile, const QString& topic)
{
    load(helpFile);
    if (document_ && document_->topic(topic)) {
        goToTopic(topic);
        present();
        return;
    }
    showKeywordSearch(helpFile, topic);
}

void HelpWindow::showContext(const QString& helpFile, int context)
{
    load(helpFile);
    const HelpTopic* topic = document_ ? document_->topicForContext(context) : nullptr;
    if (!topic) {
        showContents(helpFile);
        return;
    }
    tabs_->setCurrentIndex(0);
    goToTopic(topic->name);
    present();
}

} // namespace vellix
