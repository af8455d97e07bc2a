#pragma once

#include "ecatsim/MapCoeDictionary.h"
#include "ecatsim/SimulatedNetwork.h"
#include "plugins/ecatlink/EcatLinkSettings.h"
#include "plugins/ecatlink/master/MasterTimings.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace jov::motion::fieldbus::ecatlink::testing {

// A simulated line of slaves with in-memory dictionaries, for the master and
// plug-in tests.
struct SimulatedLine {
    std::shared_ptr<ecatsim::SimulatedNetwork> network = ecatsim::SimulatedNetwork::Create();
    std::vector<std::shared_ptr<ecatsim::MapCoeDictionary>> dictionaries;

    // Adds a slave with process data of these sizes; its clock runs clockBase ns ahead.
    ecatsim::MapCoeDictionary& AddSlave(int outputBytes, int inputBytes, std::int64_t clockBase = 0)
    {
        ecatsim::SimulatedSlaveConfig config;
        config.clockBase = clockBase;
        return AddSlave(config, outputBytes, inputBytes);
    }

    // Adds a slave that presents itself as config says.
    ecatsim::MapCoeDictionary& AddSlave(ecatsim::SimulatedSlaveConfig config, int outputBytes, int inputBytes)
    {
        auto dictionary = std::make_shared<ecatsim::MapCoeDictionary>();
        dictionary->DefineProcessData(outputBytes, inputBytes);
        config.serialNumber = static_cast<std::uint32_t>(dictionaries.size() + 1);
        network->AddSlave(config, dictionary);
        dictionaries.push_back(dictionary);
        return *dictionary;
    }
};

// Timings for a network inside the process: nothing takes long there.
inline MasterTimings FastTimings()
{
    MasterTimings timings;
    timings.replyTimeout = std::chrono::milliseconds(50);
    timings.pollInterval = std::chrono::microseconds(50);
    timings.mailboxWriteTimeout = std::chrono::milliseconds(50);
    timings.eepromTimeout = std::chrono::milliseconds(50);
    timings.configStateTimeout = std::chrono::milliseconds(200);
    timings.configSdoTimeout = std::chrono::milliseconds(200);
    return timings;
}

// Plug-in settings with short windows, whose adapter `adapter` reaches the
// simulated line; other adapters do not exist.
inline EcatLinkSettings SimulatedLineSettings(const SimulatedLine& line, const std::string& adapter,
                                              const std::filesystem::path& statisticsFolder)
{
    using namespace std::chrono_literals;
    EcatLinkSettings settings;
    settings.stateCheckInterval = 1ms;
    settings.allStatesInterval = 2ms;
    settings.sdoTimeout = 100ms;
    settings.processDataTimeout = 50ms;
    settings.master = FastTimings();
    settings.statisticsFolder = statisticsFolder;
    settings.openLink = [network = line.network, adapter](const std::string& name,
                                                          std::string& error) -> std::unique_ptr<IFrameLink> {
        if (name == adapter)
            return network->CreateLink();
        error = "no adapter " + name;
        return nullptr;
    };
    return settings;
}

}  // namespace jov::motion::fieldbus::ecatlink::testing
