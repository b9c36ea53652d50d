// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The help system as the windows see it: the current help file (one per interface
// language, named Vellx_d.hlp ... Vellx_i.hlp) and its contents, keyword search, named
// topics and context numbers. The help window installs itself as the viewer; tests record.

#include <QString>

namespace vellix {

class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    virtual void showContents(const QString& helpFile) = 0;
    virtual void showKeywordSearch(const QString& helpFile, const QString& keyword) = 0;
    virtual void showTopic(const QString& helpFile, const QString& topic) = 0;
    virtual void showContext(const QString& helpFile, int context) = 0;
};

// The viewer in force; without one, requests are ignored.
HelpViewer* helpViewer();
void setHelpViewer(HelpViewer* viewer);

QString helpFile();                      // "Vellx_d.hlp" at start
void setHelpFile(const QString& name);

// Shortcuts on the current help file.
void helpContents();
void helpKeywordSearch(const QString& keyword = {});
void helpTopic(const QString& topic);
void helpContext(int context);

} // namespace vellix
