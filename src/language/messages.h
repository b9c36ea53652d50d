// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Messages that belong to no one window (the built-in table "Messages"): failures of files
// and of printing, which several windows report. They come in the current interface
// language, and in German, the windows' design language, while no valid language has been
// chosen.

#include "platform/file_error.h"

#include <QString>

namespace vellix {

// The text of a message key ("@fileSave", "@errNoSpace", ...) in the current interface
// language; the key itself when the table lacks it.
QString messageText(const QString& key);

// Why a file operation failed, for a system error number, in the interface language. The
// usual failures have texts of their own; any other gets the system's text.
QString fileErrorReason(int code);

// The whole message of a failed file operation: what failed, on which file, and why.
QString fileErrorMessage(FileOperation operation, const QString& path, int code);

// A FileError carrying that message, ready to throw.
FileError fileError(FileOperation operation, const QString& path, int code);

} // namespace vellix
