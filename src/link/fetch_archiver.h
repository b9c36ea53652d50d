// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the pen link asks of the fetch archive: a fetch's text is on the disk before the pen
// may be erased. The program's archive implements it; without one the link erases as asked.

#include <QString>

class QTextDocument;

namespace vellix {

class FetchArchiver {
public:
    virtual ~FetchArchiver() = default;

    // Stores the part [from, to) of the document that a fetch brought, at `baud`. True once
    // it is on the disk (or held nothing new); false when it could not be stored, with the
    // reason in the interface language in `why`.
    virtual bool archiveFetch(const QTextDocument& document, int from, int to, int baud, QString& why) = 0;
    // Whether the pen may be erased now: every fetch it sent is in the archive. A fetch that
    // could not be stored before is tried again here.
    virtual bool readyForErase(QString& why) = 0;
    // The pen has acknowledged an erase.
    virtual void penErased() = 0;
};

} // namespace vellix
