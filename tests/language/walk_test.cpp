// SPDX-License-Identifier: GPL-3.0-or-later
// Applying a table to a window: which texts each kind of control takes, and how entries
// that name nothing, cut-short tables and failing controls are passed over.
#include "language/component_texts.h"
#include "language/t_multi_lang.h"

#include "editor/rich_edit.h"
#include "support/scripted_prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace vellix {
namespace {

// A control whose caption cannot be set, standing for any control that fails mid-switch.
class FailingControl : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
public:
    using QObject::QObject;
    // Reading always gives an empty string and every write throws std::runtime_error, so any walk
    // that sets this caption fails at this object; the last case but two checks that later entries
    // still apply.
    QString caption() const { return {}; }
    void setCaption(const QString&) { throw std::runtime_error("cannot set caption"); }
};

// An open dialog as a window keeps it: a title and a filter.
class DialogTexts : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString filter MEMBER filter)
public:
    using QObject::QObject;
    // Plain members exposed as MEMBER properties, so they can be read and written by property
    // name; the title starts as set by the window and the filter starts empty.
    QString title;
    QString filter;
};

// Two languages keep the tables short: key, German, English.
QStringList E(const QString& key, const QString& de, const QString& en)
{
    // Index 0 of the language is the second word and index 1 the third, so with language 1
    // E("B_OK", "OK", "Okay") gives B_OK the caption "Okay".
    return {key, de, en};
}

// Flattens the entries into one word list of consecutive triples; a shorter list passed last
// yields a table whose final entry is cut short.
QStringList join(std::initializer_list<QStringList> entries)
{
    QStringList words;
    for (const QStringList& e : entries)
        words += e;
    return words;
}

// A key of one double quote is a ditto entry that goes on with the previous key (next item, line,
// panel or filter), and the quote followed by ".Hint" is that key's hint entry.
const QString D = QStringLiteral("\"");
const QString H = QStringLiteral("\".Hint");

// One window with a control of every kind the program's windows use.
struct SmallWindow {
    // Every control is a child of this window and is destroyed with it; ml is a raw pointer to a
    // child the window owns.
    QMainWindow window;
    TMultiLang* ml = nullptr;

    SmallWindow()
    {
        // "Klein" is the title a ":" probe reads when no "%Form%" entry applies.
        window.setObjectName(QStringLiteral("T_Small"));
        window.setWindowTitle(QStringLiteral("Klein"));
        auto* central = new QWidget(&window);
        central->setObjectName(QStringLiteral("Panel1"));
        window.setCentralWidget(central);

        auto* label = new QLabel(QStringLiteral("Version"), central);
        label->setObjectName(QStringLiteral("L_Version"));
        auto* ok = new QPushButton(QStringLiteral("OK"), central);
        ok->setObjectName(QStringLiteral("B_OK"));
        // A known tool tip lets the hint cases see that an empty or unmatched hint left it
        // unchanged.
        ok->setToolTip(QStringLiteral("orig"));
        auto* bold = new QCheckBox(QStringLiteral("Fett"), central);
        bold->setObjectName(QStringLiteral("showBold"));
        auto* find = new QLineEdit(QStringLiteral("gesucht"), central);
        find->setObjectName(QStringLiteral("Suchstring"));
        auto* speed = new QComboBox(central);
        speed->setObjectName(QStringLiteral("Speed"));
        speed->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        // Index 1 is selected so the combo cases can check that replacing the item texts keeps the
        // selection.
        speed->setCurrentIndex(1);
        auto* unselected = new QComboBox(central);
        unselected->setObjectName(QStringLiteral("ComPort"));
        unselected->addItems({QStringLiteral("1"), QStringLiteral("2")});
        // No selection (-1), which the ditto case expects to survive the switch.
        unselected->setCurrentIndex(-1);
        // Three lines, so a table with two entries shows that the third line is emptied, not
        // removed ("a|b|").
        auto* memo = new QPlainTextEdit(QStringLiteral("eins\nzwei\ndrei"), central);
        memo->setObjectName(QStringLiteral("Memo1"));
        auto* box = new QGroupBox(QStringLiteral("Änderungen"), central);
        box->setObjectName(QStringLiteral("BoxEdit"));
        // Nested inside the group box; the recursive findChild in probe and get still reaches it.
        auto* spin = new QSpinBox(box);
        spin->setObjectName(QStringLiteral("schrifthoehe0"));
        auto* tabs = new QTabWidget(central);
        // Created without a parent; addTab reparents the page into the tab widget, so it lies in
        // the window's tree.
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("TabSheet1"));
        tabs->addTab(page, QStringLiteral("Grundeinstellungen"));
        auto* text = new RichEdit(central);
        text->setObjectName(QStringLiteral("RichEdit1"));
        text->setText(QStringLiteral("Dokument"));

