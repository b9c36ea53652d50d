// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing_clipboard.h"

#include "rich_edit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTextDocumentFragment>

namespace vellix {

QMimeData* selectionMimeData(const RichEdit& edit)
{
    auto* mime = new QMimeData;
    const QTextDocumentFragment fragment(edit.textCursor());
    mime->setText(fragment.toPlainText());
    mime->setHtml(fragment.toHtml());
    const QByteArray rtf = edit.toRtf(true);
    mime->setData(QStringLiteral("text/rtf"), rtf);
    mime->setData(QStringLiteral("application/rtf"), rtf);
    return mime;
}

void copySelectionToClipboard(const RichEdit& edit)
{
    if (!edit.textCursor().hasSelection())
        return;
    QGuiApplication::clipboard()->setMimeData(selectionMimeData(edit));
}

} // namespace vellix

namespace vellix {

QMimeData* RichEdit::createMimeDataFromSelection() const
{
    return selectionMimeData(*this);
}

} // namespace vellix
