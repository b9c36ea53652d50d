// SPDX-License-Identifier: GPL-3.0-or-later
#include "link_rig.h"

#include "editor/rich_edit.h"
#include "link/com_port_interface.h"
#include "platform/error.h"

#include <QVBoxLayout>

namespace vellix::test {

// The port is updated before the pen is advanced. Bytes the pen delivers during advanceTo are
// therefore stamped in arrived with the new time, not with their exact arrival time.
void SimClock::advance(std::int64_t us)
{
    nowUs += us;
    if (port)
        port->nowUs = nowUs;
    if (pen)
        pen->advanceTo(nowUs);
}

TestHost::TestHost()
    : edit(new RichEdit(&window))
{
    edit->setObjectName(QStringLiteral("RichEdit1"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(edit);
    window.resize(574, 460);
    // Shown, as in the program: a visible text window is where the link batches its writes.
    window.show();
}

void TestHost::automaticSave()
{
    // A planned failure throws before anything is written, counted or recorded.
    if (saveFailure)
        throw Error(*saveFailure);
    // With no path set, the save is only counted and its text recorded.
    if (!savePath.isEmpty())
        edit->saveToFile(savePath);
    ++saves;
    savedTexts.append(edit->text());
}

QString TestHost::mainWord(const QString& key)
{
    // Only this one key is translated; any other key comes back unchanged.
    if (key == QLatin1String("@delTavik"))
        return QStringLiteral("Lesestift-Speicher löschen (EEPROM)");
    return key;
}

void FakeConfigExchange::readStatusRecord(ComPortInterface& port, std::uint8_t& replyByte)
{
    ++reads;
    record.clear();
    // The first waiting byte goes into replyByte and into the record. If nothing is waiting,
    // replyByte keeps its old value and the record stays empty.
    if (port.byteReady()) {
        replyByte = port.readByte();
        record.push_back(replyByte);
    }
    while (port.byteReady())
        record.push_back(port.readByte());
}

LinkRig::LinkRig()
{
    // The rig keeps a raw pointer while T_RS232 takes ownership below. The pen is built first, so
    // its onSend hook is in place before the link can send.
    auto fake = std::make_unique<FakePort>();
    port = fake.get();
    pen = std::make_unique<SimulatedPen>(*port);
    clock.port = port;
    clock.pen = pen.get();
    settings.autoLoad = false;
    settings.autoSave = false;
    settings.comPortIndex = 0; // COM1
    // The lambda returns the rig's settings as they are at each call, so later changes a test
    // makes are seen by the link.
    link_ = std::make_unique<T_RS232>(std::move(fake), host, [this] { return settings; }, &clock);
    link_->setConfigExchange(&konfig);
    // The test drives the ticks; the timer must never fire on its own.
    QObject::disconnect(link_->Timer1, nullptr, link_.get(), nullptr);
    link_->FormCreate();
}

LinkRig::~LinkRig() = default;

bool LinkRig::tick()
{
    // A stopped timer ends a run without advancing time.
    if (!link_->Timer1->isActive())
        return false;
    // The interval is milliseconds turned into microseconds. For example, an interval of 55 at
    // time 0 runs the tick at 55000 µs, after the pen has delivered everything due by then.
    clock.advance(std::int64_t(link_->Timer1->interval()) * 1000);
    // Tag is read before the tick, so the record holds the state that ran, not the one it chose
    // next.
    ticks.push_back({clock.nowUs, link_->Timer1->Tag});
    link_->Timer1Timer();
    return true;
}

void LinkRig::run(std::int64_t limitMs)
{
    const std::int64_t limitUs = clock.nowUs + limitMs * 1000;
    // The limit is checked only before each tick, so the last tick can end past it.
    while (clock.nowUs < limitUs && tick()) {
    }
}

bool LinkRig::runUntil(int state, std::int64_t limitMs)
{
    const std::int64_t limitUs = clock.nowUs + limitMs * 1000;
    while (clock.nowUs < limitUs && link_->Timer1->isActive()) {
        // Checked before ticking, so a state that is already next returns true without running a
        // tick.
        if (link_->Timer1->Tag == state)
            return true;
        tick();
    }
    return false;
}

std::vector<int> LinkRig::states() const
{
    std::vector<int> out;
    for (const TickRecord& t : ticks)
        out.push_back(t.state);
    return out;
}

std::int64_t LinkRig::timeOfState(int state, int occurrence) const
{
    // occurrence counts matches from 0: occurrence 1 returns the time of the second tick in that
    // state.
    for (const TickRecord& t : ticks)
        if (t.state == state && occurrence-- == 0)
            return t.timeUs;
    return -1;
}

QString plainText(RichEdit* edit)
{
    return edit->document()->toPlainText();
}

} // namespace vellix::test
