// SPDX-License-Identifier: GPL-3.0-or-later
// The link's side of the connection doctor and of device watching: giving the port up for
// the doctor's checks, and following the device of the chosen port as it comes and goes.
#include "t_rs232.h"

#include "com_port_interface.h"
#include "platform/prompts.h"

#include <QLabel>

namespace vellix {

bool T_RS232::releasePort()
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

void T_RS232::deviceReturned()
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
    host_.setLinkStatusDetail(QString());
    UebertragungAbbrechenClick();
}

void T_RS232::deviceGone()
{
    if (Timer1->isActive() || inTick_ || portFailed_)
        return;
    try {
        com->close();
    } catch (const std::exception&) {
    }
    host_.setLinkStatus(QStringLiteral("COM PORT ?"));
    portFailed_ = true;
}

void T_RS232::reportConnectionError()
{
    const QString doctor = host_.connectionDoctorCaption();
    if (doctor.isEmpty()) {
        prompts().message(messageParent(), tx_verbindungsfehler->text(), applicationTitle());
        return;
    }
    if (prompts().messageWithAction(messageParent(), tx_verbindungsfehler->text(), applicationTitle(), doctor))
        host_.showConnectionDoctor();
}

} // namespace vellix
