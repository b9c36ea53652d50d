// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared pieces of the link benchmarks: a main window stand-in with a real, visible text
// window; scan generation and process figures are in scan_bodies.h.

#include "editor/rich_edit.h"
#include "editor/status_line.h"
#include "link/link_host.h"
#include "scan_bodies.h"

#include <QVBoxLayout>
#include <QWidget>

namespace vellix::bench {

class BenchHost : public LinkHost {
public:
    BenchHost()
        : edit(new RichEdit(&window)), status(new StatusLine(&window))
    {
        // The main window's text window above its status line, at its designed size.
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(edit, 1);
        layout->addWidget(status);
        window.resize(574, 460);
        window.show();
    }
    RichEdit* textWindow() override { return edit; }
    void setLinkStatus(const QString& text) override { status->setPanelText(0, text); }
    void setLinkStatusDetail(const QString& detail) override { this->detail = detail; }
    void setAnimationVisible(LinkAnimation, bool) override {}
    void setPenCommandsEnabled(bool) override {}
    // As the main window does it: out of the layout and hidden.
    void setTextWindowCollapsed(bool collapsed) override
    {
        edit->setMaximumHeight(collapsed ? 0 : QWIDGETSIZE_MAX);
        edit->setVisible(!collapsed);
    }
    void automaticSave() override {}
    QString mainWord(const QString& key) override { return key; }

    QWidget window;
    RichEdit* edit;
    StatusLine* status;
    QString detail;
};

} // namespace vellix::bench
