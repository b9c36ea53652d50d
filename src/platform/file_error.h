// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A failure to read or write a file: what was being done, to which file, and the system's
// error number, so that the message can be put in the interface language (see
// language/messages.h) and callers can tell a full disk from a missing permission.

#include "error.h"

namespace vellix {

enum class FileOperation {
    Open,     // the file could not be opened for reading
    Load,     // it opened, but reading it failed
    Save,     // a document (or the automatic save) could not be written
    Settings, // the settings file could not be written
};

class FileError : public Error {
public:
    FileError(FileOperation operation, const QString& path, int code, const QString& message)
        : Error(message), operation_(operation), path_(path), code_(code) {}

    FileOperation operation() const { return operation_; }
    const QString& path() const { return path_; }
    // The errno of the step that failed (0 when the failure had none, such as unreadable RTF).
    int code() const { return code_; }

private:
    FileOperation operation_;
    QString path_;
    int code_;
};

} // namespace vellix
