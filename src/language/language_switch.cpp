// SPDX-License-Identifier: GPL-3.0-or-later
#include "language_switch.h"

#include "t_base_multi_lang.h"

#include "platform/help.h"
#include "platform/prompts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace vellix {

namespace {

// Owns the installed Qt translator, which must outlive its installation; it is released only after
// removeTranslator.
std::unique_ptr<QTranslator>& qtTranslator()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

// Code of the installed translation, empty when none; an equal code skips reinstalling.
QString installedCode;

} // namespace

const QStringList& helpFiles()
{
    static const QStringList files = {QStringLiteral("Vellx_d.hlp"), QStringLiteral("Vellx_e.hlp"),
                                      QStringLiteral("Vellx_f.hlp"), QStringLiteral("Vellx_s.hlp"),
                                      QStringLiteral("Vellx_i.hlp")};
    return files;
}

void installQtTranslation(int index)
{
    // Index 1 (English) has no code, so choosing it only removes the installed translation.
    static const QStringList codes = {QStringLiteral("de"), QString(), QStringLiteral("fr"),
                                      QStringLiteral("es"), QStringLiteral("it")};
    const QString code = index >= 0 && index < codes.size() ? codes.at(index) : QString();
    if (code == installedCode)
        return;
    if (auto& old = qtTranslator()) {
        QCoreApplication::removeTranslator(old.get());
        old.reset();
    }
    // Cleared before loading: if the new catalog fails to load or install, no Qt translation stays
    // in force.
    installedCode.clear();
    if (code.isEmpty())
        return;
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(QStringLiteral("qtbase_") + code, QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        && QCoreApplication::installTranslator(translator.get())) {
        qtTranslator() = std::move(translator);
        installedCode = code;
    }
}

QString installedQtTranslation()
{
    return installedCode;
}

void switchInterfaceLanguage(int index)
{
    // Passed on before the range check as its 8-bit value, so -1 becomes 255.
    TBaseMultiLang::SetGlobalLanguage(static_cast<quint8>(index));
    if (index < 0 || index >= helpFiles().size()) {
        prompts().beep();
        return;
    }
    installQtTranslation(index);
    setHelpFile(helpFiles().at(index));
}

} // namespace vellix
