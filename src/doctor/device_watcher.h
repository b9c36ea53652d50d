// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Notices serial adapters being plugged in and pulled out, by watching the dev folder and
// its serial/by-id folder (inotify through QFileSystemWatcher), and follows one device (the
// one the settings name) as it comes and goes. Changes come in bursts (the node, then its
// links, then its group and mode), so they are taken together once the folder is quiet.

#include <QFileSystemWatcher>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace vellix::doctor {

class DeviceWatcher : public QObject {
    Q_OBJECT
public:
    // How long the folders must be quiet before a change counts.
    static constexpr int kSettleMs = 300;

    // device gives the path of the followed device each time it is needed, so a change in
    // the settings is followed without telling the watcher.
    explicit DeviceWatcher(const QString& devRoot, std::function<QString()> device,
                           QObject* parent = nullptr);

    // The serial device nodes and by-id links present now.
    QStringList present() const;
    bool devicePresent() const { return devicePresent_; }

    // Looks at once instead of after the settle time.
    void rescan();

signals:
    // Serial devices (nodes under the dev folder) that came and went.
    void serialDevicesChanged(const QStringList& appeared, const QStringList& vanished);
    void deviceAppeared();
    void deviceGone();

private:
    QSet<QString> scan() const;
    void watchFolders();

    QString devRoot_;
    std::function<QString()> device_;
    QFileSystemWatcher watcher_;
    QTimer settle_;
    QSet<QString> present_;
    QString followed_;
    bool devicePresent_ = false;
};

} // namespace vellix::doctor
