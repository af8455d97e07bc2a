/*
 * Carries the simulation's error code into the dictionary and the fault log on each host access.
 * Update compares the code with the one it saw last, so fault bits, counters and log move on a
 * change of fault, while the run time goes on each time. Code and time come from one visit to the
 * simulation and belong to the same cycle; lock_ keeps the remembered code, log word and time
 * consistent between threads. ReportEvent keeps no state of its own, so other decorators can
 * report their events through it.
 */
#include "drivesim/motion/DriveEventObjects.h"

#include "config/cache/CacheEditor.h"
#include "config/cache/ObjectIds.h"
#include "drivesim/CatalogueDictionary.h"
#include "drivesim/motion/DriveEvents.h"
#include "drivesim/motion/DriveMotion.h"
#include "drivesim/motion/FaultLogObjects.h"

#include <array>
#include <cmath>

namespace jov::motion::drivesim {

namespace {

namespace cfg = drive::config;

constexpr int kEventHistoryObject = 39;
constexpr int kRunTimeMilliseconds = 0;

struct DriveFaultEvent {
    std::uint16_t errorCode;
    int event;
    int counterParameter;
    std::uint16_t faultBit;  // in the fault log's status word; 0: not logged there
};

// A row whose last number is 0 still sets its event and counter but adds nothing to the log word.
constexpr std::array<DriveFaultEvent, 5> kDriveFaultEvents{{
    {MotionSimulation::kOverCurrent, kOverCurrentEvent, 4, DriveEventObjects::kOverCurrentFault},
    {MotionSimulation::kFollowingError, kFollowingErrorEvent, 37, 0},
    {MotionSimulation::kParameterError, kParameterFaultEvent, 8, DriveEventObjects::kParameterRestoreFault},
    {MotionSimulation::kOverVoltage, kOverVoltageEvent, 6, DriveEventObjects::kOverVoltageFault},
    {MotionSimulation::kDriveOverTemperature, kDriveOverTemperatureEvent, 7,
     DriveEventObjects::kDriveOverTemperatureFault},
}};

// Event 67 is word 4 (67 / 16) and bit 3 (67 % 16), which makes it parameter 1 with mask 0x0008;
// the word's other bits are kept. Events from 112 on lie beyond the seven words and are ignored.
void SetEventBit(cfg::CacheEditor& editor, int object, int event, bool active)
{
    const auto word = static_cast<std::size_t>(event / 16);
    if (word >= kEventWordParameters.size())
        return;
    std::uint16_t bits = 0;
    if (!editor.getValue<std::uint16_t>(object, kEventWordParameters[word], bits))
        return;
    const auto mask = static_cast<std::uint16_t>(1u << (event % 16));
    editor.setValue<std::uint16_t>(object, kEventWordParameters[word],
                                   static_cast<std::uint16_t>(active ? bits | mask : bits & ~mask));
}

}  // namespace

// The status bit follows `active` both ways, while the history bit is set here and not cleared.
// `raised` may come with `active` false, for an event that has come and gone. The counter stops at
// 65535 instead of wrapping to 0.
void ReportEvent(cfg::CacheEditor& editor, int event, bool active, bool raised, int counterParameter)
{
    SetEventBit(editor, cfg::kStatusState, event, active);
    if (!raised)
        return;
    SetEventBit(editor, kEventHistoryObject, event, true);
    unsigned short count = 0;
    if (counterParameter >= 0 && editor.getValue<unsigned short>(cfg::kFaultCounterState, counterParameter, count) &&
        count < 0xFFFF)
        editor.setValue<unsigned short>(cfg::kFaultCounterState, counterParameter,
                                        static_cast<unsigned short>(count + 1));
}

DriveEventObjects::DriveEventObjects(IObjectStore& next, CatalogueDictionary& dictionary, DriveMotion& motion,
                                     FaultLogObjects& faultLog)
    : ObjectStoreDecorator(next), dictionary_(dictionary), motion_(motion), faultLog_(faultLog)
{}

void DriveEventObjects::Update()
{
    std::lock_guard lock(lock_);
    const auto [code, milliseconds] = motion_.With([](MotionSimulation& drive) {
        return std::pair{drive.PowerState().ErrorCode(), static_cast<std::uint64_t>(std::llround(drive.Time() * 1e3))};
    });
    std::uint16_t logged = faultWord_;
    dictionary_.WithEditor([&, code = code, milliseconds = milliseconds](cfg::CacheEditor& editor) {
        // The run time goes on from what the counter holds (a drive that ran before).
        long long runTime = 0;
        // Adds just the time since the last update: a counter holding 5000, with runTimeAt_ at
        // 1200 and the drive now at 1500 ms, becomes 5300.
        if (editor.getValue<long long>(cfg::kFaultCounterState, kRunTimeMilliseconds, runTime) &&
            milliseconds > runTimeAt_)
            editor.setValue<long long>(cfg::kFaultCounterState, kRunTimeMilliseconds,
                                       runTime + static_cast<long long>(milliseconds - runTimeAt_));
        runTimeAt_ = milliseconds;
        // With the fault unchanged `logged` still equals faultWord_, so nothing is counted or
        // logged a second time.
        if (code == faultCode_)
            return true;
        std::uint16_t faultWord = 0;
        for (const DriveFaultEvent& fault : kDriveFaultEvents) {
            // At most one row matches the code held, so a change from over current to over voltage
            // clears event 67, sets event 69 and moves the log word from 0x08 to 0x20.
            const bool active = fault.errorCode == code;
            const bool raised = active && fault.errorCode != faultCode_;
            ReportEvent(editor, fault.event, active, raised, fault.counterParameter);
            if (active)
                faultWord = static_cast<std::uint16_t>(faultWord | fault.faultBit);
        }
        faultCode_ = code;
        logged = faultWord;
        return true;
    });
    // The log shows its page in the dictionary: outside the editor's lock.
    if (logged != faultWord_) {
        faultWord_ = logged;
        faultLog_.Record(milliseconds, logged);
    }
}

StoreResult DriveEventObjects::Read(ObjectAddress address, std::vector<std::uint8_t>& value)
{
    Update();
    return Next().Read(address, value);
}

StoreResult DriveEventObjects::Write(ObjectAddress address, std::span<const std::uint8_t> data)
{
    // The write goes first, so that a fault it clears or causes is reported within this same
    // access.
    StoreResult result = Next().Write(address, data);
    Update();
    return result;
}

}  // namespace jov::motion::drivesim
