// SPDX-License-Identifier: GPL-3.0-or-later
// The connection doctor on the real system: a pseudo-terminal held by another program, and
// the permission cases as a throwaway user (tests run as root, which may make one).

#include "doctor/connection_doctor.h"
#include "link/serial/pty_pair.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vellix::doctor;

namespace {

QList<FindingKind> kindsOf(const QList<Finding>& findings)
{
    QList<FindingKind> kinds;
    for (const Finding& f : findings)
        kinds << f.kind;
    return kinds;
}

TEST(LiveDoctor, NamesTheProgramThatHoldsThePseudoTerminal)
{
    if (QStandardPaths::findExecutable(QStringLiteral("flock")).isEmpty())
        GTEST_SKIP() << "no flock command";
    vellix::PtyPair pty;
    pty.holdSlave();
    // flock opens the device, takes its lock and becomes its command (no child that would
    // keep the lock after it ends).
    QProcess holder;
    holder.start(QStringLiteral("flock"), {QStringLiteral("--no-fork"), pty.slavePath(), QStringLiteral("sleep"),
                                           QStringLiteral("60")});
    ASSERT_TRUE(holder.waitForStarted());
    OpenResult open;
    for (int i = 0; i < 500; ++i) {
        open = tryOpenDevice(pty.slavePath());
        if (open.outcome == OpenOutcome::Locked)
            break;
        QThread::msleep(10);
    }
    ASSERT_EQ(open.outcome, OpenOutcome::Locked);

    const QList<Finding> findings = diagnose(SystemRoots {}, {pty.slavePath(), open, std::nullopt});
    ASSERT_FALSE(findings.isEmpty());
    bool namedHolder = false;
    for (const Finding& f : findings) {
        EXPECT_EQ(f.kind, FindingKind::Busy);
        if (f.facts.value(1) == QString::number(holder.processId()) && f.facts.value(2) == QLatin1String("sleep"))
            namedHolder = true;
    }
    EXPECT_TRUE(namedHolder);
    holder.kill();
    holder.waitForFinished();

    // Free again: the doctor finds nothing in the way.
    EXPECT_EQ(tryOpenDevice(pty.slavePath()).outcome, OpenOutcome::Opened);
    EXPECT_EQ(kindsOf(diagnose(SystemRoots {}, {pty.slavePath(), tryOpenDevice(pty.slavePath()), std::nullopt})),
              QList<FindingKind> {FindingKind::Ready});
}

TEST(LiveDoctor, MissingDeviceIsNamed)
{
    const QString device = QStringLiteral("/dev/serial/by-id/usb-Vellix_no_such_adapter-if00-port0");
    const QList<Finding> findings = diagnose(SystemRoots {}, {device, tryOpenDevice(device), std::nullopt});
    ASSERT_FALSE(findings.isEmpty());
    EXPECT_EQ(findings[0].kind, FindingKind::DeviceMissing);
    EXPECT_EQ(findings[0].facts, QStringList {device});
}

// A user made for the test, with a group of its own for the device; both go at the end.
class ThrowawayUser : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to make a user";
        for (const char* tool : {"useradd", "userdel", "groupadd", "groupdel", "gpasswd", "setpriv"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty() &&
                QStandardPaths::findExecutable(QString::fromLatin1(tool), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")}).isEmpty())
                GTEST_SKIP() << "no " << tool;
        const QString tag = QString::number(::getpid());
        user_ = QStringLiteral("vxdoc") + tag;
        group_ = QStringLiteral("vxpen") + tag;
        ASSERT_EQ(run(QStringLiteral("groupadd"), {group_}), 0);
        madeGroup_ = true;
        ASSERT_EQ(run(QStringLiteral("useradd"), {QStringLiteral("--no-create-home"), QStringLiteral("--no-user-group"),
                                                  QStringLiteral("--gid"), QStringLiteral("users"), user_}), 0);
        madeUser_ = true;
        pty_ = std::make_unique<vellix::PtyPair>();
        pty_->holdSlave();
        const group* g = ::getgrnam(group_.toLocal8Bit().constData());
        ASSERT_NE(g, nullptr);
        const QByteArray device = QFile::encodeName(pty_->slavePath());
        ASSERT_EQ(::chown(device.constData(), 0, g->gr_gid), 0);
        ASSERT_EQ(::chmod(device.constData(), 0660), 0);
    }
    void TearDown() override
    {
        pty_.reset();
        if (madeUser_)
            run(QStringLiteral("userdel"), {user_});
        if (madeGroup_)
            run(QStringLiteral("groupdel"), {group_});
    }

    static int run(const QString& tool, const QStringList& args)
    {
        QProcess p;
        QString path = QStandardPaths::findExecutable(tool);
        if (path.isEmpty())
            path = QStandardPaths::findExecutable(tool, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        p.start(path, args);
        if (!p.waitForFinished(60000))
            return -1;
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    // The finding keys that the diagnosing program prints when run as the user: with the
    // groups of a new login, or with no groups but the primary one (a login from before a
    // group was added).
    QStringList diagnoseAsUser(bool newLogin)
    {
        QProcess p;
        p.start(QStandardPaths::findExecutable(QStringLiteral("setpriv")),
                {QStringLiteral("--reuid=") + user_, QStringLiteral("--regid=users"),
                 newLogin ? QStringLiteral("--init-groups") : QStringLiteral("--clear-groups"),
                 QStringLiteral(VELLIX_DIAGNOSE_AS_USER), pty_->slavePath()});
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        QStringList keys;
        for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
            if (!line.isEmpty())
                keys << QString::fromUtf8(line.split(' ').value(1));
        return keys;
    }

    QString user_, group_;
    bool madeUser_ = false, madeGroup_ = false;
    std::unique_ptr<vellix::PtyPair> pty_;
};

TEST_F(ThrowawayUser, PermissionCasesAsTheUserMeetsThem)
{
    // Not in the device's group at all.
    EXPECT_EQ(diagnoseAsUser(true), QStringList {QStringLiteral("@noPermission")});
    // Added to it, but still in the login from before.
    ASSERT_EQ(run(QStringLiteral("gpasswd"), {QStringLiteral("-a"), user_, group_}), 0);
    EXPECT_EQ(diagnoseAsUser(false), QStringList {QStringLiteral("@loginLacksGroup")});
    // Logged in again: the device opens.
    EXPECT_EQ(diagnoseAsUser(true), QStringList {QStringLiteral("@ready")});
}

} // namespace
