// SPDX-License-Identifier: GPL-3.0-or-later
#include "t_base_multi_lang.h"

#include "global_language.h"

#include "platform/application_title.h"
#include "platform/prompts.h"

#include <QFontDatabase>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <iterator>

namespace vellix {

const QString TBaseMultiLang::kFormKey = QStringLiteral("%Form%");
const QString TBaseMultiLang::kDittoKey = QStringLiteral("\"");
// Where a component reads it, the hint key is matched without regard to case, unlike the ditto
// key.
const QString TBaseMultiLang::kHintKey = QStringLiteral("\".Hint");

namespace {

QList<TBaseMultiLang*>& registry()
{
    // A function-local list exists before the first component registers, whatever the order of
    // static initialization. It holds raw pointers, which stay valid because each destructor
    // removes its component.
    static QList<TBaseMultiLang*> list;
    return list;
}

// Whether a window has already said that the global language is not among its languages:
// the windows made after such a language was set all meet it, and one notice is enough.
bool globalLanguageRefused = false;

// The notice for a language the table does not have, in the window's own language.
QString languageOutOfRangeText(quint8 language)
{
    static const char* const texts[] = {
        "Der Wert darf nicht größer sein als\ndie Anzahl der verfügbaren Sprachen.",
        "Value must not be higher than\nnumber of available languages.",
        "La valeur ne doit pas dépasser\nle nombre de langues disponibles.",
        "El valor no debe ser mayor que\nel número de idiomas disponibles.",
        "Il valore non deve superare\nil numero di lingue disponibili.",
    };
    // An index past the five texts falls back to the text at index 1.
    return QString::fromUtf8(texts[language < std::size(texts) ? language : 1]);
}

// Fonts have no character set in Qt; the stored number is that of the default set.
constexpr int kDefaultCharSet = 1;

QString boundsText(const QObject* component)
{
    const auto* widget = qobject_cast<const QWidget*>(component);
    if (!widget)
        return {};
    // A top-level window is measured with its frame, a child within its parent. The format is
    // left.top.width.height, e.g. 10.20.300.200.
    const QRect r = widget->isWindow() ? widget->frameGeometry() : widget->geometry();
    return QStringLiteral("%1.%2.%3.%4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
}

void setBounds(QObject* component, const QString& text)
{
    auto* widget = qobject_cast<QWidget*>(component);
    if (!widget)
        return;
    const QStringList parts = text.split(QLatin1Char('.'));
    // Each missing or non-numeric field keeps the widget's current value, so "10.20" moves the
    // widget to 10,20 and leaves its size unchanged.
    const auto number = [&](int index, int current) {
        bool ok = false;
        const int value = index < parts.size() ? parts.at(index).toInt(&ok) : 0;
        return ok ? value : current;
    };
    const QRect now = widget->geometry();
    widget->move(number(0, now.left()), number(1, now.top()));
    widget->resize(number(2, now.width()), number(3, now.height()));
}

} // namespace

TBaseMultiLang::TBaseMultiLang(QWidget* owner)
    : QObject(owner), owner_(owner)
{
    registry().append(this);
}

TBaseMultiLang::~TBaseMultiLang()
{
    // Removing the component on destruction keeps the process-wide list from holding a dangling
    // pointer.
    registry().removeAll(this);
}

QList<TBaseMultiLang*> TBaseMultiLang::components()
{
    // Returns a copy, so callers may iterate it while components are created or destroyed.
    return registry();
}

quint8 TBaseMultiLang::GlobalLanguage()
{
    return globalLanguage();
}

void TBaseMultiLang::SetGlobalLanguage(quint8 language)
{
    // A switch may run window code (the notifications); components that go away meanwhile
    // are passed over.
    QList<QPointer<TBaseMultiLang>> list;
    for (TBaseMultiLang* c : registry())
        list.append(c);
    for (const QPointer<TBaseMultiLang>& c : list) {
        // A component whose table has too few languages for the index keeps its current language
        // and shows no out-of-range notice.
        if (c && c->Languages() > language)
            c->setActiveLanguage(language);
    }
    // The index is stored even when no component takes it, so windows loaded later pick it up in
    // Loaded. Clearing the flag lets the next window that cannot take it report it once more.
    setGlobalLanguageIndex(language);
    globalLanguageRefused = false;
}

void TBaseMultiLang::Loaded()
{
    // With a global language out of range, only the first such window reaches setActiveLanguage,
    // whose range check shows the notice. Later windows keep their design texts without a notice.
    if (GlobalLanguage() >= languages_) {
        if (globalLanguageRefused)
            return;
        globalLanguageRefused = true;
    }
    setActiveLanguage(GlobalLanguage());
}

bool TBaseMultiLang::takeNext(qsizetype& i, QString& text) const
{
    if (!hasEntryAt(i))
        return false;
    // Reads column activeLanguage_ of the entry; an empty text falls back to the default
    // language's column when that is enabled. E.g. with 3 languages and active language 1, the
    // entry at i=8 yields words_[10], and i moves to 12.
    text = words_.at(i + 1 + activeLanguage_);
    if (text.isEmpty() && defaultEnabled_ && defaultLanguage_ < languages_)
        text = words_.at(i + 1 + defaultLanguage_);
    i += languages_ + 1;
    return true;
}

bool TBaseMultiLang::takeItems(qsizetype& i, QStringList& items) const
{
    // An empty item list is left unchanged.
    if (!hasEntryAt(i) || items.isEmpty())
        return false;
    qsizetype j = 0;
    // The name entry gives item 0 and each following ditto entry the next item; items beyond the
    // dittos are cleared. E.g. 4 items with a name entry and one ditto: items 0 and 1 are set,
    // items 2 and 3 emptied.
    do {
        QString text;
        if (takeNext(i, text))
            items[j] = text;
        ++j;
    } while (isDittoAt(i) && j < items.size());
    for (; j < items.size(); ++j)
        items[j].clear();
    return true;
}

QList<QObject*> ownedObjects(const QObject* window)
{
    QList<QObject*> result;
    if (!window)
        return result;
    // Depth first, in the order the objects were created under their parents.
    const std::function<void(const QObject*)> visit = [&](const QObject* parent) {
        for (QObject* child : parent->children()) {
            // A child that has a translation component among its own children is another
            // translated window; that child and its whole subtree are skipped. Unnamed objects are
            // not listed, but their children are still visited.
            bool otherWindow = false;
            for (QObject* grandChild : child->children())
                otherWindow = otherWindow || qobject_cast<TBaseMultiLang*>(grandChild);
            if (otherWindow)
                continue;
            if (!child->objectName().isEmpty())
                result.append(child);
            visit(child);
        }
    };
    visit(window);
    return result;
}

QObject* findOwnedObject(const QObject* window, const QString& name)
{
    if (name.isEmpty())
        return nullptr;
    for (QObject* c : ownedObjects(window)) {
        if (c->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return nullptr;
}

QList<QObject*> TBaseMultiLang::ownedComponents() const
{
    return ownedObjects(owner_);
}

QObject* TBaseMultiLang::findComponent(const QString& name) const
{
    return findOwnedObject(owner_, name);
}

void TBaseMultiLang::setActiveLanguage(quint8 n)
{
    // An out-of-range index is not applied; the notice is worded in the language being left.
    if (n >= languages_) {
        prompts().information(owner_, languageOutOfRangeText(activeLanguage_), applicationTitle());
        return;
    }
    bool AllowIt = true;
    // The handler may veto the switch by clearing AllowIt; at that point nothing has changed yet.
    if (BeforeLanguageChange) {
        BeforeLanguageChange(this, n, AllowIt);
        if (!AllowIt)
            return;
    }
    // The font and, when positions are switched, the bounds are saved under the language being
    // left before activeLanguage_ changes, so switching back restores what the window had in that
    // language.
    const quint8 leaving = activeLanguage_;
    keepFont(leaving);
    if (switchPositions_ != spNone && owner_) {
        if (switchPositions_ == spFormAndControls)
            keepBounds(owner_, kFormKey, leaving);
        for (QObject* c : ownedComponents())
            keepBounds(c, c->objectName(), leaving);
    }
    // applyBounds and takeNext read activeLanguage_, so it must be set before the form bounds and
    // texts are applied.
    activeLanguage_ = n;
    applyFont(n);
    if (switchPositions_ == spFormAndControls && owner_)
        applyBounds(owner_, kFormKey);
    walk();
    if (AfterLanguageChanged)
        AfterLanguageChanged(this, n);
}

void TBaseMultiLang::walk()
{
    try {
        // The owned list is built once per walk, so objects created during applyToComponent are
        // not looked up.
        const QList<QObject*> owned = ownedComponents();
        const auto find = [&](const QString& key) -> QObject* {
            for (QObject* c : owned)
                if (c->objectName().compare(key, Qt::CaseInsensitive) == 0)
                    return c;
            return nullptr;
        };
        qsizetype i = 0;
        // The walk goes through Words from the start: the caption entry sets the window title, an
        // entry naming an owned object hands that object's entries to applyToComponent, and any
        // other entry is stepped over by one entry width.
        while (i < words_.size()) {
            const QString& key = words_.at(i);
            if (key == kFormKey) {
                QString caption;
                if (owner_ && takeNext(i, caption))
                    owner_->setWindowTitle(caption);
                else
                    i += languages_ + 1;
                continue;
            }
            QObject* component = find(key);
            if (!component) {
                i += languages_ + 1;
                continue;
            }
            const qsizetype start = i;
            try {
                applyToComponent(component, i);
            } catch (...) {
                // One component that cannot take its texts must not keep the others
                // in the old language.
                i = start + languages_ + 1;
            }
            // Guards against an applyToComponent that consumes nothing, which would otherwise loop
            // forever on the same entry.
            if (i <= start)   // never stand still
                i = start + languages_ + 1;
        }
    } catch (...) {
        // The walk itself failed: the window keeps what it has got so far.
    }
}

QString TBaseMultiLang::WordById(const QString& id)
{
    // The condition requires a complete entry at i, the key plus languages_ texts.
    for (qsizetype i = 0; words_.size() > i + languages_; i += languages_ + 1) {
        if (words_.at(i) != id)
            continue;
        QString text = words_.at(i + 1 + activeLanguage_);
        if (text.isEmpty() && defaultEnabled_ && defaultLanguage_ < languages_)
            text = words_.at(i + 1 + defaultLanguage_);
        return text;
    }
    // The handler may replace the returned text, which starts as the id itself.
    QString Res = id;
    if (IdNotFoundError)
        IdNotFoundError(this, id, Res);
    return Res;
}

void TBaseMultiLang::keepFont(quint8 leaving)
{
    if (!owner_)
        return;
    const QString family = owner_->font().family();
    if (family.isEmpty())
        return;
    // Stored as family,charset. The list is first padded to one entry per language with the
    // current font, so languages that were never given a font keep this one.
    const QString text = QStringLiteral("%1,%2").arg(family).arg(kDefaultCharSet);
    while (charSets_.size() < languages_)
        charSets_.append(text);
    if (leaving < charSets_.size())
        charSets_[leaving] = text;
}

void TBaseMultiLang::applyFont(quint8 language)
{
    if (!owner_ || language >= charSets_.size())
        return;
    const QString entry = charSets_.at(language);
    const qsizetype comma = entry.indexOf(QLatin1Char(','));
    // Only the family before the comma is used; the character-set number is ignored.
    const QString family = comma < 0 ? entry : entry.left(comma);
    // A font the system does not have would only be replaced by a look-alike: the window
    // keeps the font it has.
    if (family.isEmpty() || family == owner_->font().family() || !QFontDatabase::hasFamily(family))
        return;
    // Only the family changes; size and style stay as they are.
    QFont font = owner_->font();
    font.setFamily(family);
    owner_->setFont(font);
}

void TBaseMultiLang::keepBounds(QObject* component, const QString& name, quint8 leaving)
{
    const QString bounds = boundsText(component);
    if (bounds.isEmpty())
        return;
    const QString prefix = name + QLatin1Char(',');
    for (qsizetype k = positions_.size() - 1; k >= 0; --k) {
        if (!positions_.at(k).startsWith(prefix))
            continue;
        QStringList fields = positions_.at(k).split(QLatin1Char(','));
        // Short lines are padded so that the leaving language's column exists.
        while (fields.size() < languages_ + 1)
            fields.append(QString());
        fields[leaving + 1] = bounds;
        positions_[k] = fields.join(QLatin1Char(','));
        return;
    }
    // A first save copies the bounds into every language column, so the other languages start from
    // the same place.
    QStringList fields{name};
    for (int k = 0; k < languages_; ++k)
        fields.append(bounds);
    positions_.append(fields.join(QLatin1Char(',')));
}

void TBaseMultiLang::applyBounds(QObject* component, const QString& name)
{
    if (switchPositions_ == spNone)
        return;
    const QString prefix = name + QLatin1Char(',');
    for (qsizetype k = positions_.size() - 1; k >= 0; --k) {
        if (!positions_.at(k).startsWith(prefix))
            continue;
        const QStringList fields = positions_.at(k).split(QLatin1Char(','));
        // An empty or absent column leaves the object where it is.
        if (activeLanguage_ + 1 < fields.size() && !fields.at(activeLanguage_ + 1).isEmpty())
            setBounds(component, fields.at(activeLanguage_ + 1));
        return;
    }
}

} // namespace vellix
