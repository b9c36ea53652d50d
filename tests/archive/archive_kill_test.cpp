// SPDX-License-Identifier: GPL-3.0-or-later
// Nothing the pen held is lost, whenever the program dies: the fetch cycle (fetch, archive,
// automatic save, erase) is killed with SIGKILL at random moments against the pen emulator,
// and after each kill every scan the pen no longer holds must be in the archive, whole, in
// order and once, and the archive must open as it is. A bounded run; vellix-archive-kill
// runs the long one.
#include "kill_rig.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace vellix::archive;

TEST(ArchiveKill, EveryErasedScanIsArchivedOnceInOrderWhateverMomentTheProgramDies)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    KillRig rig(QCoreApplication::applicationDirPath(), work.path(), 20261213);
    const int cycleMs = rig.measureCycle();
    ASSERT_GT(cycleMs, 0) << rig.figures().problems.join(u'\n').toStdString();
    while (rig.figures().kills < 12 && rig.figures().cycles < 40)
        rig.cycle(cycleMs);
    const KillFigures& f = rig.figures();
    EXPECT_EQ(f.violations, 0) << f.problems.join(u'\n').toStdString();
    EXPECT_GE(f.kills, 12);
    EXPECT_GT(f.scansErased, 0) << "the pen was never erased: the test proves nothing";
}
