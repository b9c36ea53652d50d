// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application title: what the task bar shows for the program and the caption of plain
// message boxes. The link writes the growing character count into it during a fetch; the
// main window listens and shows it.

#include <QObject>
#include <QString>

namespace vellix {

class ApplicationTitle : public QObject {
    Q_OBJECT
public:
    static ApplicationTitle& instance();
    QString title() const { return title_; }
    void setTitle(const QString& title);

signals:
    void titleChanged(const QString& title);

private:
    QString title_ = QStringLiteral("Vellix");
};

} // namespace vellix
