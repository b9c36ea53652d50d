// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes behind an RTF header: the reader must end with an error or a document, without a
// crash, a hang or a memory error. Inputs without the header are given one, so the fuzzer
// spends its time inside the reader rather than on the header check.
#include "editor/rtf_reader.h"
#include "fuzz_application.h"

#include <QByteArray>
#include <QTextCursor>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    startFuzzApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (!vellix::RtfReader::isRtf(input))
        input.prepend("{\\rtf1 ");
    QTextDocument doc;
    doc.setUndoRedoEnabled(false);
    QTextCursor cursor(&doc);
    vellix::RtfReader reader;
    if (!reader.read(input, cursor) && reader.errorString().isEmpty())
        __builtin_trap(); // a failure must say why
    // Lay the result out as the window would.
    doc.setTextWidth(400);
    (void)doc.size();
    return 0;
}
