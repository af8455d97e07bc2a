#pragma once

#include "channel/PluginSettings.h"
#include "plugins/ecatlink/CycleStatistics.h"
#include "plugins/ecatlink/master/IFrameLink.h"
#include "plugins/ecatlink/master/MasterTimings.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace jov::motion::fieldbus::ecatlink {

// Opens the frame link of a network adapter; null with a reason on failure.
using FrameLinkOpener = std::function<std::unique_ptr<IFrameLink>(const std::string& adapter, std::string& error)>;

// What the plug-in's master waits for and where it writes, process-wide. A
// master takes the settings current when it starts. The defaults are those of
// a real network; tests shorten the windows and bring a simulated network.
struct EcatLinkSettings {
    // RequestState: the state is checked at once and then every interval, checks times in all.
    int stateChecks = 20;
    std::chrono::milliseconds stateCheckInterval{10};
    // Changing all states: a slave or the network is checked again every interval, sleeps times at most.
    int allStatesSleeps = 10;
    std::chrono::milliseconds allStatesInterval{40};
    // One SDO transfer.
    std::chrono::microseconds sdoTimeout{1400000};
    // Receiving the process data sent in a cycle.
    std::chrono::microseconds processDataTimeout{2000};
    MasterTimings master;
    CycleStatisticsConfig statistics;
    // Folder of "ProcDataStat.txt"; empty: the program's local data folder.
    std::filesystem::path statisticsFolder;
    // How the master reaches its adapter; null: a raw socket on the adapter.
    FrameLinkOpener openLink;
};

EcatLinkSettings CurrentEcatLinkSettings();
void SetEcatLinkSettings(EcatLinkSettings settings);
// Takes what the program's settings say of the plug-in: the frame time-out
// (for masters started from then on); a value out of range is ignored.
void ApplyPluginSettings(const PluginSettings& settings);

}  // namespace jov::motion::fieldbus::ecatlink
