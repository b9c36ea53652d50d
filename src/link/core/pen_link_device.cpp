// SPDX-License-Identifier: GPL-3.0-or-later
// The link's side of the connection doctor and of device watching: giving the port up for
// the doctor's checks, and following the device of the chosen port as it comes and goes.
#include "pen_link.h"

#include "link/com_port_interface.h"

namespace vellix {

bool PenLink::releasePort()
{
    if (Timer1->isActive() || inTick_)
        return false;
    try {
        com->close();
    } catch (const std::exception&) {
        // A device that went away closes all the same.
    }
    return true;
}

void PenLink::deviceReturned()
{
    if (!portFailed_ || Timer1->isActive() || inTick_)
        return;
    // A fetch asked for while the device was away (the automatic one at start, or the
    // user's) is what the user still waits for; an erase or a configuration command is not
    // started behind the user's back.
    if (Tag == StartFetch && !f_.keepMode) {
        startConnection(StartFetch);
        return;
    }
    portFailed_ = false;
    frontend_->setLinkStatusDetail(QString());
    UebertragungAbbrechenClick();
}

void PenLink::deviceGone()
{
    if (Timer1->isActive() || inTick_ || portFailed_)
        return;
    try {
        com->close();
    } catch (const std::exception&) {
    }
    frontend_->setLinkStatus(QStringLiteral("COM PORT ?"));
    portFailed_ = true;
}

} // namespace vellix
