// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The data folder: where the automatic save "LastTXT.rtf" goes and where the open and save
// dialogs start. Empty means the current folder; otherwise it always ends with "/".

#include <QString>
#include <functional>

class QWidget;

namespace vellix {

// The folder as the program keeps it: "\" typed by a Windows user becomes "/", a leading
// "~" stands for the home folder, and a non-empty folder gets a final "/".
QString normaliseDataFolder(const QString& typed);

// The automatic save file of a (normalised) data folder.
QString automaticSavePath(const QString& dataFolder);

// Whether "LastTXT.rtf" could be written into the folder, found out without touching that
// file (a probe file is created and removed again). Empty when it could, else the reason.
QString probeAutomaticSave(const QString& dataFolder);

// What the folder check needs from the rest of the program.
struct DataFolderCheckIo {
    // True when the text window holds text. Only then is its content written over
    // LastTXT.rtf; an empty window (at program start) must not replace the last run's file.
    std::function<bool()> textWindowHasText;
    // Writes the text window's content to the path as the automatic save does; raises
    // vellix::Error when the write fails.
    std::function<void(const QString& path)> writeAutomaticSave;
    // The text of the question "@newDir" in the interface language.
    QString newFolderQuestion;
};

struct DataFolderCheckResult {
    enum Outcome { Writable, Created, Cancelled } outcome = Writable;
    QString error; // the write failure, for Cancelled
};

// Writes (or probes) the automatic save in the folder; when that fails: beep and ask
// whether to create the folder. OK creates it, Cancel returns the failure.
DataFolderCheckResult checkDataFolder(QWidget* parent, const QString& dataFolder, const DataFolderCheckIo& io);

} // namespace vellix