        auto* status = new QStatusBar(&window);
        status->setObjectName(QStringLiteral("StatusLine"));
        window.setStatusBar(status);
        // Panel 1 is named as the main window names its panels, panel 0 is marked.
        auto* second = new QLabel(status);
        second->setObjectName(QStringLiteral("StatusLinePanel1"));
        auto* first = new QLabel(status);
        markStatusPanel(first, 0);
        status->addWidget(first);
        status->addWidget(second);

        QMenu* file = window.menuBar()->addMenu(QStringLiteral("&Datei"));
        file->setObjectName(QStringLiteral("Datei1"));
        QAction* exit = file->addAction(QStringLiteral("&Beenden"));
        exit->setObjectName(QStringLiteral("Beenden1"));
        // Named N1 so an entry "-" can be checked to leave it a separator with an empty caption.
        QAction* separator = file->addSeparator();
        separator->setObjectName(QStringLiteral("N1"));

        auto* open = new DialogTexts(&window);
        open->setObjectName(QStringLiteral("OpenDialog"));
        open->title = QStringLiteral("Öffnen");
        // Owned by the window, so findChild finds "Broken" during the walk.
        auto* failing = new FailingControl(&window);
        failing->setObjectName(QStringLiteral("Broken"));

        // Created last, after every control exists, as a child of the window whose tree it
        // translates.
        ml = new TMultiLang(&window);
    }

    // The tests read every expectation right after this call returns, so the new texts must be in
    // place once setActiveLanguage has run; the language count and the word table are set before
    // it.
    void apply(const QStringList& words, quint8 language)
    {
        ml->setLanguages(2);
        ml->setWords(words);
        ml->setActiveLanguage(language);
    }

    // Recursive search by object name; it returns nullptr when no child of type T has that name.
    template <typename T = QObject>
    T* get(const char* name) { return window.findChild<T*>(QLatin1String(name)); }

    // "name:what" -> the value the table may have changed.
    QString probe(const QString& spec)
    {
        // The spec is split at the first colon: "B_OK:hint" gives the name "B_OK" and the kind
        // "hint", and ":" gives an empty name, which reads the window title.
        const QString name = spec.section(QLatin1Char(':'), 0, 0);
        const QString what = spec.section(QLatin1Char(':'), 1);
        if (name.isEmpty())
            return window.windowTitle();
        QObject* o = window.findChild<QObject*>(name);
        // A marker string rather than a null dereference, so a misspelt name shows up as a
        // readable mismatch.
        if (!o)
            return QStringLiteral("<missing %1>").arg(name);
        if (what == QLatin1String("caption"))
            return caption(o);
        if (what == QLatin1String("text"))
            return text(o);
        if (what == QLatin1String("items"))
            return itemTexts(o).join(QLatin1Char('|'));
        if (what == QLatin1String("index"))
            return QString::number(qobject_cast<QComboBox*>(o)->currentIndex());
        if (what == QLatin1String("hint"))
            return hint(o);
        // Menu items are QActions, not widgets, so both kinds are handled.
        if (what == QLatin1String("status"))
            return qobject_cast<QWidget*>(o) ? qobject_cast<QWidget*>(o)->statusTip()
                                             : qobject_cast<QAction*>(o)->statusTip();
        // The result is name and description joined by '/': a hint "Send|Sends the configuration"
        // is expected to give "/Sends the configuration", and a spin box's hint "Small" gives
        // "Small/Small".
        if (what == QLatin1String("accessible"))
            return qobject_cast<QWidget*>(o)->accessibleName() + QLatin1Char('/')
                 + qobject_cast<QWidget*>(o)->accessibleDescription();
        if (what == QLatin1String("panels")) {
            QStringList texts;
            for (QLabel* panel : statusPanels(qobject_cast<QStatusBar*>(o)))
                texts.append(panel->text());
            // Panel texts are joined with '|' in the order statusPanels returns them.
            return texts.join(QLatin1Char('|'));
        }
        if (what == QLatin1String("simple"))
            return statusSimpleText(qobject_cast<QStatusBar*>(o));
        if (what == QLatin1String("title"))
            return fileDialogTitle(o);
        if (what == QLatin1String("filter"))
            return fileDialogFilter(o);
        if (what == QLatin1String("document"))
            return qobject_cast<RichEdit*>(o)->text();
        if (what == QLatin1String("separator"))
            return qobject_cast<QAction*>(o)->isSeparator() ? QStringLiteral("yes") : QStringLiteral("no");
        // An unknown kind also returns a marker, so a typo in an expectation fails visibly.
        return QStringLiteral("<unknown probe %1>").arg(what);
    }
};

