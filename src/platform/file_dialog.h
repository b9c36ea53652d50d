// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Qt's open and save dialog, run the same way on every desktop: the non-native dialog, whose
// file type list tells the program at once when the user picks another type, and whose
// default suffix follows that type.

#include "prompts.h"

class QWidget;

namespace vellix {

enum class FileDialogMode { Open, Save };

// Runs the dialog modally. The default suffix is the one of the type showing (none for a
// type that matches every file), so a name typed without a dot finds or names a file of that
// type, or under "every file" the file exactly as typed.
FileDialogResult runFileDialog(QWidget* parent, const FileDialogRequest& request, FileDialogMode mode);

} // namespace vellix
