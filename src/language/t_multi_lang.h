// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TMultiLang: the translation component of one window, over Qt widgets (see
// component_texts.h for which texts of which objects a table entry sets). Each window owns
// exactly one, named "MultiLang1".

#include "t_base_multi_lang.h"

namespace vellix {

struct TranslationTable;

class TMultiLang : public TBaseMultiLang {
    Q_OBJECT
public:
    explicit TMultiLang(QWidget* owner);

    // Sets the stored design data: Languages, then Words, DoNot and CharSets.
    void load(const TranslationTable& table);

    // The component of a window, or nullptr.
    static TMultiLang* of(const QWidget* window);

    // Adds the window's own caption and every owned object that is not in DoNot.
    void collectAll();

protected:
    void applyToComponent(QObject* component, qsizetype& i) override;
    void collectComponent(QObject* component) override;

private:
    void appendEntry(const QString& key, const QString& text);
};

// Gives the window its translation component with the built-in table of windowName and,
// as at the end of loading the window, applies the current global language. A missing or
// unreadable table leaves the component empty: the window keeps its design texts.
TMultiLang* installMultiLang(QWidget* window, const QString& windowName);

// The message text of key id from the window's component; id itself when the window has
// no component or the key is unknown.
QString wordById(const QWidget* window, const QString& id);

} // namespace vellix
