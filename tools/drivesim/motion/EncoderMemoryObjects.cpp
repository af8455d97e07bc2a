/*
 * Carries out encoder-memory commands once the store has accepted the write of their value. Write
 * reads command, location and value back from the dictionary and passes them to Execute, whose
 * answer decides between the store's result and a refusal. transfersStopped_ carries over from one
 * command to the next, so a reset takes a sequence: 0 to stop, 2 with the value 0x0800 to unlock,
 * 3 to reset, 4 to restart.
 */
#include "drivesim/motion/EncoderMemoryObjects.h"

#include "config/cache/CacheEditor.h"
#include "drivesim/DriveError.h"
#include "drivesim/motion/DictionaryTargets.h"
#include "drivesim/motion/DriveMotion.h"

namespace jov::motion::drivesim {

namespace {

constexpr int kEncoderMemory = 191;
constexpr int kEncoderState = 138;
constexpr int kStatusWord3 = 3;

enum Command : std::uint16_t { kStop = 0, kReadLocation = 1, kWriteStatus = 2, kMultiTurnReset = 3, kRestart = 4 };

}  // namespace

EncoderMemoryObjects::EncoderMemoryObjects(IObjectStore& next, CatalogueDictionary& dictionary, DriveMotion& motion)
    : ObjectStoreDecorator(next), dictionary_(dictionary), motion_(motion)
{
    // The encoder comes with its multi-turn reset locked.
    dictionary_.WithEditor([](drive::config::CacheEditor& editor) {
        return editor.setValue<std::uint16_t>(kEncoderState, kStatusWord3, kResetLock);
    });
}

StoreResult EncoderMemoryObjects::Write(ObjectAddress address, std::span<const std::uint8_t> data)
{
    StoreResult result = Next().Write(address, data);
    // A write that does not carry parameter 2 is just stored, so a host has to give the command
    // before the value or along with it.
    if (result.status != StoreStatus::Done || !EntryCarries(dictionary_, address, true, kEncoderMemory, 2))
        return result;
    std::uint16_t command = 0;
    std::uint16_t location = 0;
    std::uint16_t value = 0;
    dictionary_.WithEditor([&](drive::config::CacheEditor& editor) {
        return editor.getValue<std::uint16_t>(kEncoderMemory, 0, command) &&
               editor.getValue<std::uint16_t>(kEncoderMemory, 1, location) &&
               editor.getValue<std::uint16_t>(kEncoderMemory, 2, value);
    });
    if (!Execute(command, location, value))
        return {StoreStatus::Refused, application_error::ParameterOutOfRange};
    return result;
}

bool EncoderMemoryObjects::Execute(std::uint16_t command, std::uint16_t, std::uint16_t value)
{
    switch (command) {
        case kStop: transfersStopped_ = true; return true;
        case kRestart: transfersStopped_ = false; return true;
        case kReadLocation: return transfersStopped_;
        case kWriteStatus:
            // The value replaces the whole word, so 0x0800 sets the enable and clears the lock in
            // one go. With the transfers running, the && leaves the word untouched.
            return transfersStopped_ && dictionary_.WithEditor([&](drive::config::CacheEditor& editor) {
                return editor.setValue<std::uint16_t>(kEncoderState, kStatusWord3, value);
            });
        case kMultiTurnReset: {
            std::uint16_t status = 0;
            dictionary_.WithEditor([&](drive::config::CacheEditor& editor) {
                return editor.getValue<std::uint16_t>(kEncoderState, kStatusWord3, status);
            });
            // With the transfers stopped, a status of 0x0800 passes, 0x1800 fails on the lock and
            // 0 on the missing enable.
            if (!transfersStopped_ || (status & kResetEnable) == 0 || (status & kResetLock) != 0)
                return false;
            motion_.With([](MotionSimulation& drive) {
                const std::int64_t turn = drive.Encoder().CountsPerTurn();
                const std::int64_t position = drive.Signals().position;
                // Adding a turn before the second modulo brings negative positions into range:
                // with 4096 counts per turn, -100 becomes 3996 and 10000 becomes 1808.
                drive.PresetPosition(((position % turn) + turn) % turn);
            });
            return true;
        }
        default: return false;
    }
}

}  // namespace jov::motion::drivesim
