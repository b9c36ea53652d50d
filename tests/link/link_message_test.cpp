// SPDX-License-Identifier: GPL-3.0-or-later
// What the link tells the user when the port or the pen fails comes in the interface
// language: the cause behind "COM PORT ?" (the status text's tool tip) is provoked on real
// devices (a missing one, one held by another program, one that is unplugged while open)
// and, for a device without permission, through a port that answers open() with EACCES as
// the system does for a user outside the device's group (the tests run as root).
#include "language/messages.h"
#include "language/t_base_multi_lang.h"
#include "language/translation_table.h"
#include "link/kept_words.h"
#include "link/serial/com_port_failure.h"
#include "link/serial/com_port_settings.h"
#include "link/serial/pty_pair.h"
#include "link/serial/t_apd_com_port.h"
#include "link/t_rs232.h"
#include "support/link_rig.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <grp.h>
#include <map>
#include <sys/file.h>
#include <unistd.h>

using namespace vellix;
using namespace vellix::test;

namespace {

// Language indices, used as keys of the expected maps and passed to SetGlobalLanguage; in the
// table test the text for a language sits at column i + 1 + index, after the key.
constexpr int kGerman = 0;
constexpr int kEnglish = 1;
constexpr int kFrench = 2;
constexpr int kSpanish = 3;
constexpr int kItalian = 4;

// Status text the host shows once the link has given up on the port; runUntilFailed stops on it
// and the port test asserts it.
const QString kStatusFailed = QStringLiteral("COM PORT ?");

// Sets the global language for one scope and puts it back to 0 (German) on destruction, so each
// case starts from the same language.
class Language {
public:
    explicit Language(int language) { TBaseMultiLang::SetGlobalLanguage(static_cast<quint8>(language)); }
    ~Language() { TBaseMultiLang::SetGlobalLanguage(0); }
};

// A port whose device refuses this user, as open() does for someone outside its group.
class DeniedPort : public TApdComPort {
public:
    using TApdComPort::TApdComPort;
    // Running as root, the chown in ownBy alone would not stop the open, so the refusal is raised
    // here; the two denied cases differ only in the device's group and expect different texts.
    void open() override { throw comErrorFromErrno(EACCES, PortActivity::Opening, devicePath()); }
};

// The far end of the line and whatever else holds the device.
struct Line {
    // The slave side is the device the link opens; closing the master side makes it look
    // unplugged.
    PtyPair pair;
    // -1 means nothing is held, and the destructor closes the descriptor only when holdLocked
    // opened it.
    int heldFd = -1;
    ~Line()
    {
        if (heldFd >= 0)
            ::close(heldFd);
    }
    QString device() const { return pair.slavePath(); }
    // Another program has the device open and locked.
    void holdLocked()
    {
        // O_NONBLOCK keeps the open from waiting on the line, and O_NOCTTY keeps the pty from
        // becoming the controlling terminal.
        heldFd = ::open(device().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(heldFd, 0);
        // An exclusive, non-blocking lock; the link's later open finds it taken, which the "held
        // by another program" case expects.
        ASSERT_EQ(::flock(heldFd, LOCK_EX | LOCK_NB), 0);
    }
    void ownBy(const char* groupName)
    {
        // Fails the case, naming the group, when the system has no such group.
        const group* g = ::getgrnam(groupName);
        ASSERT_NE(g, nullptr) << groupName;
        // Owner becomes uid 0 in both uses; only the group changes.
        ASSERT_EQ(::chown(device().toLocal8Bit().constData(), 0, g->gr_gid), 0);
    }
};

const QString kMissingDevice = QStringLiteral("/dev/vellix-test-no-such-device");

// NoPortChosen sets comPortIndex to -1, and Unplug closes the far end after the port has opened.
enum class Trouble { None, NoPortChosen, Unplug };

struct PortCase {
    const char* name;
    std::function<QString(Line&)> prepare; // returns the device COM1 names
    // True puts a DeniedPort in place of the plain port.
    bool denied = false;
    Trouble trouble = Trouble::None;
    std::map<int, QString> expected;       // by language; %1 is the device
    bool startsWith = false;               // the rest is the system's reason
};

class LinkOnDevice {
public:
    // Builds one link on the case's device, with autoLoad and autoSave off and the port index
    // chosen by the case.
    LinkOnDevice(const PortCase& c, Line& line)
    {
        settings.autoLoad = false;
        settings.autoSave = false;
        settings.comPortIndex = c.trouble == Trouble::NoPortChosen ? -1 : 0;
        // prepare runs before the port exists, so locking or regrouping the device happens before
        // any open.
        device = c.prepare(line);
        // Copied so the resolver lambda owns the path; the resolver ignores its index and always
        // returns it.
        const QString path = device;
        auto port = c.denied ? std::make_unique<DeniedPort>(ComPortSettings::penLink())
                             : std::make_unique<TApdComPort>(ComPortSettings::penLink());
        port->setDeviceResolver([path](int) { return path; });
        // Kept before the move; the link owns the port, so raw is valid as long as link is.
        raw = port.get();
        // The lambda captures this and hands back the rig's settings each time it is called.
        link = std::make_unique<T_RS232>(std::move(port), host, [this] { return settings; });
        // The test runs the ticks itself.
        QObject::disconnect(link->Timer1, nullptr, link.get(), nullptr);
        link->FormCreate();
    }

