// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TBaseMultiLang: a window's translation component. It holds the window's table of words
// in several languages and applies one language to the window and the objects the window
// owns; it also answers message lookups by key.
//
// Words is one flat list: entries of Languages() + 1 strings, a key followed by one text
// per language. Keys: "%Form%" (the window caption), an object name (matched without
// regard to case), the ditto key `"` (the next text of the same object), the hint key
// `".Hint` and "@..." message keys, which name no object. An entry whose key names no
// object is passed over together with the ditto and hint entries after it.
//
// Every component adds itself to a process-wide list when it is created; SetGlobalLanguage
// switches them all and sets the language that windows created later take when they finish
// loading. Everything here runs in the user-interface thread.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace vellix {

// The objects a window owns, in ownership order: its descendants that have a name, except
// those of another window that has a translation component of its own.
QList<QObject*> ownedObjects(const QObject* window);
// The first owned object whose name equals name without regard to case; names are never
// empty, so an empty key finds nothing.
QObject* findOwnedObject(const QObject* window, const QString& name);

class TBaseMultiLang : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString About READ About CONSTANT)
    Q_PROPERTY(int DefaultLanguage READ DefaultLanguage WRITE setDefaultLanguage)
    Q_PROPERTY(bool DefaultEnabled READ DefaultEnabled WRITE setDefaultEnabled)
    Q_PROPERTY(int Languages READ Languages WRITE setLanguages)
    Q_PROPERTY(int ActiveLanguage READ ActiveLanguage)
    Q_PROPERTY(QStringList Words READ Words WRITE setWords)
    Q_PROPERTY(QStringList DoNot READ DoNot WRITE setDoNot)
    Q_PROPERTY(QStringList Positions READ Positions WRITE setPositions)
    Q_PROPERTY(QStringList CharSets READ CharSets WRITE setCharSets)
public:
    enum TSwitchPositions { spNone, spControlsOnly, spFormAndControls };
    Q_ENUM(TSwitchPositions)

    using BeforeLanguageChangeEvent = std::function<void(TBaseMultiLang* sender, quint8 newLanguage, bool& AllowIt)>;
    using AfterLanguageChangedEvent = std::function<void(TBaseMultiLang* sender, quint8 newLanguage)>;
    using IdNotFoundErrorEvent = std::function<void(TBaseMultiLang* sender, const QString& id, QString& Res)>;

    static const QString kFormKey;    // "%Form%"
    static const QString kDittoKey;   // "
    static const QString kHintKey;    // ".Hint

    // The component belongs to its window (its owner) and translates it.
    explicit TBaseMultiLang(QWidget* owner);
    ~TBaseMultiLang() override;

    QWidget* owner() const { return owner_; }

    QString About() const { return QStringLiteral("3.60"); }

    BeforeLanguageChangeEvent BeforeLanguageChange;
    AfterLanguageChangedEvent AfterLanguageChanged;
    IdNotFoundErrorEvent IdNotFoundError;

    quint8 DefaultLanguage() const { return defaultLanguage_; }
    void setDefaultLanguage(int language) { defaultLanguage_ = static_cast<quint8>(language); }
    bool DefaultEnabled() const { return defaultEnabled_; }
    void setDefaultEnabled(bool enabled) { defaultEnabled_ = enabled; }
    quint8 Languages() const { return languages_; }
    void setLanguages(int count) { languages_ = static_cast<quint8>(count); }

    quint8 ActiveLanguage() const { return activeLanguage_; }
    // Applies language n to the window, also when it is already active.
    void setActiveLanguage(quint8 n);

    const QStringList& Words() const { return words_; }
    void setWords(const QStringList& words) { words_ = words; }
    const QStringList& DoNot() const { return doNot_; }
    void setDoNot(const QStringList& names) { doNot_ = names; }
    TSwitchPositions SwitchPositions() const { return switchPositions_; }
    void setSwitchPositions(TSwitchPositions mode) { switchPositions_ = mode; }
    const QStringList& Positions() const { return positions_; }
    void setPositions(const QStringList& positions) { positions_ = positions; }
    const QStringList& CharSets() const { return charSets_; }
    void setCharSets(const QStringList& charSets) { charSets_ = charSets; }

    // The text of key id in the active language; id itself when the table lacks it.
    QString WordById(const QString& id);

    // End of loading the window: take the current global language. A global language the
    // table lacks is reported by the first window that loads after it was set, not by each.
    void Loaded();

    // Process-wide state.
    static QList<TBaseMultiLang*> components();   // in order of construction
    static quint8 GlobalLanguage();
    static void SetGlobalLanguage(quint8 language);

    // The objects the window owns (see ownedObjects) and the first of them named name.
    QList<QObject*> ownedComponents() const;
    QObject* findComponent(const QString& name) const;

protected:
    // Applies the entries from position i (the component's name entry) on and moves i past
    // the entries it used.
    virtual void applyToComponent(QObject* component, qsizetype& i) = 0;
    // Adds the component's current texts to Words in every language column.
    virtual void collectComponent(QObject* component) = 0;

    // The next text for the active language from the entry at i; moves i to the next entry.
    // Fails, leaving i, when the list holds no complete entry at i.
    bool takeNext(qsizetype& i, QString& text) const;
    bool hasEntryAt(qsizetype i) const { return i >= 0 && words_.size() >= i + languages_ + 1; }
    bool isDittoAt(qsizetype i) const { return hasEntryAt(i) && words_.at(i) == kDittoKey; }
    // The item-list step: sets L from the entries at i; false when nothing changes.
    bool takeItems(qsizetype& i, QStringList& items) const;

    // Positions of one object for the active language (only when positions are switched).
    void applyBounds(QObject* component, const QString& name);

private:
    void walk();
    void keepFont(quint8 leaving);
    void applyFont(quint8 language);
    void keepBounds(QObject* component, const QString& name, quint8 leaving);

    QWidget* owner_;
    quint8 defaultLanguage_ = 0;
    bool defaultEnabled_ = false;
    quint8 languages_ = 2;
    quint8 activeLanguage_ = 0;
    QStringList words_;
    QStringList doNot_;
    TSwitchPositions switchPositions_ = spNone;
    QStringList positions_;
    QStringList charSets_;
};

} // namespace vellix
