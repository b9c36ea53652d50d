// SPDX-License-Identifier: GPL-3.0-or-later
// The file and format that a name typed in the save dialog stands for, with each file type.
#include "editor/save_target.h"

#include <gtest/gtest.h>

namespace vellix {
namespace {

struct Case {
    const char* typed;
    int type;            // 1 = Rich Text Format (.rtf), 2 = Text (.txt)
    const char* file;
    TextFormat format;
};

TEST(SaveTarget, TheTypedExtensionDecidesABareNameTakesTheTypeShowing)
{
    constexpr auto Rich = TextFormat::Rich;
    constexpr auto Plain = TextFormat::Plain;
    const Case cases[] = {
        {"/d/letter.rtf", 2, "/d/letter.rtf", Rich},
        {"/d/letter.rtf", 1, "/d/letter.rtf", Rich},
        {"/d/LETTER.RTF", 2, "/d/LETTER.RTF", Rich},
        {"/d/notes.txt", 1, "/d/notes.txt", Plain},
        {"/d/Notes.TXT", 1, "/d/Notes.TXT", Plain},
        {"/d/brief", 1, "/d/brief.rtf", Rich},
        {"/d/brief", 2, "/d/brief.txt", Plain},
        {"/d/brief.", 2, "/d/brief.txt", Plain},
        {"/d/v1.2/brief", 1, "/d/v1.2/brief.rtf", Rich},  // a dot in a folder is no extension
        {"/d/brief.rtf.bak", 1, "/d/brief.rtf.bak", Plain},
        {"/d/brief.doc", 1, "/d/brief.doc", Plain},
        {"/d/.rtf", 2, "/d/.rtf", Rich},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " with type " + std::to_string(c.type));
        const SaveTarget target = saveTargetFor(QString::fromUtf8(c.typed),
                                                c.type == 1 ? Rich : Plain,
                                                c.type == 1 ? QStringLiteral("rtf") : QStringLiteral("txt"));
        EXPECT_EQ(target.fileName.toStdString(), c.file);
        EXPECT_EQ(target.format, c.format);
    }
}

} // namespace
} // namespace vellix
