// A channel plug-in for the tests: a loop-back "drive" that keeps every object
// written to it and answers reads with what it holds. It serves CAN
// descriptions only, so that a test sees the plug-in read the program's
// description through dynamic_cast.

#include "channel/CANChannel.h"
#include "channel/Channel_Serial_USB.h"
#include "channel/ICommLogger.h"
#include "channel/PluginExports.h"
#include "channel/StatusClass.h"

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace fb = jov::motion::fieldbus;

extern "C" {
// Test hook: where the plug-in records "destroyed" and "unloaded".
QOR_PLUGIN_EXPORT void TestPlugin_SetEventLog(std::vector<std::string>* log);
// Test hook: the program's settings as they stood when the last channel object was made; false
// when none had come by then.
QOR_PLUGIN_EXPORT bool TestPlugin_SettingsAtCreate(fb::PluginSettings* settings);
}

namespace {

// Borrowed from the test and not freed here. The list must outlive the unloading of the library,
// which still adds an entry, unless the pointer is set back to null first.
std::vector<std::string>* eventLog = nullptr;
bool settingsGiven = false;
fb::PluginSettings givenSettings;
// A snapshot taken by CreateInstance, kept apart from the newest settings so that a test can tell
// whether they arrived before the channel was made.
bool settingsAtCreateGiven = false;
fb::PluginSettings settingsAtCreate;

// Events are dropped while no log is set, so the plug-in also works without the test hook.
void Record(const char* event)
{
    if (eventLog != nullptr)
        eventLog->push_back(event);
}

// Runs when the library is unmapped.
struct UnloadWatcher {
    // The log pointer has no destructor of its own, so it can still be used while the library's
    // static objects are torn down.
    ~UnloadWatcher() { Record("unloaded"); }
} unloadWatcher;

// Answers from a map in place of a real line. A node address and then a successful Open must come
// before object access. Process-data requests answer false, and Configure reports 0 without doing
// anything.
class LoopbackChannel : public fb::ICommInterface {
public:
    // Together with the "unloaded" entry this shows the order: the channel has to go while the
    // library's code is still mapped.
    ~LoopbackChannel() override { Record("destroyed"); }

    void SetLogger(fb::ICommLogger* logger, bool errorDetail) override
    {
        // The logger is borrowed, and null detaches it.
        logger_ = logger;
        if (logger_ != nullptr)
            logger_->SetErrorDetail(errorDetail);
    }
    fb::ICommLogger* GetLogger() override { return logger_; }
    void SetNodeAddress(int node) override { node_ = node; }
    bool IsOpen() override { return open_; }
    int Open(const fb::Channel* channel) override
    {
        // The cast depends on the program and the plug-in agreeing on the type information of
        // CANChannel; if they did not, a proper description would end here too. A null description
        // is turned away in the same way.
        if (dynamic_cast<const fb::CANChannel*>(channel) == nullptr)
            return fb::open_result::WrongChannel;
        // Zero is the value node_ starts with, so it means that no address was set.
        if (node_ == 0)
            return fb::open_result::NodeAddressNotSet;
        open_ = true;
        return fb::open_result::Opened;
    }
    int Configure(const fb::Channel*) override { return 0; }
    bool CloseTransport() override { return true; }
    bool RequestState(int) override { return false; }
    bool ReservedQuery() override { return false; }
    int ReadObject(std::uint16_t index, std::uint8_t subIndex, void* buffer, int length, int* received) override
    {
        if (!open_)
            return fb::status_class::LineFailure;
        const auto found = objects_.find({index, subIndex});
        if (found == objects_.end())
            return fb::status_class::UnknownObjectOrParameter;
        // The length must equal what was written: reading four bytes of a two-byte object fails
        // and leaves buffer and received untouched.
        if (static_cast<int>(found->second.size()) != length)
            return fb::status_class::DataWrongSize;
        std::memcpy(buffer, found->second.data(), found->second.size());
        *received = length;
        Log(false, found->second);
        return fb::status_class::Success;
    }
    int WriteObject(std::uint16_t index, std::uint8_t subIndex, const void* data, int length) override
    {
        if (!open_)
            return fb::status_class::LineFailure;
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        // The first write creates the entry; a later one replaces its bytes and its length.
        auto& stored = objects_[{index, subIndex}];
        stored.assign(bytes, bytes + length);
        Log(true, stored);
        return fb::status_class::Success;
    }
    bool SetProcessSource(fb::IProcessSource*) override { return false; }
    void RemoveProcessSource() override {}
    bool SetProcessTracker(fb::IProcessTracker*) override { return false; }
    bool StartProcessExchange() override { return false; }
    bool StopProcessExchange() override { return false; }
    bool ResumeProcessExchange() override { return false; }
    bool IsOperational() override { return false; }
    bool RequestOperation() override { return false; }
    bool SetReady() override { return false; }
    bool ReleaseOperation() override { return false; }
    bool Close() override
    {
        // The stored objects are kept, so a channel that is opened again still answers with
        // earlier writes.
        open_ = false;
        return true;
    }
    fb::IRetrySequenceValidator* GetRetrySequenceValidator() override { return nullptr; }

private:
    void Log(bool sent, const std::vector<std::uint8_t>& bytes)
    {
        if (logger_ != nullptr)
            logger_->LogBlock(sent, node_, 1, bytes.data(), static_cast<std::uint32_t>(bytes.size()), true);
    }

    fb::ICommLogger* logger_ = nullptr;
    int node_ = 0;
    bool open_ = false;
    std::map<std::pair<std::uint16_t, std::uint8_t>, std::vector<std::uint8_t>> objects_;
};

// Reports three present devices.
class ThreeDevices : public fb::IEnumerateDevices {
public:
    // Fills no more than maxItems slots: with 2 it makes devices 100 and 101 and returns 2, and
    // with 0 it makes none. The items come from new and no pointer to them is kept, so they pass
    // to the caller.
    int Enumerate(fb::Channel_Serial_USB** items, int maxItems) override
    {
        int count = 0;
        for (; count < 3 && count < maxItems; ++count) {
            items[count] = new fb::Channel_Serial_USB();
            items[count]->SetDevice({100 + count, "/dev/test" + std::to_string(count), "", ""});
        }
        return count;
    }
};

}  // namespace

extern "C" {

void TestPlugin_SetEventLog(std::vector<std::string>* log)
{
    // Null stops the recording.
    eventLog = log;
}

// The output is written even when the answer is false, and then holds default settings. The
// pointer must not be null.
bool TestPlugin_SettingsAtCreate(fb::PluginSettings* settings)
{
    *settings = settingsAtCreate;
    return settingsAtCreateGiven;
}

void ApplyPluginSettings(const fb::PluginSettings* settings)
{
    // Null leaves earlier settings in force and does not count as having been given any.
    if (settings == nullptr)
        return;
    settingsGiven = true;
    givenSettings = *settings;
}

fb::ICommInterface* CreateInstance()
{
    // The snapshot is taken before the channel exists; settings applied later show up only after
    // the next CreateInstance.
    settingsAtCreateGiven = settingsGiven;
    settingsAtCreate = givenSettings;
    return new LoopbackChannel();
}

void DestroyInstance(fb::ICommInterface* instance)
{
    // The object is deleted in the library that made it, so new and delete come from the same
    // run-time library. Deleting null does nothing.
    delete instance;
}

fb::IEnumerateDevices* CreateDevInstance()
{
    return new ThreeDevices();
}

void DestroyDevInstance(fb::IEnumerateDevices* enumerator)
{
    delete enumerator;
}
}
