#include "daqbench/BareCollector.h"

#include "channel/Channel.h"
#include "channel/ICommInterface.h"
#include "channel/StatusClass.h"
#include "comm/ChannelPlugin.h"
#include "comm/PluginModule.h"

#include <array>
#include <stdexcept>
#include <thread>
#include <vector>

namespace jov::motion::daqbench {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint16_t kModule = 0x2100;
constexpr std::uint16_t kFileTransfer = 0x2200;
constexpr std::uint8_t kModuleStatus = 1;
constexpr std::uint8_t kTransferStatus = 1;
constexpr std::uint8_t kTransferCommand = 2;
constexpr std::uint8_t kBlock = 11;
constexpr int kBlockSize = 4444;
// Read From External File (2), Data Acquisition File (2), Scope Deep Trace Data (8).
constexpr std::array<std::uint8_t, 4> kReadCommand = {0x22, 0x08, 0, 0};
constexpr std::array<std::uint8_t, 4> kResetCommand = {0, 0, 0, 0};
constexpr unsigned kIdle = 1;
constexpr unsigned kFull = 2;
constexpr unsigned kTransferIdle = 0;
constexpr unsigned kReadComplete = 3;

class Link {
public:
    explicit Link(const fieldbus::Channel& channel)
    {
        if (!host::comm::LoadCommInterface(channel.GetType(), object_, module_, {}))
            throw std::runtime_error(module_.GetError());
        object_->SetNodeAddress(1);
        if (object_->Open(&channel) != fieldbus::open_result::Opened) {
            host::comm::ReleaseCommInterface(object_, module_);
            throw std::runtime_error("the bare link did not open");
        }
    }
    ~Link()
    {
        object_->Close();
        host::comm::ReleaseCommInterface(object_, module_);
    }
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    void Read(std::uint16_t index, std::uint8_t subIndex, std::vector<std::uint8_t>& value)
    {
        int received = 0;
        if (object_->ReadObject(index, subIndex, value.data(), static_cast<int>(value.size()), &received) !=
            fieldbus::status_class::Success)
            throw std::runtime_error("a bare read failed");
    }
    void Write(std::uint16_t index, std::uint8_t subIndex, const std::array<std::uint8_t, 4>& value)
    {
        if (object_->WriteObject(index, subIndex, value.data(), static_cast<int>(value.size())) !=
            fieldbus::status_class::Success)
            throw std::runtime_error("a bare write failed");
    }

private:
    host::comm::PluginModule module_;
    fieldbus::ICommInterface* object_ = nullptr;
};

}  // namespace

BareCollector::BareCollector(const fieldbus::Channel& channel, std::chrono::microseconds step)
    : channel_(channel), step_(step)
{}

CaptureCount BareCollector::Run(std::chrono::duration<double> seconds)
{
    Link link(channel_);
    std::vector<std::uint8_t> word(2);
    std::vector<std::uint8_t> block(kBlockSize);
    link.Write(kFileTransfer, kTransferCommand, kResetCommand);
    link.Read(kFileTransfer, kTransferStatus, word);
    if ((word[0] & 0x0F) != kTransferIdle)
        throw std::runtime_error("the drive's file transfer did not reset");

    CaptureCount count;
    const auto start = Clock::now();
    while (Clock::now() - start < seconds) {
        link.Read(kModule, kModuleStatus, word);
        const unsigned runtime = word[0];
        const bool full = (word[1] & 0x0F) == kFull || (word[1] >> 4) == kFull;
        if (!full) {
            if (runtime <= kIdle) {
                count.stoppedByTheDrive = true;
                break;
            }
            std::this_thread::sleep_for(step_);
            continue;
        }
        const auto seenFull = Clock::now();
        link.Write(kFileTransfer, kTransferCommand, kReadCommand);
        link.Read(kFileTransfer, kTransferStatus, word);
        if ((word[0] & 0x0F) != kReadComplete)
            throw std::runtime_error("the drive did not have the block ready");
        link.Read(kFileTransfer, kBlock, block);
        count.readSeconds += std::chrono::duration<double>(Clock::now() - seenFull).count();
        ++count.blocks;
        count.records += block[6] | block[7] << 8;
    }
    count.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return count;
}

}  // namespace jov::motion::daqbench
