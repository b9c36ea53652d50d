// SPDX-License-Identifier: GPL-3.0-or-later
#include "help.h"

namespace vellix {

namespace {
// The viewer is not owned here; setting it to nullptr makes every request a no-op.
HelpViewer* viewer = nullptr;
QString file = QStringLiteral("Vellx_d.hlp");
} // namespace

HelpViewer* helpViewer() { return viewer; }
void setHelpViewer(HelpViewer* v) { viewer = v; }
QString helpFile() { return file; }
void setHelpFile(const QString& name) { file = name; }

// Each shortcut reads the file name at call time, so after setHelpFile the next request uses the
// new file.
void helpContents()
{
    if (viewer)
        viewer->showContents(file);
}

void helpKeywordSearch(const QString& keyword)
{
    if (viewer)
        viewer->showKeywordSearch(file, keyword);
}

void helpTopic(const QString& topic)
{
    if (viewer)
        viewer->showTopic(file, topic);
}

void helpContext(int context)
{
    if (viewer)
        viewer->showContext(file, context);
}

} // namespace vellix
