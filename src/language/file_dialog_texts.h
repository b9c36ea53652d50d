#pragma once
// The texts of an open or save dialog as a window keeps them: a title and a filter in the
// "description|pattern|description|pattern" form (patterns separated by ";"). The window
// owns one object per dialog, named like the dialog ("OpenDialog", "SaveDialog"), so that
// its translation table finds it, and builds the dialog request from it when it runs.

#include <QObject>
#include <QString>
#include <QStringList>

namespace vellix {

class FileDialogTexts : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(QString filter READ filter WRITE setFilter)
public:
    FileDialogTexts(const QString& name, const QString& title, const QString& filter,
                    QObject* parent = nullptr);

    QString title() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }
    QString filter() const { return filter_; }
    void setFilter(const QString& filter) { filter_ = filter; }

    // The filter as Qt name filters, one per entry: "Text (.txt) (*.txt)".
    QStringList nameFilters() const { return toNameFilters(filter_); }
    static QStringList toNameFilters(const QString& filter);

private:
    QString title_;
    QString filter_;
};

} // namespace vellix
