// SPDX-License-Identifier: GPL-3.0-or-later
// The reading-aloud page of the settings dialog: the voice, the speaking rate and whether
// doubtful words are spelled. The voice list holds the synthesiser's variants, which are
// names and stay as they are in every language; only its first entry, the language's own
// voice, is a message of the dialog's table.
#include "settings/settings_store.h"
#include "settings/t_einstellungen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>

namespace vellix {

namespace {
const char kDefaultVoiceKey[] = "@vorleseStandard";
const char kDefaultVoiceGerman[] = "Stimme der Textsprache";
} // namespace

void T_Einstellungen::buildSpeechPage()
{
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    PageControl1->addTab(TabSheet3, QStringLiteral("Vorlesen"));
    auto* grid = new QGridLayout(TabSheet3);

    VorleseStimme = new QComboBox(TabSheet3);
    VorleseStimme->setObjectName(QStringLiteral("VorleseStimme"));
    VorleseStimme->addItem(QString::fromUtf8(kDefaultVoiceGerman), QString());
    VorleseStimme->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    L_VorleseStimme = new QLabel(QStringLiteral("Stimme"), TabSheet3);
    L_VorleseStimme->setObjectName(QStringLiteral("L_VorleseStimme"));
    L_VorleseStimme->setBuddy(VorleseStimme);

    VorleseTempo = new QSpinBox(TabSheet3);
    VorleseTempo->setObjectName(QStringLiteral("VorleseTempo"));
    VorleseTempo->setRange(vorleseTempoMin, vorleseTempoMax);
    VorleseTempo->setSingleStep(10);
    L_VorleseTempo = new QLabel(QStringLiteral("Sprechtempo (Wörter pro Minute)"), TabSheet3);
    L_VorleseTempo->setObjectName(QStringLiteral("L_VorleseTempo"));
    L_VorleseTempo->setBuddy(VorleseTempo);

    Buchstabieren = new QCheckBox(QStringLiteral("Zweifelhafte Wörter nach dem Lesen buchstabieren"), TabSheet3);
    Buchstabieren->setObjectName(QStringLiteral("Buchstabieren"));

    grid->addWidget(L_VorleseStimme, 0, 0);
    grid->addWidget(VorleseStimme, 0, 1, Qt::AlignLeft);
    grid->addWidget(L_VorleseTempo, 1, 0);
    grid->addWidget(VorleseTempo, 1, 1, Qt::AlignLeft);
    grid->addWidget(Buchstabieren, 2, 0, 1, 2);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(1, 1);
    QWidget::setTabOrder(VorleseStimme, VorleseTempo);
    QWidget::setTabOrder(VorleseTempo, Buchstabieren);
}

void T_Einstellungen::retranslateSpeechPage()
{
    if (!VorleseStimme)
        return;
    const QString key = QString::fromLatin1(kDefaultVoiceKey);
    QString text = hooks_.word ? hooks_.word(key) : QString();
    if (text.isEmpty() || text == key)
        text = QString::fromUtf8(kDefaultVoiceGerman);
    VorleseStimme->setItemText(0, text);
}

void T_Einstellungen::setVoiceVariants(const QStringList& variants)
{
    const QString chosen = vorleseStimmeOf();
    while (VorleseStimme->count() > 1)
        VorleseStimme->removeItem(1);
    for (const QString& v : variants)
        VorleseStimme->addItem(v, v);
    showVorleseStimme(chosen);
}

QString T_Einstellungen::vorleseStimmeOf() const
{
    return VorleseStimme->currentIndex() > 0 ? VorleseStimme->currentData().toString() : QString();
}

void T_Einstellungen::showVorleseStimme(const QString& variant)
{
    if (variant.isEmpty()) {
        VorleseStimme->setCurrentIndex(0);
        return;
    }
    int index = VorleseStimme->findData(variant);
    if (index < 0) {
        // A voice the file names but the synthesiser does not list (yet) is kept, not lost.
        VorleseStimme->addItem(variant, variant);
        index = VorleseStimme->count() - 1;
    }
    VorleseStimme->setCurrentIndex(index);
}

} // namespace vellix
