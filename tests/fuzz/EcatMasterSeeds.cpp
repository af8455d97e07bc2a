// Writes the seeds of the EtherCAT master's fuzzing: how simulated networks of
// a few kinds answer the fuzzer's scenario, each as a script a scripted
// network plays back.
//
//   qor_ecatmaster_fuzz_seeds FOLDER

#include "EcatMasterScenario.h"

#include "ecatsim/MapCoeDictionary.h"
#include "ecatsim/RecordingFrameLink.h"
#include "ecatsim/SimulatedNetwork.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace jov::motion;

// The properties in which the simulated slaves differ; everything else stays at the defaults of
// SimulatedSlaveConfig. The table in main fills it by position, so the order of the fields
// matters.
struct SlaveKind {
    int outputBytes;
    int inputBytes;
    bool distributedClock;
    std::uint16_t abortService;
    bool echoRequestBits;
};

// Runs the very scenario the fuzzer runs, with a recording link in front of the simulation, and
// returns what was recorded. A change to the steps of the scenario therefore calls for new seeds.
// A broken promise aborts in here and ends the tool.
std::vector<std::uint8_t> Record(const std::vector<SlaveKind>& kinds)
{
    std::shared_ptr<ecatsim::SimulatedNetwork> network = ecatsim::SimulatedNetwork::Create();
    for (const SlaveKind& kind : kinds) {
        auto dictionary = std::make_shared<ecatsim::MapCoeDictionary>();
        dictionary->DefineProcessData(kind.outputBytes, kind.inputBytes);
        // The objects match what the scenario accesses: it uploads 0x2000 into a 200-byte buffer,
        // which these 150 bytes fit, and downloads to 0x2001, subindex 0 on the first slave and
        // subindex 1 on the last.
        std::vector<std::uint8_t> value(150);
        for (std::size_t i = 0; i < value.size(); ++i)
            value[i] = static_cast<std::uint8_t>(i);
        dictionary->Set(0x2000, 0, value);
        dictionary->Set(0x2001, 0, {0, 0});
        dictionary->Set(0x2001, 1, {});
        ecatsim::SimulatedSlaveConfig config;
        config.distributedClock = kind.distributedClock;
        config.abortService = kind.abortService;
        config.echoRequestBits = kind.echoRequestBits;
        network->AddSlave(config, dictionary);
    }
    // Declared outside the link because the run owns the link and destroys it, while the script
    // has to outlive both.
    std::vector<std::uint8_t> script;
    fieldbus::ecatlink::fuzz::RunMasterScenario(std::make_unique<ecatsim::RecordingFrameLink>(network, script));
    return script;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: qor_ecatmaster_fuzz_seeds FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    using fieldbus::ecatlink::coe::ServiceSdoRequest;
    using fieldbus::ecatlink::coe::ServiceSdoResponse;
    // One, two and three slaves with differing sizes, clocks and abort services, then an empty
    // network for the path on which no slave is found.
    const std::vector<std::vector<SlaveKind>> networks = {
        {{4, 4, true, ServiceSdoRequest, false}},
        {{8, 6, true, ServiceSdoResponse, true}, {2, 12, false, ServiceSdoRequest, false}},
        {{40, 40, false, ServiceSdoRequest, true},
         {4, 4, true, ServiceSdoResponse, false},
         {0, 2, true, ServiceSdoRequest, false}},
        {},
    };
    int written = 0;
    for (const std::vector<SlaveKind>& network : networks) {
        const std::vector<std::uint8_t> script = Record(network);
        // Numbering starts at 1, so the four networks give simulated-network-1 to
        // simulated-network-4, and another run in the same folder overwrites them.
        std::ofstream file(folder / ("simulated-network-" + std::to_string(++written)), std::ios::binary);
        file.write(reinterpret_cast<const char*>(script.data()), static_cast<std::streamsize>(script.size()));
        // A file that could not be opened also shows up here, because a failed open leaves the
        // stream in a failed state.
        if (!file) {
            std::fprintf(stderr, "qor_ecatmaster_fuzz_seeds: cannot write in %s\n", folder.c_str());
            return 1;
        }
    }
    std::printf("qor_ecatmaster_fuzz_seeds: %d seeds in %s\n", written, folder.c_str());
    return 0;
}
