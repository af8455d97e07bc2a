#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <string>

namespace jov::setup::qor {

// Every command-line token as an option: leading "/" and "-" characters are stripped and the rest
// is split at the first "=" into key and value (a later token with the same key wins). Forms ask it
// for switches of their own. Created on first use, kept for the life of the process.
class CommandLineOptions {
public:
    static CommandLineOptions& Instance();

    void AddOption(const std::string& token);
    // Adds the token only when `enabled` and the hidden flag are both set.
    void AddOptionIfHidden(const std::string& token, bool enabled);
    // Whether the key is present; its value goes to `value` when one is given.
    bool GetOption(const std::string& key, std::string* value = nullptr) const;
    void SetHidden(int hidden) { hidden_ = hidden; }
    int Hidden() const { return hidden_; }
    void Clear();

private:
    int hidden_ = 0;
    std::map<std::string, std::string> options_;
};

// What the program makes of its arguments (the program name first). Switches keep their own
// spelling ("/VoltageMode") and also take the usual form ("--VoltageMode").
struct CommandLine {
    QString projectFile;  // the first argument that is no switch
    bool hiddenFeatures = false;
    bool voltageMode = false;
    bool help = false;     // -h, --help, /?
    bool version = false;  // --version

    static CommandLine Parse(const QStringList& arguments);
};

// The text of `QOR --help`.
QString CommandLineHelp(const QString& program);

}  // namespace jov::setup::qor