    // Ticks until the link has given up on the port (or a generous number of ticks ran).
    void runUntilFailed()
    {
        // Stops after 20 ticks, on the failed status, or when the timer is stopped; the caller's
        // assert catches a link that never failed.
        for (int i = 0; i < 20 && host.status() != kStatusFailed && link->Timer1->isActive(); ++i)
            link->Timer1Timer();
    }

    PcSettings settings;
    TestHost host;
    QString device;
    TApdComPort* raw = nullptr;
    std::unique_ptr<T_RS232> link;
};

// Each case lists only some languages, so every language is checked on some case rather than every
// pair.
std::vector<PortCase> portCases()
{
    return {
        {"no COM port chosen", [](Line& l) { return l.device(); }, false, Trouble::NoPortChosen,
         {{kGerman, QStringLiteral("In den Einstellungen ist kein COM-Port gewählt")},
          {kEnglish, QStringLiteral("No COM port is chosen in the settings")},
          {kFrench, QStringLiteral("Aucun port COM n'est choisi dans les paramètres")},
          {kSpanish, QStringLiteral("No se ha elegido ningún puerto COM en la configuración")},
          {kItalian, QStringLiteral("Nessuna porta COM è stata scelta nelle impostazioni")}}},
        {"missing device", [](Line&) { return kMissingDevice; }, false, Trouble::None,
         {{kGerman, QStringLiteral("Das Gerät %1 existiert nicht oder ist keine serielle Schnittstelle")},
          {kEnglish, QStringLiteral("The device %1 does not exist or is no serial port")},
          {kFrench, QStringLiteral("Le périphérique %1 n'existe pas ou n'est pas un port série")},
          {kSpanish, QStringLiteral("El dispositivo %1 no existe o no es un puerto serie")},
          {kItalian, QStringLiteral("Il dispositivo %1 non esiste o non è una porta seriale")}}},
        {"device of a group the user is not in",
         [](Line& l) {
             // Group dialout leads to the message that tells the user to join dialout.
             l.ownBy("dialout");
             return l.device();
         },
         true, Trouble::None,
         {{kGerman, QStringLiteral("Zugriff auf %1 verweigert: der Gruppe dialout beitreten "
                                   "(sudo usermod -aG dialout $USER) und neu anmelden")},
          {kEnglish, QStringLiteral("Access to %1 denied: join the group dialout "
                                    "(sudo usermod -aG dialout $USER), then log in again")},
          {kItalian, QStringLiteral("Accesso a %1 negato: unirsi al gruppo dialout "
                                    "(sudo usermod -aG dialout $USER), poi accedere di nuovo")}}},
        {"device only root may open",
         [](Line& l) {
             // With group root no group can help, so the message just says this user may not read
             // or write it.
             l.ownBy("root");
             return l.device();
         },
         true, Trouble::None,
         {{kFrench, QStringLiteral("Accès à %1 refusé : cet utilisateur ne peut ni lire ni écrire sur le périphérique")},
          {kSpanish, QStringLiteral("Acceso a %1 denegado: este usuario no puede leer ni escribir en el dispositivo")}}},
        {"device held by another program",
         [](Line& l) {
             // Locked before the device is returned, so the link's first open already meets the
             // lock.
             l.holdLocked();
             return l.device();
         },
         false, Trouble::None,
         {{kGerman, QStringLiteral("%1 wird bereits von einem anderen Programm benutzt")},
          {kFrench, QStringLiteral("%1 est déjà utilisé par un autre programme")},
          {kItalian, QStringLiteral("%1 è già in uso da parte di un altro programma")}}},
        {"device unplugged while open", [](Line& l) { return l.device(); }, false, Trouble::Unplug,
         {{kGerman, QStringLiteral("%1 ist nicht mehr verfügbar: ")},
          {kFrench, QStringLiteral("%1 n'est plus disponible : ")},
          {kSpanish, QStringLiteral("%1 ya no está disponible: ")}},
         true},
    };
}

} // namespace

// Each case and language gets a fresh Line and rig, so no device, lock or port state carries over.
TEST(LinkMessages, TheCauseBehindAFailedPortIsInTheInterfaceLanguage)
{
    // Collects prompts for the whole test; the final check requires that no port failure raised a
    // prompt, only status and detail.
    ScriptedPrompts prompts;
    for (const PortCase& c : portCases()) {
        for (const auto& [language, text] : c.expected) {
            SCOPED_TRACE(std::string(c.name) + ", language " + std::to_string(language));
            const Language shown(language);
            Line line;
            LinkOnDevice rig(c, line);
            // Called before any tick so the following ticks have something to do.
            rig.link->B_TavikClick();
            if (c.trouble == Trouble::Unplug) {
                // One tick is enough to open the port, which the next line asserts.
                rig.link->Timer1Timer(); // the port opens
                ASSERT_TRUE(rig.raw->isOpen());
                line.pair.closeMaster();
                // Once the port has noticed, the next state's first port operation fails.
                ASSERT_TRUE(waitUntil([&] {
                    try {
                        rig.raw->byteReady();
                        return false;
                    } catch (const ComPortError&) {
                        return true;
                    }
                }, 5000));
            }
            rig.runUntilFailed();

            ASSERT_EQ(rig.host.status(), kStatusFailed);
            // Puts the device in for %1; a text without %1 comes back unchanged from QString::arg,
            // with a Qt warning.
            const QString wanted = text.arg(rig.device);
            if (c.startsWith) {
                // The unplug text ends in the system's own reason, so only its start is fixed, and
                // something must follow it.
                EXPECT_TRUE(rig.host.detail.startsWith(wanted)) << rig.host.detail.toStdString();
                EXPECT_GT(rig.host.detail.size(), wanted.size()) << "the reason follows";
            } else {
                EXPECT_EQ(rig.host.detail, wanted);
            }
        }
    }
    EXPECT_TRUE(prompts.shown.isEmpty());
}

TEST(LinkMessages, PenAndKeptWordFailuresAreInTheInterfaceLanguage)
{
    struct Case {
        const char* name;
        std::function<QString()> provoke; // returns the text shown
        std::map<int, QString> expected;
    };
    // Returns the message of the Error that wordBytes throws, or an empty string when nothing is
    // thrown, which then fails the comparison.
    const auto keptWordText = [](const QStringList& lines, int index) {
        KeptWords words;
        words.setLines(lines);
        try {
            words.wordBytes(index);
        } catch (const Error& e) {
            return e.message();
        }
        return QString();
    };
    const Case cases[] = {
        {"pen without status record",
         [] {
             LinkRig rig;
             // A pen that gives no status record makes the read end with a message prompt, whose
             // text is returned.
             rig.pen->answerStatus = false;
             rig.link().startReadConfiguration();
             rig.run();
             return rig.prompts.lastText(ShownPrompt::Message);
         },
         {{kGerman, QStringLiteral("RS232-Fehler")}, {kEnglish, QStringLiteral("RS232 error")},
          {kSpanish, QStringLiteral("Error RS232")}}},
        {"configuration command without its dialog",
         [] {
             LinkRig rig;
             // Without a config exchange the failure shows up in the host's detail text, not in a
             // prompt.
             rig.link().setConfigExchange(nullptr);
             rig.link().startReadConfiguration();
             rig.run();
             return rig.host.detail;
         },
         {{kGerman, QStringLiteral("Der Dialog der Lesestift-Konfiguration ist nicht verfügbar")},
          {kEnglish, QStringLiteral("The pen configuration dialog is not available")},
          {kFrench, QStringLiteral("La boîte de dialogue de configuration du stylo lecteur n'est pas disponible")}}},
        {"kept word that is no number",
         [&] { return keptWordText({"12", "x7", "3", "4"}, 0); },
         {{kEnglish, QStringLiteral("'x7' is not a valid integer value")},
          {kItalian, QStringLiteral("'x7' non è un numero intero valido")}}},
        {"kept word beyond the list",
         [&] { return keptWordText({"1", "2", "3", "0"}, 4); },
         {{kGerman, QStringLiteral("In Zeile 4 steht kein gemerktes Wort")},
          {kSpanish, QStringLiteral("No hay ninguna palabra conservada en la línea 4")}}},
    };
    for (const Case& c : cases) {
        for (const auto& [language, text] : c.expected) {
            const Language shown(language);
            // provoke runs again for each language, building a new rig every time.
            EXPECT_EQ(c.provoke(), text) << c.name << ", language " << language;
        }
    }
}

TEST(LinkMessages, EveryMessageHasItsOwnTextInAllFiveLanguages)
{
    QString error;
    const auto table = builtInTable(QStringLiteral("Messages"), &error);
    ASSERT_TRUE(table) << error.toStdString();
    ASSERT_EQ(table->languages, 5);
    // words is one flat list of entries, each a key followed by its texts, so its size must be a
    // whole number of entries.
    ASSERT_EQ(table->words.size() % table->entrySize(), 0) << "an entry is cut short";
    int entries = 0;
    // Entry i holds its key at i and its texts at i + 1 to i + 5, in the language order of the
    // constants above.
    for (qsizetype i = 0; i + table->entrySize() <= table->words.size(); i += table->entrySize()) {
        const QString key = table->words.at(i);
        const QString german = table->words.at(i + 1);
        const QString english = table->words.at(i + 2);
        for (int language = 0; language < 5; ++language)
            EXPECT_FALSE(table->words.at(i + 1 + language).isEmpty()) << key.toStdString() << " " << language;
        // French, Spanish and Italian are written out, not copied from German or English.
        for (int language = kFrench; language <= kItalian; ++language) {
            const QString text = table->words.at(i + 1 + language);
            EXPECT_NE(text, german) << key.toStdString() << " " << language;
            EXPECT_NE(text, english) << key.toStdString() << " " << language;
        }
        ++entries;
    }
    // The link's messages are among them.
    for (const char* key : {"@linkNoComPort", "@rs232Error", "@comBadIdDevice", "@comAccessDeniedGroup",
                            "@comAlreadyOpenDevice", "@comGoneReason", "@keptWordNotNumber"}) {
        const Language english(kEnglish);
        // Getting the key itself back is taken to mean the message has no text.
        EXPECT_NE(messageText(QString::fromLatin1(key)), QString::fromLatin1(key)) << key;
    }
    // Guards against a table that loaded but holds far fewer messages than expected.
    EXPECT_GT(entries, 40);
}
