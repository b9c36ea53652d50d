// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The open and save dialogs of the main window as objects that live for the whole run: they
// keep title, filter, folder, last file name and filter entry between uses, as the user left
// them. The filter is written "description|pattern|description|pattern..." and the filter
// entries count from 1. The dialogs themselves run through prompts().

#include "platform/prompts.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace vellix {

class CommonFileDialog : public QObject {
    Q_OBJECT
    // For the translation tables: the title and the filter.
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(QString filter READ filter WRITE setFilter)
public:
    enum class Kind { Open, Save };
    CommonFileDialog(Kind kind, const QString& name, QObject* parent = nullptr);

    QString title() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }
    QString filter() const { return filter_; }
    void setFilter(const QString& filter) { filter_ = filter; }
    QString defaultExt() const { return defaultExt_; }
    void setDefaultExt(const QString& ext) { defaultExt_ = ext; }
    QString initialDir() const { return initialDir_; }
    void setInitialDir(const QString& dir) { initialDir_ = dir; }
    QString fileName() const { return fileName_; }
    void setFileName(const QString& name) { fileName_ = name; }
    int filterIndex() const { return filterIndex_; }
    void setFilterIndex(int index) { filterIndex_ = index; }

    // The filter as Qt name filters, one per entry: "Text (.txt) (*.txt)".
    QStringList nameFilters() const;
    // The file name pattern's extension of an entry ("txt" for "*.txt"), empty for "*.*".
    QString filterExtension(int index) const;

    // Runs the dialog. On OK the chosen name and filter entry are kept; returns false when
    // the user cancelled.
    bool execute(QWidget* parent);

signals:
    // The user picked another file type inside the running dialog (1-based entry).
    void typeChange(int filterIndex);

private:
    Kind kind_;
    QString title_;
    QString filter_;
    QString defaultExt_;
    QString initialDir_;
    QString fileName_;
    int filterIndex_ = 1;
};

} // namespace vellix
