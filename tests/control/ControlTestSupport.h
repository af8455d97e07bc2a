#pragma once

// A drive controller connected to a simulated catalogue drive served on UDP
// or on a pseudo-terminal, with the doubles that record what the controller
// and its links report.

#include "channel/EthernetChannel.h"
#include "channel/SerialChannel.h"
#include "comm/DriveConnector.h"
#include "comm/ISDOErrorPolicy.h"
#include "config/cache/IDriveReporter.h"
#include "control/controller/DriveController.h"
#include "control/resources/HostResources.h"
#include "drivesim/CatalogueDrive.h"
#include "drivesim/ObjectStoreDecorator.h"
#include "drivesim/RunningDrive.h"
#include "drivesim/motion/DictionaryTargets.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace jov::motion::host::testing {

// Keeps every report.
class RecordingReporter : public drive::IDriveReporter {
public:
    void Report(const std::string& source, const std::string& text, int level) override
    {
        std::lock_guard lock(lock_);
        reports.push_back(source + ": " + text + " (" + std::to_string(level) + ")");
    }
    std::vector<std::string> Reports() const
    {
        std::lock_guard lock(lock_);
        return reports;
    }

private:
    mutable std::mutex lock_;
    std::vector<std::string> reports;
};

// A link policy that records each failed request it is handed and is not
// told to tolerate; its clones record into the same log.
class RecordingPolicy : public comm::ISDOErrorPolicy {
public:
    struct Log {
        std::mutex lock;
        std::vector<std::string> failures;
    };

    explicit RecordingPolicy(std::shared_ptr<Log> log) : log_(std::move(log)) {}

    std::unique_ptr<comm::ISDOErrorPolicy> Clone() const override
    {
        auto clone = std::make_unique<RecordingPolicy>(log_);
        clone->tolerated_ = tolerated_;
        return clone;
    }
    void HandleError(const fieldbus::SDORequestList& failed) override
    {
        std::lock_guard lock(log_->lock);
        for (const auto& request : failed) {
            if (std::find(tolerated_.begin(), tolerated_.end(), request->status) == tolerated_.end())
                log_->failures.push_back("object " + std::to_string(request->objectId) + " parameter " +
                                         std::to_string(request->parameterId) + " status " +
                                         std::to_string(request->status));
        }
    }
    void Ignore(std::int32_t status) override { tolerated_.push_back(status); }
    void ClearIgnored() override { tolerated_.clear(); }

private:
    std::shared_ptr<Log> log_;
    std::vector<std::int32_t> tolerated_;
};

enum class Line { Udp, PseudoTerminal };

// In front of a served drive: refuses the writes of the configuration objects a test names, as a
// drive refuses a value it cannot take, and keeps which objects were written; passes all else on.
class RefusingFront : public drivesim::ObjectStoreDecorator {
public:
    RefusingFront(drivesim::IObjectStore& next, drivesim::CatalogueDictionary& dictionary)
        : ObjectStoreDecorator(next), dictionary_(dictionary)
    {}

    // Refuses every write of an object for which `refuse` answers true; an empty function refuses none.
    void RefuseWrites(std::function<bool(int objectId)> refuse)
    {
        std::lock_guard guard(lock_);
        refuse_ = std::move(refuse);
    }
    // The configuration objects written (and taken) since the last call, in order.
    std::vector<int> TakeWritten()
    {
        std::lock_guard guard(lock_);
        return std::exchange(written_, {});
    }

    drivesim::StoreResult Write(drivesim::ObjectAddress address, std::span<const std::uint8_t> data) override
    {
        const drivesim::EntryTarget* target = drivesim::EntryTargetOf(dictionary_, address, true);
        const int object = target != nullptr ? target->objectId : -1;
        {
            std::lock_guard guard(lock_);
            if (refuse_ && object >= 0 && refuse_(object))
                return {drivesim::StoreStatus::Refused, 5};
        }
        drivesim::StoreResult result = Next().Write(address, data);
        if (object >= 0 && result.status == drivesim::StoreStatus::Done) {
            std::lock_guard guard(lock_);
            written_.push_back(object);
        }
        return result;
    }

private:
    drivesim::CatalogueDictionary& dictionary_;
    std::mutex lock_;
    std::function<bool(int)> refuse_;
    std::vector<int> written_;
};

