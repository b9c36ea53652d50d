// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one way this program writes a file: whole or not at all.
//
// The bytes go into a new file in the target's folder; every write is checked, the data is
// synced to the disk (fdatasync) and the file closed (close is checked too: some file systems
// report a full disk only there), and only then is it renamed over the target and the folder
// synced. Any failure on the way removes the new file and leaves the old one untouched,
// byte for byte. A buffered writer is no use here: QFile/QSaveFile keep small writes in a
// buffer whose flush error at commit is lost, and the old file is replaced by a short one.
//
// A kill in the middle leaves nothing behind either where the file system offers unnamed
// files (O_TMPFILE): the new file gets a name only once it is complete.

#include <QByteArrayView>
#include <QString>

namespace vellix {

// Writes bytes to path. Returns 0 when the file is on the disk, else the errno of the step
// that failed (ENOSPC, EDQUOT, EROFS, EACCES, EIO, ...), in which case the file at path is
// as it was before; the one exception is a failure to sync the folder after the rename,
// when the new file is in place but its name might not survive a crash. A symbolic link at path is followed: its target is replaced, the link
// stays. A new file gets the usual permissions (0666 less the umask), an existing one keeps
// its own.
int writeFileAtomically(const QString& path, QByteArrayView bytes);

} // namespace vellix