struct WalkCase {
    // Describes the case only; parameter names are taken from the index.
    const char* what;
    QStringList words;
    quint8 language;
    // A std::map, so probes run in key order and a probe can appear only once per case.
    std::map<QString, QString> expected;   // probe -> value after the switch
};

class Walk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(Walk, SetsTheTextsOfTheTable)
{
    // A fresh window for every case, so no case sees texts left by another.
    SmallWindow w;
    w.apply(GetParam().words, GetParam().language);
    for (const auto& [probe, value] : GetParam().expected)
        EXPECT_EQ(w.probe(probe).toStdString(), value.toStdString()) << probe.toStdString();
}

// The same word in both languages, so the panel text does not depend on which language is chosen.
const QString Off = QStringLiteral("offline");

// Names are indices because gtest parameter names allow only letters, digits and underscores. As a
// trace: in "combo box items without an entry" only the first item has a word, so the items become
// "X", "", "" and index 1 stays, and the following B_OK entry still applies.
INSTANTIATE_TEST_SUITE_P(Kinds, Walk, ::testing::Values(
    WalkCase{"component names match without regard to case",
             join({E("l_version", "Fassung", "Release")}), 1, {{"L_Version:caption", "Release"}}},
    WalkCase{"the window caption needs the exact form key",
             join({E("%form%", "falsch", "wrong"), E("%Form%", "Klein", "Small")}), 1, {{":", "Small"}}},
    WalkCase{"the form key in other letters names no component",
             join({E("%FORM%", "falsch", "wrong")}), 1, {{":", "Klein"}}},
    WalkCase{"a key naming nothing takes its ditto and hint entries with it",
             join({E("B_OK", "OK", "OK"), E("GroupBox1", "Gruppe", "Group"), E(D, "x", "y"),
                   E(H, "Tipp", "Tip"), E("showBold", "Fett", "Bold")}),
             1, {{"B_OK:hint", "orig"}, {"showBold:caption", "Bold"}}},
    WalkCase{"combo box items change and the selection stays",
             join({E("Speed", "0; 300", "0; 300"), E(D, "1", "1 en"), E(D, "2", "2 en")}),
             1, {{"Speed:items", "0; 300|1 en|2 en"}, {"Speed:index", "1"}}},
    WalkCase{"combo box items without an entry are emptied, never removed",
             join({E("Speed", "x", "X"), E("B_OK", "OK", "Okay")}),
             1, {{"Speed:items", "X||"}, {"Speed:index", "1"}, {"B_OK:caption", "Okay"}}},
    WalkCase{"surplus ditto entries of a list are passed over",
             join({E("ComPort", "1", "1"), E(D, "2", "2"), E(D, "3", "3"), E("B_OK", "OK", "Okay")}),
             1, {{"ComPort:items", "1|2"}, {"ComPort:index", "-1"}, {"B_OK:caption", "Okay"}}},
    WalkCase{"an empty entry empties a line edit",
             join({E("Suchstring", "", "")}), 0, {{"Suchstring:text", ""}}},
    WalkCase{"memo lines keep their number",
             join({E("Memo1", "A", "a"), E(D, "B", "b")}), 1, {{"Memo1:items", "a|b|"}}},
    WalkCase{"a hint sets the tool tip, status tip and description",
             join({E("B_OK", "OK", "OK"), E(H, "Senden|Konfiguration senden.", "Send|Sends the configuration")}),
             1, {{"B_OK:hint", "Send|Sends the configuration"}, {"B_OK:status", "Sends the configuration"},
                 {"B_OK:accessible", "/Sends the configuration"}}},
    WalkCase{"an empty hint leaves the hint as it was",
             join({E("B_OK", "OK", "OK"), E(H, "Senden", "")}), 1, {{"B_OK:hint", "orig"}}},
    WalkCase{"the hint key matches without regard to case",
             join({E("showBold", "Fett", "Bold"), E("\".hint", "Fett drucken", "Print bold")}),
             1, {{"showBold:hint", "Print bold"}}},
    WalkCase{"status bar: single-line text, then its panels, then its hint",
             join({E("StatusLine", "", ""), E(D, Off, Off), E(D, "", "Hilfe"), E(H, "Zustand", "Status")}),
             1, {{"StatusLine:simple", ""}, {"StatusLine:panels", "offline|Hilfe"}, {"StatusLine:hint", "Status"}}},
    WalkCase{"status bar panels without entries keep their texts",
             join({E("StatusLine", "einfach", "simple"), E(D, Off, Off), E("B_OK", "OK", "Okay")}),
             1, {{"StatusLine:simple", "simple"}, {"StatusLine:panels", "offline|"}, {"B_OK:caption", "Okay"}}},
    WalkCase{"the rich-text window keeps its document and takes its hint",
             join({E("RichEdit1", "", ""), E(H, "Textfenster", "Text window")}),
             1, {{"RichEdit1:document", "Dokument"}, {"RichEdit1:hint", "Text window"}}},
    WalkCase{"a spin box takes only its hint, which names it",
             join({E("schrifthoehe0", "x", "y"), E(H, "Kleine Schrifthöhe", "Small")}),
             1, {{"schrifthoehe0:hint", "Small"}, {"schrifthoehe0:accessible", "Small/Small"}}},
    WalkCase{"menus, menu items and separators",
             join({E("Datei1", "&Datei", "&File"), E("Beenden1", "&Beenden", "E&xit"),
                   E(H, "Beenden|Anwendung beenden.", "Exit|Quits the application"), E("N1", "-", "-")}),
             1, {{"Datei1:caption", "&File"}, {"Beenden1:caption", "E&xit"},
                 {"Beenden1:status", "Quits the application"}, {"N1:separator", "yes"}, {"N1:caption", ""}}},
    WalkCase{"file dialog: title, then filter",
             join({E("OpenDialog", "Öffnen", "Open"), E(D, "*.rtf|*.rtf", "*.rtf|*.rtf|*.*|*.*")}),
             1, {{"OpenDialog:title", "Open"}, {"OpenDialog:filter", "*.rtf|*.rtf|*.*|*.*"}}},
    WalkCase{"tab pages and group boxes take their captions",
             join({E("TabSheet1", "Grundeinstellungen", "Basic Settings"), E("BoxEdit", "Änderungen", "Editing")}),
             1, {{"TabSheet1:caption", "Basic Settings"}, {"BoxEdit:caption", "Editing"}}},
    WalkCase{"a failing control does not stop the walk",
             join({E("Broken", "a", "b"), E(H, "x", "y"), E("L_Version", "V", "W")}),
             1, {{"L_Version:caption", "W"}}},
    WalkCase{"an entry cut short at the end is ignored",
             join({E("L_Version", "V", "W"), {QStringLiteral("B_OK"), QStringLiteral("Okay")}}),
             0, {{"L_Version:caption", "V"}, {"B_OK:caption", "OK"}}},
    WalkCase{"a form entry cut short at the end is ignored",
             QStringList{QStringLiteral("%Form%"), QStringLiteral("Neu")}, 0, {{":", "Klein"}}}
), [](const auto& info) { return std::to_string(info.index); });

