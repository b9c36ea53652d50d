// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Stand-ins for the program's windows, built from plain Qt controls with the names the
// translation tables use, so that the language code can be tested without the windows.

#include "language/component_texts.h"

#include "editor/rich_edit.h"

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolButton>

#include <memory>

namespace vellix::test {

// An open or save dialog as the main window keeps it.
class DialogTexts : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString filter MEMBER filter)
public:
    // The object name is set at construction because lookups find the dialog by that name.
    DialogTexts(const QString& name, QObject* parent) : QObject(parent) { setObjectName(name); }
    QString title;
    QString filter;
};

// Returns the same pointer with its own type, so calls such as ->hide() can follow in one
// expression.
template <typename W>
W* named(W* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

inline QStringList names(const char* spaceSeparated)
{
    // Empty pieces are dropped, so repeated spaces yield no empty names.
    return QString::fromLatin1(spaceSeparated).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The main window with every object its table names, apart from the two design buttons it
// does not have. Menus hold their items; "-Nx" is a separator named Nx.
inline std::unique_ptr<QMainWindow> makeMainWindow()
{
    auto w = std::make_unique<QMainWindow>();
    w->setObjectName(QStringLiteral("T_Main"));
    w->setWindowTitle(QStringLiteral("VELLIX"));
    // Within each item string, a word starting with '-' is a separator whose object name is the
    // rest of the word, and any other word becomes a menu item of that name.
    const struct { const char* name; const char* items; } menus[] = {
        {"Datei1", "Neu1 ffnen1 Speichern1 Speichernunter1 AlsAudioSpeichern -N4 Drucken1 Druckereinrichtung1 -N1 "
                   "Beenden1"},
        {"EditMenu", "EditCutItem EditCopyItem EditPasteItem EditLoeschenItem EditSelectallItem EditFindItem -N2 "
                     "EditUmbruch Tabulatorweite Tabellenbearbeitung Format1 http1 -N8 CheckText NextDoubt PreviousDoubt "
                     "ZweifelMarkieren -N10 Vorlesen VorlesenBeenden"},
        {"TavikMenu", "TavikLesen TavikLoeschen UebertragungAbbrechen"},
        {"ExtrasMenu", "PCEinstellungen TAVIKKonfigurieren Verbindungsdiagnose Archiv"},
        {"HelpMenu", "HelpContentsItem HelpSearchItem -N3 HelpAboutItem"},
        {"PopupMenu1", "Up1Ausschneiden Kopieren1 Up1einfuegen Up1Mark Suchen1 -N7 up1zeilenumbruch "
                       "Tabulatorbreite1 Tabellenbearbeitung1 Format2 http -N9 Up1CheckText Up1NextDoubt "
                       "Up1PreviousDoubt -N11 Vorlesen1"},
    };
    for (const auto& m : menus) {
        const QString menuName = QString::fromLatin1(m.name);
        // PopupMenu1 stays out of the menu bar and is parented straight to the window, so it is
        // still found by name; the other menus take their name as their title.
        QMenu* menu = menuName == QLatin1String("PopupMenu1") ? new QMenu(w.get()) : w->menuBar()->addMenu(menuName);
        menu->setObjectName(menuName);
        for (const QString& item : names(m.items)) {
            if (item.startsWith(QLatin1Char('-')))
                menu->addSeparator()->setObjectName(item.mid(1));
            else
                menu->addAction(item)->setObjectName(item);
        }
    }
    auto* client = named(new QWidget(w.get()), QStringLiteral("Panel1"));
    w->setCentralWidget(client);
    auto* bar = named(new QFrame(client), QStringLiteral("SpeedBar"));
    // Tool buttons sit in SpeedBar, which sits in Panel1, so they are reached only by a recursive
    // search.
    for (const QString& b : names("B_Neu B_Open B_save B_Print B_Cut B_Copy B_insert B_suchen B_Umbruch B_tab B_tabelle B_Pruefen "
                                    "B_Vorlesen"))
        named(new QToolButton(bar), b);
    auto* pen = named(new QFrame(bar), QStringLiteral("Panel2"));
    named(new QToolButton(pen), QStringLiteral("B_Tavik"));
    named(new QToolButton(pen), QStringLiteral("B_Loeschen"));
    named(new QWidget(bar), QStringLiteral("animateSuchen"));
    for (const QString& t : names("tx_schriftart tx_ende tx_verwerfen tx_ueberschreiben"))
        named(new QLabel(bar), t)->hide();
    named(new RichEdit(client), QStringLiteral("RichEdit1"));
    auto* status = named(new QStatusBar(w.get()), QStringLiteral("StatusLine"));
    // Panels are named StatusLinePanel0 and StatusLinePanel1 after their index k.
    for (int k = 0; k < 2; ++k)
        status->addWidget(named(new QLabel(status), QStringLiteral("StatusLinePanel%1").arg(k)));
    named(new QToolButton(status), QStringLiteral("B_Diagnose"))->hide();
    w->setStatusBar(status);
    // Parented to the window, so both are freed with it and found by name from it.
    new DialogTexts(QStringLiteral("OpenDialog"), w.get());
    new DialogTexts(QStringLiteral("SaveDialog"), w.get());
    return w;
}

inline QComboBox* languageList(const QString& name, int count, QWidget* parent)
{
    auto* list = named(new QComboBox(parent), name);
    const QStringList languages = names("DEUTSCH ENGLISH FRANCAIS ESPANOL ITALIANO");
    // mid clamps to the list's length, so a count above 5 still yields the five names.
    list->addItems(languages.mid(0, count));
    return list;
}

// The pen configuration dialog, complete.
inline std::unique_ptr<QDialog> makeKonfig()
{
    auto w = std::make_unique<QDialog>();
    w->setObjectName(QStringLiteral("T_Konfig"));
    auto* panel = named(new QFrame(w.get()), QStringLiteral("Panel1"));
    for (const QString& l : names("L_Version L_zielsprache L_CyMenuesprache L_Quellsprache L_Speicher L_Bat"))
        named(new QLabel(l, panel), l);
    named(new QLabel(w.get()), QStringLiteral("L_suche"));
    named(new QRadioButton(panel), QStringLiteral("RB_uebersetzen"));
    named(new QRadioButton(panel), QStringLiteral("RB_texterfassung"));
    named(new QPushButton(w.get()), QStringLiteral("B_OK"));
    named(new QPushButton(w.get()), QStringLiteral("B_Abbruch"));
    languageList(QStringLiteral("SpracheMenue"), 5, panel);
    languageList(QStringLiteral("SpracheQuelle"), 5, panel);
    // Only DEUTSCH and ENGLISH, while the other two lists hold all five names.
    languageList(QStringLiteral("SpracheZiel"), 2, panel);
    return w;
}

// A part of the settings dialog: its language list and data folder.
inline std::unique_ptr<QDialog> makeEinstellungen()
{
    auto w = std::make_unique<QDialog>();
    w->setObjectName(QStringLiteral("T_Einstellungen"));
    // Index 1 selects ENGLISH, so the selection does not start at the first item.
    languageList(QStringLiteral("SprachePC"), 5, w.get())->setCurrentIndex(1);
    named(new QLineEdit(QStringLiteral("/home/u/texte/"), w.get()), QStringLiteral("datenDir"));
    return w;
}

} // namespace vellix::test
