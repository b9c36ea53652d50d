// SPDX-License-Identifier: GPL-3.0-or-later
// The victim of the kill tests: a process that saves over an existing file the way the
// program does, so that the test can kill it in the middle of the write.
//
//   vellix_save_writer document <file> <megabytes>   save a formatted document of about that
//                                                   many megabytes of RTF with RichEdit
//   vellix_save_writer settings <file>               change one key of the settings file
//                                                   (the whole file is written again)
//
// Exits 0 after a finished save, 1 when the save failed, 2 on a wrong command line.
#include "editor/rich_edit.h"
#include "editor/rtf_writer.h"
#include "platform/error.h"
#include "settings/private_profile.h"

#include <QApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <cstdio>

namespace {

// Text as the pen delivers it: short runs whose colour stands for the scan quality and whose
// size for the print size, the scans separated by line breaks. A few thousand runs are made
// one by one; the document is then doubled until its RTF has at least the wanted size (so it
// ends up with up to twice that), which is much quicker than making every run.
void fillDocument(vellix::RichEdit& edit, qint64 megabytes)
{
    static const QColor colors[] = {Qt::black, QColor(0, 0, 160), QColor(160, 96, 0), Qt::red};
    static const qreal sizes[] = {10, 12, 14, 18};
    const QString words = QString::fromUtf8("Über die Brücke gehen täglich viele Menschen zur Arbeit ");
    // Filled apart from the window, which would otherwise lay the text out as it grows.
    auto* doc = new QTextDocument(&edit);
    doc->setUndoRedoEnabled(false);
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("Arial")});
    for (int i = 0; i < 4000; ++i) {
        format.setForeground(colors[i % 4]);
        format.setFontPointSize(sizes[(i / 3) % 4]);
        format.setFontWeight(i % 7 == 0 ? QFont::Bold : QFont::Normal);
        cursor.insertText(words.mid(i % 50, 4), format);
        if (i % 20 == 19)
            cursor.insertBlock();
    }
    cursor.endEditBlock();

    const qint64 target = megabytes * 1024 * 1024;
    for (qint64 bytes = vellix::RtfWriter().write(*doc).size(); bytes < target; bytes *= 2) {
        const QTextDocumentFragment whole(doc);
        cursor.movePosition(QTextCursor::End);
        cursor.insertBlock();
        cursor.insertFragment(whole);
    }
    edit.setDocument(doc);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    try {
        if (args.size() == 4 && args[1] == QLatin1String("document")) {
            bool ok = false;
            const qint64 megabytes = args[3].toLongLong(&ok);
            if (!ok || megabytes < 1)
                return 2;
            vellix::RichEdit edit;
            fillDocument(edit, megabytes);
            edit.saveToFile(args[2]);
            return 0;
        }
        if (args.size() == 3 && args[1] == QLatin1String("settings")) {
            vellix::PrivateProfile profile(args[2]);
            profile.writeString(QStringLiteral("TAVIK"), QStringLiteral("AutoLaden"), QStringLiteral("1"));
            return 0;
        }
    } catch (const vellix::Error& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    std::fprintf(stderr, "usage: vellix_save_writer document <file> <megabytes> | settings <file>\n");
    return 2;
}
