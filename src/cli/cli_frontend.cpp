// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli_frontend.h"

#include "cli_texts.h"
#include "language/messages.h"
#include "link/fetch_archiver.h"

#include <cstdio>

namespace vellix::cli {

CliFrontend::CliFrontend(bool progress) : progress_(progress) {}

void CliFrontend::setLinkStatus(const QString& text)
{
    lastStatus_ = text;
    // The session counts FIND words to give up on a pen that never answers; REPEAT words feed the
    // progress line.
    if (text == QLatin1String("FIND"))
        ++findAttempts_;
    else if (text == QLatin1String("> REPEAT"))
        ++repeats_;
    // A status word that parses as a whole number is the count of characters fetched so far and
    // becomes a progress line; words such as "FIND" do not parse.
    bool number = false;
    const int characters = text.toInt(&number);
    if (number)
        showProgress(characters);
    if (statusShown)
        statusShown(text);
}

void CliFrontend::setLinkStatusDetail(const QString& detail)
{
    // An empty detail keeps the last one, so finish() can still name why the port failed.
    if (!detail.isEmpty())
        portDetail_ = detail;
}

void CliFrontend::showProgress(int characters)
{
    if (!progress_)
        return;
    const QString line = cliText("@cliProgress").arg(characters).arg(repeats_);
    // \r returns to the start of the line and ESC[K clears what a longer earlier line left behind,
    // so one terminal line keeps updating.
    std::fprintf(stderr, "\r%s\033[K", qPrintable(line));
    std::fflush(stderr);
    progressShown_ = true;
}

void CliFrontend::endProgress()
{
    if (!progressShown_)
        return;
    // The link shows the count before each block; the last block is in by now.
    showProgress(text_.textLength());
    std::fputs("\n", stderr);
    progressShown_ = false;
}

void CliFrontend::reportConnectionError()
{
    connectionFailed_ = true;
}

QString CliFrontend::noDataText()
{
    return cliText("@cliNoData");
}

bool CliFrontend::archiveFetch(int charsAdded, int baud)
{
    // Without an archiver (archiving off, or a command other than fetch or erase), or with no new
    // characters, this counts as stored.
    if (!archiver_ || charsAdded <= 0)
        return true;
    text_.commit();
    QString why;
    const int to = text_.document().characterCount() - 1;
    if (archiver_->archiveFetch(text_.document(), 0, to, baud, why))
        return true;
    // The failure is kept for the exit code, and a message with the archiver's reason is queued;
    // false tells the link that the fetch was not stored.
    archiveFailed_ = true;
    messages_.append(messageText(QStringLiteral("@archiveNotStored")).arg(why));
    return false;
}

void CliFrontend::penErased()
{
    erased_ = true;
    if (archiver_)
        archiver_->penErased();
}

} // namespace vellix::cli
