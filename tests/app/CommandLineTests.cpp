#include "app/CommandLineOptions.h"

#include <gtest/gtest.h>

namespace {

using jov::setup::qor::CommandLine;
using jov::setup::qor::CommandLineOptions;

TEST(CommandLineOptions, TokensBecomeKeysAndValues)
{
    CommandLineOptions options;
    options.AddOption("/Port=COM3");
    options.AddOption("--trace");
    options.AddOption("-Level=");
    options.AddOption("/Port=/dev/ttyUSB0");
    options.AddOption("key=a=b");
    options.AddOption("--");

    std::string value;
    EXPECT_TRUE(options.GetOption("Port", &value));
    EXPECT_EQ(value, "/dev/ttyUSB0") << "a later token replaces the value";
    EXPECT_TRUE(options.GetOption("trace", &value));
    EXPECT_EQ(value, "");
    EXPECT_TRUE(options.GetOption("Level"));
    EXPECT_TRUE(options.GetOption("key", &value));
    EXPECT_EQ(value, "a=b");
    EXPECT_FALSE(options.GetOption("port")) << "keys are case-sensitive";

    options.AddOptionIfHidden("/Secret=1", true);
    EXPECT_FALSE(options.GetOption("Secret"));
    options.SetHidden(1);
    options.AddOptionIfHidden("/Secret=1", false);
    EXPECT_FALSE(options.GetOption("Secret"));
    options.AddOptionIfHidden("/Secret=1", true);
    EXPECT_TRUE(options.GetOption("Secret"));
}

TEST(CommandLine, SwitchesInBothSpellingsAndTheProjectFile)
{
    const CommandLine plain = CommandLine::Parse({"QOR"});
    EXPECT_TRUE(plain.projectFile.isEmpty());
    EXPECT_FALSE(plain.hiddenFeatures || plain.voltageMode || plain.help);

    const CommandLine windowsStyle = CommandLine::Parse({"QOR", "/KestrelOx", "/VoltageMode", "/home/u/Demo.qxf"});
    EXPECT_TRUE(windowsStyle.hiddenFeatures);
    EXPECT_TRUE(windowsStyle.voltageMode);
    EXPECT_EQ(windowsStyle.projectFile, QStringLiteral("/home/u/Demo.qxf"));

    const CommandLine linuxStyle = CommandLine::Parse({"QOR", "--VoltageMode", "--trace=1", "a.qxf", "b.qxf"});
    EXPECT_TRUE(linuxStyle.voltageMode);
    EXPECT_FALSE(linuxStyle.hiddenFeatures);
    EXPECT_EQ(linuxStyle.projectFile, QStringLiteral("a.qxf"));

    // Switch names are whole, case-sensitive words: a folder of that name is no switch.
    const CommandLine folder = CommandLine::Parse({"QOR", "/data/KestrelOx/p.qxf", "/voltagemode"});
    EXPECT_FALSE(folder.hiddenFeatures);
    EXPECT_FALSE(folder.voltageMode);
    EXPECT_EQ(folder.projectFile, QStringLiteral("/data/KestrelOx/p.qxf"));

    EXPECT_TRUE(CommandLine::Parse({"QOR", "--help"}).help);
    EXPECT_TRUE(CommandLine::Parse({"QOR", "-h"}).help);
    EXPECT_TRUE(CommandLine::Parse({"QOR", "--version"}).version);
    const QString help = jov::setup::qor::CommandLineHelp(QStringLiteral("QOR"));
    for (const char* documented : {"--VoltageMode", "QOR_EXIT_WHEN_SHOWN"})
        EXPECT_TRUE(help.contains(QLatin1String(documented))) << documented;
}

}  // namespace
