// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_dialog.h"

#include <QFileDialog>

namespace vellix {

namespace {

QString suffixOf(const FileDialogRequest& request, int filterIndex)
{
    // The filter index is 1-based, so index 2 reads filterSuffixes[1]; value() gives an empty
    // suffix for an index past the list's end.
    return request.filterSuffixes.value(filterIndex - 1);
}

} // namespace

FileDialogResult runFileDialog(QWidget* parent, const FileDialogRequest& request, FileDialogMode mode)
{
    QFileDialog dialog(parent, request.title, request.directory);
    // The same dialog everywhere: a desktop's own dialog may not report type changes.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const bool open = mode == FileDialogMode::Open;
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilters(request.filters);
    // An index outside 1..filters.size() falls back to the first type; with no filters it stays 1
    // and nothing is selected.
    int shown = request.filterIndex >= 1 && request.filterIndex <= request.filters.size()
                    ? request.filterIndex : 1;
    if (!request.filters.isEmpty())
        dialog.selectNameFilter(request.filters.at(shown - 1));
    dialog.setDefaultSuffix(suffixOf(request, shown));
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    // The program asks its own overwrite question where it needs one.
    if (!request.confirmOverwrite)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);

    // The lambda captures locals by reference and is called only while exec() runs, because the
    // connection's context is the dialog itself. A filter text not found gives index 0 and is
    // ignored.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
        const int index = static_cast<int>(request.filters.indexOf(filter)) + 1;
        if (index < 1)
            return;
        // shown is kept current so the result reports the last chosen type, even when the dialog
        // is cancelled.
        shown = index;
        dialog.setDefaultSuffix(suffixOf(request, index));
        if (request.typeChanged)
            request.typeChanged(index);
    });

    FileDialogResult result;
    // Acceptance counts only when a file was actually selected.
    const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    // The type is reported whether or not the dialog was accepted.
    result.filterIndex = shown;
    if (accepted) {
        result.accepted = true;
        result.fileName = dialog.selectedFiles().constFirst();
    }
    return result;
}

} // namespace vellix