// A catalogue drive served on a line by a thread of its own; Restart serves a
// fresh drive started from the same non-volatile memory file.
class ServedDrive {
public:
    ServedDrive(Line line, drivesim::CatalogueDriveSettings settings) : line_(line), settings_(std::move(settings))
    {
        Start();
    }

    void Restart()
    {
        udp_.reset();
        pty_.reset();
        front_.reset();
        catalogue_.reset();
        Start();
    }

    drivesim::CatalogueDrive& Catalogue() { return *catalogue_; }
    drivesim::SimulatedDrive& Drive() { return udp_ != nullptr ? udp_->drive : pty_->drive; }
    RefusingFront& Front() { return *front_; }
    fieldbus::Channel& Channel() { return line_ == Line::Udp ? static_cast<fieldbus::Channel&>(ethernet_) : serial_; }

private:
    void Start()
    {
        catalogue_ = std::make_unique<drivesim::CatalogueDrive>(settings_, log_);
        front_ = std::make_unique<RefusingFront>(catalogue_->Store(), catalogue_->Dictionary());
        if (line_ == Line::Udp) {
            udp_ = std::make_unique<drivesim::RunningUdpDrive>(*front_, "127.0.0.1", 0);
            ethernet_.SetAddress(0x7F000001);
            ethernet_.SetPort(udp_->server.Port());
        } else {
            pty_ = std::make_unique<drivesim::RunningPtyDrive>(*front_, 115200);
            serial_.SetPortName(pty_->server.DevicePath());
            serial_.SetBaudRate(115200);
        }
    }

    Line line_;
    drivesim::CatalogueDriveSettings settings_;
    drivesim::SimulatorLog log_;
    std::unique_ptr<drivesim::CatalogueDrive> catalogue_;
    std::unique_ptr<RefusingFront> front_;
    std::unique_ptr<drivesim::RunningUdpDrive> udp_;
    std::unique_ptr<drivesim::RunningPtyDrive> pty_;
    fieldbus::EthernetChannel ethernet_;
    fieldbus::RS232Channel serial_;
};

// A version whose whole configuration travels as plain objects and whose store runs the guard
// word and the four-area sequence, and a catalogue drive of that version.
inline constexpr int kNativeProtocolIndex = 13;

inline drivesim::CatalogueDriveSettings NativeDrive()
{
    drivesim::CatalogueDriveSettings settings;
    settings.protocolIndex = kNativeProtocolIndex;
    return settings;
}

// A drive controller whose link 0 is connected to a served drive, its
// failures recorded.
struct ConnectedController {
    explicit ConnectedController(fieldbus::Channel& channel, int node = 1)
        : failures(std::make_shared<RecordingPolicy::Log>())
    {
        controller.SetReporter(&reporter);
        controller.GetHostResources().GetLink(0)->SetErrorPolicy(std::make_unique<RecordingPolicy>(failures));
        drive::IDriveConnector& connector = *controller.GetConnector(0);
        connector.SetChannel(&channel);
        connector.SetNodeAddress(node);
        connector.PrepareLink({});
    }

    bool Connect() { return controller.GetConnector(0)->Connect(); }

    std::vector<std::string> Failures()
    {
        std::lock_guard lock(failures->lock);
        return failures->failures;
    }

    RecordingReporter reporter;
    std::shared_ptr<RecordingPolicy::Log> failures;
    DriveController controller;
};

// A file name in the system's temporary folder that is removed when the object ends.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& name)
        : path_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()) + "-" +
                                                          std::to_string(reinterpret_cast<std::uintptr_t>(this))))
    {
        std::filesystem::remove(path_);
        std::filesystem::remove(drivesim::StorageFlash::BesideMemory(path_));
    }
    // The simulated drive's flash kept beside a memory file goes with it.
    ~TemporaryFile()
    {
        std::filesystem::remove(path_);
        std::filesystem::remove(drivesim::StorageFlash::BesideMemory(path_));
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace jov::motion::host::testing
