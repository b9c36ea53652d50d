// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/archive_keeper.h"

#include "language/messages.h"

#include <QDateTime>
#include <QDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace vellix::archive {

QString archiveErrorText(const ArchiveError& error)
{
    switch (error.kind()) {
    case ArchiveError::Full: return messageText(QStringLiteral("@archiveFull"));
    case ArchiveError::ReadOnly: return messageText(QStringLiteral("@archiveReadOnly"));
    case ArchiveError::Damaged: return messageText(QStringLiteral("@archiveDamaged"));
    case ArchiveError::Busy: return messageText(QStringLiteral("@archiveBusy"));
    case ArchiveError::Newer: return messageText(QStringLiteral("@archiveNewer"));
    case ArchiveError::Io: return messageText(QStringLiteral("@archiveIo"));
    case ArchiveError::Other: break;
    }
    return messageText(QStringLiteral("@archiveOther")).arg(error.detail());
}

ArchiveKeeper::ArchiveKeeper(QString path) : archive_(std::move(path)) {}

ArchiveKeeper::~ArchiveKeeper() = default;

QString ArchiveKeeper::open()
{
    const FetchArchive::OpenReport report = archive_.open();
    const QString file = QDir::toNativeSeparators(archive_.path());
    const QString reason = report.problem ? archiveErrorText(*report.problem) : QString();
    if (report.ok && report.setAside.isEmpty())
        return {};
    if (report.ok)
        return messageText(QStringLiteral("@archiveSetAside"))
            .arg(file, reason, QDir::toNativeSeparators(report.setAside));
    openProblem_ = reason;
    return messageText(QStringLiteral("@archiveUnavailable")).arg(file, reason);
}

bool ArchiveKeeper::storePending(QString& why)
{
    if (!archive_.isOpen()) {
        // It may have become usable since (a second try after the disk was freed).
        open();
        if (!archive_.isOpen()) {
            why = openProblem_;
            return false;
        }
    }
    while (!pending_.empty()) {
        Pending& fetch = pending_.front();
        FetchMeta meta;
        meta.timeMs = fetch.timeMs;
        meta.port = port();
        meta.baud = fetch.baud;
        meta.penVersion = penVersion ? penVersion() : QString();
        try {
            archive_.storeFetch(*fetch.text, 0, fetch.text->characterCount() - 1, meta);
        } catch (const ArchiveError& e) {
            why = archiveErrorText(e);
            return false;
        }
        pending_.erase(pending_.begin());
        // Pruning is housekeeping: the fetch is safe whether it works or not.
        if (keepDays && keepDays() > 0) {
            try {
                archive_.removeOlderThan(keepDays(), meta.timeMs);
            } catch (const ArchiveError&) {
            }
        }
        if (changed)
            changed();
    }
    return true;
}

bool ArchiveKeeper::archiveFetch(const QTextDocument& document, int from, int to, int baud, QString& why)
{
    // A copy with its formatting, so that a fetch the archive cannot take now is kept until
    // it can, whatever happens to the text window meanwhile.
    Pending fetch;
    fetch.text = std::make_unique<QTextDocument>();
    QTextCursor source(const_cast<QTextDocument*>(&document));
    source.setPosition(from);
    source.setPosition(to, QTextCursor::KeepAnchor);
    QTextCursor(fetch.text.get()).insertFragment(source.selection());
    fetch.timeMs = nowMs ? nowMs() : QDateTime::currentMSecsSinceEpoch();
    fetch.baud = baud;
    pending_.push_back(std::move(fetch));
    return storePending(why);
}

bool ArchiveKeeper::readyForErase(QString& why)
{
    return storePending(why);
}

void ArchiveKeeper::penErased()
{
    if (!archive_.isOpen())
        return;
    try {
        archive_.penErased(port());
    } catch (const ArchiveError&) {
        // Then the next fetch is compared with what the pen sent before; it holds other text,
        // so nothing is left out.
    }
}

} // namespace vellix::archive
