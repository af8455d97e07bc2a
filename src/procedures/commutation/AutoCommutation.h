#pragma once

#include "procedures/commutation/CommutatorBase.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace jov::motion::host::DataAcquisition {
class IDataAcquisition;
}

namespace jov::motion::host::AutoComm {

class ICommutationCommander;
struct AutoCommSM;

// What the automatic-commutation views hear of a run. Calls come on the
// thread that drives the machine: the user-interface thread during Reset, the
// worker during Run.
class IAutoCommSubscriber {
public:
    virtual ~IAutoCommSubscriber() = default;
    virtual void OnProgress(int percent) = 0;
    virtual void OnLog(const std::string& text) = 0;
    virtual void OnError(int code, const std::string& message) = 0;
    virtual void OnResults(const CommutationSettings& settings) = 0;
    // Initialisation is complete: the worker may be started.
    virtual void OnReady() = 0;
};

// Where the automatic commutation writes the trace of its last run
// ("AutoCommTrace.txt") and its analysis report ("autocommdata.txt"): the
// program's log folder, set by the program at start. Empty (the default):
// no files are written.
void SetCommutationLogFolder(const std::filesystem::path& folder);
std::filesystem::path GetCommutationLogFolder();

// Finds how the drive must commutate its motor: with a constant current it
// turns the field forwards and back over a few electrical turns while the
// drive's scope records angle, Hall state and feedback counts, samples the
// latched position of an absolute encoder from both sides, and analyses the
// recording into a CommutationSettings record. Reset configures the drive and
// initialises (user-interface thread); Start runs the rest on the worker;
// Abort ends a run. Every run ends with the bridge off and the drive's mode
// as before; RestoreDrive (or ApplyResults) puts its configuration back.
class AutoCommutation : public CommutatorBase {
public:
    using Pause = std::function<void(std::chrono::milliseconds)>;

    AutoCommutation(HostResources* drive, IAutoCommSubscriber* subscriber,
                    std::unique_ptr<DataAcquisition::IDataAcquisition> acquisition,
                    std::unique_ptr<ICommutationCommander> commander);
    ~AutoCommutation() override;

    void Reset();
    void Abort();
    void RestoreDrive() override;
    // Whether the run was told to end (Abort, RestoreDrive) since the last Reset.
    bool AbortRequested() const;

    // How the run waits between its polls (a sleep unless replaced).
    void SetPause(Pause pause);

protected:
    void Run() override;

private:
    // Stops the worker, ends the machine and shuts the commander down.
    void EndRun();

    std::unique_ptr<AutoCommSM> machine_;
};

// The procedure with the drive's scope and commutation commander. Throws
// "Cannot have more than one Data Acquisition Instance." (100) while another
// acquisition exists.
std::unique_ptr<AutoCommutation> CreateAutoCommutation(HostResources* drive, IAutoCommSubscriber* subscriber);

// The electrical degrees a run turns the field each way: 1080 for a linear
// motor, else (2 x pole pairs + 1) turns.
double AutoCommTravel(const CommutationSettings& expected);
// The field's speed for a travel at a scope sample rate (degrees per second).
double AutoCommStepSpeed(double travel, int sampleRate);

}  // namespace jov::motion::host::AutoComm
