/*
 * Reads the command line in two independent ways. CommandLineOptions keeps loose key and value
 * pairs for the whole process, while CommandLine::Parse recognises the program's own switches and
 * the project file and returns them as a plain value without touching the shared options.
 */
#include "app/CommandLineOptions.h"

namespace jov::setup::qor {

namespace {

// The comparison is case-sensitive and covers the whole argument, so "/voltagemode" does not
// match.
bool IsSwitch(const QString& argument, const QString& name)
{
    return argument == QLatin1Char('/') + name || argument == QStringLiteral("--") + name;
}

}  // namespace

CommandLineOptions& CommandLineOptions::Instance()
{
    static CommandLineOptions options;
    return options;
}

void CommandLineOptions::AddOption(const std::string& token)
{
    // Only leading characters are stripped: "--offset=-5" gives key "offset" and value "-5". A
    // token made up of nothing else is ignored.
    const std::size_t start = token.find_first_not_of("/-");
    if (start == std::string::npos) {
        return;
    }
    const std::string option = token.substr(start);
    const std::size_t equals = option.find('=');
    // "key" and "key=" both store an empty value. With "a=b=c" the key is "a" and the value "b=c".
    if (equals == std::string::npos || equals + 1 == option.size()) {
        options_[equals == std::string::npos ? option : option.substr(0, equals)] = std::string();
        return;
    }
    options_[option.substr(0, equals)] = option.substr(equals + 1);
}

// The flag is looked at during the call, so SetHidden must come first; a token refused here is not
// remembered.
void CommandLineOptions::AddOptionIfHidden(const std::string& token, bool enabled)
{
    if (enabled && hidden_ != 0) {
        AddOption(token);
    }
}

// When the key is missing, the caller's string is left untouched. A true result with an empty
// value means the key was given without one.
bool CommandLineOptions::GetOption(const std::string& key, std::string* value) const
{
    const auto found = options_.find(key);
    if (found == options_.end()) {
        return false;
    }
    if (value != nullptr) {
        *value = found->second;
    }
    return true;
}

// Resets the hidden flag too, so it must be set again before hidden options are added.
void CommandLineOptions::Clear()
{
    hidden_ = 0;
    options_.clear();
}

CommandLine CommandLine::Parse(const QStringList& arguments)
{
    CommandLine line;
    // Starts at 1 to skip the program name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (IsSwitch(argument, QStringLiteral("KestrelOx"))) {
            line.hiddenFeatures = true;
        } else if (IsSwitch(argument, QStringLiteral("VoltageMode"))) {
            line.voltageMode = true;
        } else if (argument == QStringLiteral("-h") || argument == QStringLiteral("--help") ||
                   argument == QStringLiteral("/?")) {
            line.help = true;
        } else if (argument == QStringLiteral("--version")) {
            // The switches are tested before the project file because "/VoltageMode" and "/?" do
            // not begin with "-" and would otherwise be taken as a path. Once a project file is
            // set, further plain arguments are dropped.
            line.version = true;
        } else if (!argument.startsWith(QLatin1Char('-')) && line.projectFile.isEmpty()) {
            line.projectFile = argument;
        }
    }
    return line;
}

QString CommandLineHelp(const QString& program)
{
    return QStringLiteral("Usage: %1 [options] [project file]\n"
                          "\n"
                          "Sets up and commissions digital servo drives.\n"
                          "\n"
                          "  project file            a project (.qxf) to open in place of the start screen\n"
                          "  /VoltageMode, --VoltageMode\n"
                          "                          start in voltage mode\n"
                          "  -h, --help, /?          show this help and exit\n"
                          "  --version               show the program's version and exit\n"
                          "\n"
                          "Every other argument of the form [/|-]key[=value] is kept as an option for the forms.\n"
                          "Qt's own options (such as -platform offscreen) are accepted as well.\n"
                          "\n"
                          "Environment:\n"
                          "  QOR_EXIT_WHEN_SHOWN     when set, quit as soon as the start screen is shown, after\n"
                          "                          printing \"shown\" (the start-up benchmark times this)\n")
        .arg(program);
}

}  // namespace jov::setup::qor