TEST(WalkSignals, ComboBoxSwitchIsNoUserChoice)
{
    SmallWindow w;
    auto* speed = w.get<QComboBox>("Speed");
    // Counts currentIndexChanged emissions across the switch; zero means replacing the item texts
    // did not report a selection change.
    QSignalSpy changed(speed, &QComboBox::currentIndexChanged);
    w.apply(join({E("Speed", "x", "X"), E(D, "y", "Y"), E(D, "z", "Z")}), 1);
    EXPECT_EQ(changed.count(), 0);
}

TEST(WalkOwnership, AnotherTranslatedWindowIsNotPartOfThisOne)
{
    SmallWindow w;
    // A dialog parented to the window for placement, with its own component.
    auto* dialog = new QWidget(&w.window, Qt::Dialog);
    auto* foreign = new QLabel(QStringLiteral("fremd"), dialog);
    foreign->setObjectName(QStringLiteral("L_Foreign"));
    // Owned by the dialog; the unchanged "fremd" shows that the walk passes over a subtree that
    // has its own TMultiLang.
    new TMultiLang(dialog);
    w.apply(join({E("L_Foreign", "x", "y")}), 1);
    EXPECT_EQ(foreign->text(), QStringLiteral("fremd"));
}

} // namespace
} // namespace vellix

#include "walk_test.moc"
