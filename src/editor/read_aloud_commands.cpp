// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/read_aloud_commands.h"

#include "editor/common_file_dialog.h"
#include "editor/rich_edit.h"
#include "editor/spoken_word_marker.h"
#include "editor/status_line.h"
#include "editor/t_main.h"
#include "language/messages.h"
#include "language/t_multi_lang.h"
#include "platform/prompts.h"
#include "speech/audio_export.h"
#include "speech/quality_doubt.h"
#include "speech/reading_language.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QProgressDialog>
#include <QTextCursor>
#include <QToolButton>

namespace vellix {

using speech::ReadAloudController;

// Builds the controller that does the reading, a word highlighter on the text window and a status
// line label that stays hidden until reading starts. It then wires the controller's word, state
// and end signals to the highlight, the status display and the failure message, and the three menu
// actions to their commands through runGuarded.
ReadAloudCommands::ReadAloudCommands(T_Main* main, speech::SpeechEngine& engine,
                                     ReadAloudController::OutputFactory outputs, speech::SpeechProducer::Mode mode)
    : QObject(main), main_(main), engine_(engine),
      controller_(std::make_unique<ReadAloudController>(engine, std::move(outputs), mode))
{
    highlight_ = new WordHighlight(main->RichEdit1);
    L_Vorlesen = new QLabel(main->StatusLine);
    L_Vorlesen->setObjectName(QStringLiteral("L_Vorlesen"));
    main->StatusLine->addPermanentWidget(L_Vorlesen);
    L_Vorlesen->hide();

    connect(controller_.get(), &ReadAloudController::wordChanged, highlight_, &WordHighlight::markWord);
    connect(controller_.get(), &ReadAloudController::stateChanged, this, [this] { showState(); });
    connect(controller_.get(), &ReadAloudController::ended, this, [this](ReadAloudController::End how) {
        if (how == ReadAloudController::End::Failed)
            tellFailure(controller_->failure(), controller_->failureDetail());
    });
    connect(main->action(QStringLiteral("Vorlesen")), &QAction::triggered, this,
            [this] { runGuarded(main_, [this] { VorlesenClick(); }); });
    connect(main->action(QStringLiteral("VorlesenBeenden")), &QAction::triggered, this,
            [this] { runGuarded(main_, [this] { VorlesenBeendenClick(); }); });
    connect(main->action(QStringLiteral("AlsAudioSpeichern")), &QAction::triggered, this,
            [this] { runGuarded(main_, [this] { AlsAudioSpeichernClick(); }); });
    showState();
}

ReadAloudCommands::~ReadAloudCommands() = default;

PcSettings ReadAloudCommands::settings() const
{
    // Without a settings hook the defaults of PcSettings apply.
    return hooks_.settings ? hooks_.settings() : PcSettings{};
}

QString ReadAloudCommands::word(const char* key) const
{
    const QString id = QString::fromLatin1(key);
    // Without the main window's lookup the key itself is shown, such as "@vorlesePause".
    return main_->wordById ? main_->wordById(id) : id;
}

speech::VoiceSettings ReadAloudCommands::voice() const
{
    const PcSettings s = settings();
    // A missing hook passes -1 to readingLanguage, which then chooses among the remaining
    // languages.
    const int language = speech::readingLanguage(hooks_.penTextLanguage ? hooks_.penTextLanguage() : -1,
                                                 hooks_.dictionaryLanguage ? hooks_.dictionaryLanguage() : -1,
                                                 s.sprachePcIndex);
    return {speech::voiceLanguage(language), s.vorleseStimme, s.vorleseTempo};
}

speech::DoubtCheck ReadAloudCommands::doubtCheck() const
{
    // With buchstabieren off no doubt check is passed. A hook set by the caller takes precedence
    // over the check of the text window's quality classes.
    if (!settings().buchstabieren)
        return nullptr;
    if (hooks_.doubtful)
        return hooks_.doubtful;
    QTextDocument* doc = main_->RichEdit1->document();
    return [doc](int position, int length) { return speech::hasLowQualityCharacter(*doc, position, length); };
}

void ReadAloudCommands::followLanguage()
{
    TMultiLang* lang = TMultiLang::of(main_);
    if (!lang)
        return;
    // Chains onto any earlier handler, so that handler still sees each language change before the
    // status label is redrawn in the new language.
    auto before = lang->AfterLanguageChanged;
    lang->AfterLanguageChanged = [this, before](TBaseMultiLang* sender, quint8 language) {
        if (before)
            before(sender, language);
        showState();
    };
    showState();
}

void ReadAloudCommands::VorlesenClick()
{
    // While reading or paused, the same command toggles the pause instead of starting over.
    if (controller_->state() != ReadAloudController::State::Idle) {
        controller_->pauseOrResume();
        return;
    }
    const QTextCursor cursor = main_->RichEdit1->textCursor();
    QTextDocument* doc = main_->RichEdit1->document();
    const int from = cursor.hasSelection() ? cursor.selectionStart() : cursor.position();
    // Without a selection the range runs from the caret to the end. characterCount includes the
    // final paragraph mark, hence minus one: for "abc" it is 4, so to is 3.
    const int to = cursor.hasSelection() ? cursor.selectionEnd() : doc->characterCount() - 1;
    // A range holding only blanks is not read.
    if (to <= from || doc->toPlainText().mid(from, to - from).trimmed().isEmpty()) {
        prompts().beep(); // nothing to read
        return;
    }
    // Voice and doubt check are taken afresh at each start, so changed settings apply to the next
    // reading.
    controller_->setVoice(voice());
    controller_->setDoubtCheck(doubtCheck());
    if (!controller_->start(doc, from, to))
        tellFailure(controller_->failure(), controller_->failureDetail());
}

void ReadAloudCommands::VorlesenBeendenClick()
{
    controller_->stop();
}

void ReadAloudCommands::showState()
{
    const auto state = controller_->state();
    const bool reading = state != ReadAloudController::State::Idle;
    // Escape stops only while something is read: otherwise the key belongs to whatever else
    // wants it. The command itself stays in the menu, harmless when nothing is read.
    main_->action(QStringLiteral("VorlesenBeenden"))->setShortcut(reading ? QKeySequence(Qt::Key_Escape) : QKeySequence());
    main_->B_Vorlesen->setCheckable(true);
    // Checked only while Speaking, so a paused reading shows the button unchecked.
    main_->B_Vorlesen->setChecked(state == ReadAloudController::State::Speaking);
    // The label shows the pause text while paused and the running text otherwise; it is hidden
    // when idle.
    L_Vorlesen->setText(state == ReadAloudController::State::Paused ? word("@vorlesePause") : word("@vorleseLaeuft"));
    L_Vorlesen->setVisible(reading);
}

void ReadAloudCommands::tellFailure(ReadAloudController::Failure failure, const QString& detail)
{
    QString text;
    switch (failure) {
    case ReadAloudController::Failure::None:
        // Nothing to report, so no message box.
        return;
    case ReadAloudController::Failure::NoSpeech:
        text = word("@vorleseKeineSprache");
        break;
    case ReadAloudController::Failure::NoVoice:
        text = word("@vorleseKeineStimme").arg(detail);
        break;
    case ReadAloudController::Failure::NoAudioDevice:
        // trimmed drops any blanks around the message that an empty detail can leave.
        text = word("@vorleseKeinGeraet").arg(detail).trimmed();
        break;
    }
    prompts().message(main_, text, applicationTitle());
}

void ReadAloudCommands::AlsAudioSpeichernClick()
{
    controller_->stop(); // one voice at a time
    const QTextCursor cursor = main_->RichEdit1->textCursor();
    QTextDocument* doc = main_->RichEdit1->document();
    // Unlike reading aloud, the export starts at the document's beginning when nothing is
    // selected, not at the caret.
    const int from = cursor.hasSelection() ? cursor.selectionStart() : 0;
    const int to = cursor.hasSelection() ? cursor.selectionEnd() : doc->characterCount() - 1;
    const speech::SpeechText text(*doc, from, to);
    if (text.text().trimmed().isEmpty()) {
        prompts().beep();
        return;
    }

    FileDialogRequest request;
    request.title = word("@audioTitel");
    request.directory = main_->SaveDialog ? main_->SaveDialog->initialDir() : QString();
    // The suggested name follows the open file: "Bericht.txt" becomes "Bericht.wav", "a.b.txt"
    // becomes "a.b.wav", and an unnamed text "Text.wav".
    const QString base = main_->dateiname().isEmpty() ? QStringLiteral("Text") : QFileInfo(main_->dateiname()).completeBaseName();
    request.fileName = base + QStringLiteral(".wav");
    request.filters = {word("@audioWav"), word("@audioOgg")};
    // The suffixes pair by index with the filters above.
    request.filterSuffixes = {QStringLiteral("wav"), QStringLiteral("ogg")};
    request.confirmOverwrite = true;
    const FileDialogResult chosen = prompts().saveFile(main_, request);
    if (!chosen.accepted || chosen.fileName.isEmpty())
        return;

    // The range counts characters of the text to be spoken, which saveSpeech reports as done.
    QProgressDialog progress(word("@audioFortschritt"), word("@audioAbbrechen"), 0, text.size(), main_);
    progress.setObjectName(QStringLiteral("AudioProgress"));
    progress.setWindowTitle(word("@audioTitel"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(400);
    // Without auto close and auto reset, reaching the maximum neither hides nor resets the dialog;
    // it stays until the explicit close below.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    // Runs during the export: processEvents keeps the dialog responsive, and returning false after
    // Cancel asks saveSpeech to stop.
    const auto onProgress = [&progress](int done, int) {
        progress.setValue(done);
        QApplication::processEvents();
        return !progress.wasCanceled();
    };
    // Restored right after saveSpeech returns, whatever its outcome.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const speech::AudioExportResult r = speech::saveSpeech(engine_, text, voice(), doubtCheck(), chosen.fileName, onProgress);
    QApplication::restoreOverrideCursor();
    progress.close();

    using Outcome = speech::AudioExportResult::Outcome;
    switch (r.outcome) {
    case Outcome::Written:
    // A written file and a cancelled export both end without a message.
    case Outcome::Cancelled:
        return;
    case Outcome::NoSpeech:
        // Missing speech or a missing voice reuses the reading command's messages.
        tellFailure(ReadAloudController::Failure::NoSpeech, {});
        return;
    case Outcome::NoVoice:
        tellFailure(ReadAloudController::Failure::NoVoice, r.detail);
        return;
    case Outcome::EncodeFailed:
        // The message gets the chosen file name and the encoder's detail.
        prompts().message(main_, word("@audioKodierfehler").arg(chosen.fileName, r.detail), applicationTitle());
        return;
    case Outcome::WriteFailed:
        // A write failure is reported like any other file save error, with the error from the
        // export.
        prompts().message(main_, fileErrorMessage(FileOperation::Save, chosen.fileName, r.error), applicationTitle());
        return;
    }
}

} // namespace vellix
