// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line of vellix-cli: one command and its options. Everything is checked here,
// before any port is opened, so that a wrong call changes nothing.

#include <QString>
#include <QStringList>

#include <optional>

namespace vellix::cli {

enum class Command { Fetch, Erase, Status, Config, Ports, Help };
enum class FetchFormat { Txt, Rtf, Json, Html };

struct CliOptions {
    Command command = Command::Help;
    // Overrides of the settings file.
    QString device;                 // --device PATH
    int com = 0;                    // --com N (1..12), 0 = from the settings
    int speed = -1;                 // --speed INDEX (0..8), -1 = from the settings
    QString settingsFile;           // --settings FILE, empty = the program's own
    bool archive = true;            // --no-archive switches it off
    // fetch
    QString output;                 // -o FILE, empty = standard output
    FetchFormat format = FetchFormat::Txt;
    // erase
    bool keepWords = false;
    // status
    bool json = false;
    // config: language indexes 0..4, mode 0 capture / 1 translate
    int menu = -1;
    int text = -1;
    int mode = -1;
    int target = -1;
};

// The options, or the reason (in the interface language) why the command line is wrong.
struct ParseResult {
    std::optional<CliOptions> options;
    QString error;
};
ParseResult parseCommandLine(const QStringList& arguments);

// A language by name (de, deutsch, en, english, ...) or index 0..4; -1 when unknown.
int parseLanguage(const QString& text);

// The texts of --help, in the interface language.
QString usageText();

} // namespace vellix::cli
