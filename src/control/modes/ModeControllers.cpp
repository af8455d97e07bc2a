#include "control/modes/ModeControllers.h"

#include "config/cache/ObjectIds.h"
#include "channel/ICommInterface.h"
#include "comm/ObjectRequester.h"
#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigVersion.h"
#include "config/fields/FieldEditor_BitField.h"
#include "config/support/DebugLog.h"
#include "control/controller/DriveController.h"
#include "control/resources/ChannelResources.h"
#include "control/resources/HostResources.h"
#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <thread>

namespace jov::motion::host::control {

namespace cfg = drive::config;
using namespace std::chrono_literals;

namespace {

using jov::motion::drive::config::kActiveModeControl;
using jov::motion::drive::config::kActiveModeState;
using jov::motion::drive::config::kAmplifierControl;
using jov::motion::drive::config::kCANOpenControl;
using jov::motion::drive::config::kStatusState;

// StatusState fields.
constexpr int kPhaseDetectWord = 3;
constexpr unsigned kPhaseDetectActive = 11;

// From this protocol index on the mode configuration and code travel together in one parameter.
constexpr int kFirstCombinedModeIndex = 17;

// The mode-configuration fields of ActiveModeControl and ActiveModeState parameter 0.
constexpr std::array<unsigned, 5> kConfigurationFields = {0, 1, 2, 3, 7};

// Test types of the test-mode supervisors.
constexpr int kTestTypeFromCommandConfiguration = 2;
constexpr int kTestTypeFromCommandSources = 3;
constexpr int kFirstShapedTestType = 4;
constexpr int kLastShapedTestType = 5;

struct ModeRow {
    int value;
    int f0;
    int f1;
    int f2;
    int mode;
};

// The CANopen modes of operation by configuration and supervisor mode, searched in order.
constexpr std::array<ModeRow, 43> kCANopenModes = {{
    {158, 0, 0, 0, 0}, {180, 0, 1, 1, 1},  {10, 0, 1, 3, 2},  {164, 0, 1, 2, 1},  {4, 0, 1, 2, 2},   {179, 0, 2, 1, 1},
    {9, 0, 2, 3, 2},   {163, 0, 2, 2, 1},  {3, 0, 2, 2, 2},   {178, 0, 3, 1, 1},  {139, 0, 3, 3, 2}, {162, 0, 3, 4, 1},
    {130, 0, 3, 4, 2}, {177, 0, 4, 1, 1},  {7, 0, 4, 1, 3},   {8, 0, 4, 3, 2},    {161, 0, 4, 4, 1}, {1, 0, 4, 4, 2},
    {6, 0, 5, 7, 8},   {140, 0, 5, 7, 10}, {222, 1, 0, 0, 0}, {244, 1, 1, 1, 1},  {202, 1, 1, 3, 2}, {228, 1, 1, 2, 1},
    {196, 1, 1, 2, 2}, {243, 1, 2, 1, 1},  {201, 1, 2, 3, 2}, {227, 1, 2, 2, 1},  {195, 1, 2, 2, 2}, {242, 1, 3, 1, 1},
    {203, 1, 3, 3, 2}, {226, 1, 3, 4, 1},  {194, 1, 3, 4, 2}, {241, 1, 4, 1, 1},  {199, 1, 4, 1, 3}, {200, 1, 4, 3, 2},
    {225, 1, 4, 4, 1}, {193, 1, 4, 4, 2},  {198, 1, 5, 7, 8}, {204, 1, 5, 7, 10}, {221, 0, 1, 1, 6}, {223, 2, 5, 7, 7},
    {236, 2, 5, 7, 9},
}};
constexpr int kAnyF0 = 2;
constexpr int kAnyF1 = 5;
constexpr int kAnyF2 = 7;

std::int32_t& Field(ModeConfiguration& configuration, std::size_t index)
{
    std::int32_t* fields[] = {&configuration.f0, &configuration.f1, &configuration.f2, &configuration.f3,
                              &configuration.f7};
    return *fields[index];
}

}  // namespace

ModeController::ModeController(DriveController* drive, int linkIndex)
    : drive_(drive), linkIndex_(linkIndex), state_(drive->GetHostResources().GetSupervisorState())
{}

bool ModeController::IsSupervisor(int mode)
{
    using namespace supervisor;
    return mode == kTestMode || mode == kPvt || mode == kTestModeShaped || mode == kHoming || mode == kMotionEngine ||
           mode == kJog || mode == kPhaseDetect;
}

HostResources* ModeController::Resources() const
{
    return HostResources::Find(drive_);
}

cfg::CacheEditor* ModeController::Editor() const
{
    HostResources* resources = Resources();
    return resources != nullptr ? resources->GetCacheEditor() : nullptr;
}

ChannelResources* ModeController::Link() const
{
    HostResources* resources = Resources();
    return resources != nullptr ? resources->GetLink(linkIndex_) : nullptr;
}

bool ModeController::SetAndSend(int objectId, int parameterId, std::uint16_t value)
{
    cfg::CacheEditor* editor = Editor();
    ChannelResources* link = Link();
    return editor != nullptr && link != nullptr && editor->setValue<std::uint16_t>(objectId, parameterId, value) &&
           link->GetWriter().WriteParameter(objectId, parameterId);
}

bool ModeController::SetFieldAndSend(int objectId, int parameterId, unsigned field, std::uint16_t value)
{
    cfg::CacheEditor* editor = Editor();
    ChannelResources* link = Link();
    return editor != nullptr && link != nullptr &&
           editor->setField<unsigned short>(objectId, parameterId, field, value) &&
           link->GetWriter().WriteParameter(objectId, parameterId);
}

bool ModeController::ReadObject(int objectId)
{
    ChannelResources* link = Link();
    if (link == nullptr)
        return false;
    comm::ObjectRequester requester = link->CreateRequester();
    return requester.TransferObject(objectId, true, true);
}

bool ModeController::ReadBusy(int mode, bool& busy)
{
    struct BusyBit {
        int mode;
        int word;
        unsigned field;
        bool busyWhenSet;
    };
    static constexpr std::array<BusyBit, 5> kBusyBits = {{
        {supervisor::kPvt, 5, 1, false},           // "PVT Buffer Empty"
        {supervisor::kHoming, 4, 12, true},        // "Home Active"
        {supervisor::kMotionEngine, 3, 12, true},  // "Motion Engine Executing"
        {supervisor::kJog, 6, 3, true},            // "Jog Active"
        {supervisor::kPhaseDetect, 3, 11, true},   // "Phase Detect Active"
    }};
    busy = false;
    for (const BusyBit& bit : kBusyBits) {
        if (bit.mode != mode)
            continue;
        cfg::CacheEditor* editor = Editor();
        unsigned short value = 0;
        if (editor == nullptr || !editor->getField<unsigned short>(kStatusState, bit.word, bit.field, value))
            return false;
        busy = (value != 0) == bit.busyWhenSet;
    }
    return true;
}

bool ModeController::ReadActiveMode(int& mode)
{
    cfg::CacheEditor* editor = Editor();
    if (editor == nullptr)
        return false;
    unsigned short phaseDetect = 0;
    if (editor->getField<unsigned short>(kStatusState, kPhaseDetectWord, kPhaseDetectActive, phaseDetect) &&
        phaseDetect != 0) {
        mode = supervisor::kPhaseDetect;
        state_.driveMode = supervisor::kPhaseDetect;
        return true;
    }
    std::uint16_t code = 0;
    if (!editor->getValue<std::uint16_t>(kActiveModeState, 1, code))
        return false;
    for (int candidate = 0; candidate < kModeCount; ++candidate) {
        if (kModeCodes[candidate] == code) {
            mode = candidate;
            state_.driveMode = IsSupervisor(candidate) ? candidate : supervisor::kNone;
            return true;
        }
    }
    return false;
}

bool ModeController::ReadSupervisorStatus(ModeConfiguration& configuration, int& mode, std::uint16_t& status)
{
    if (Resources() == nullptr || Link() == nullptr || !ReadObject(kActiveModeState))
        return false;
    cfg::CacheEditor* editor = Editor();
    if (editor == nullptr)
        return false;
    for (std::size_t i = 0; i < kConfigurationFields.size(); ++i) {
        unsigned short value = 0;
        if (editor->getField<unsigned short>(kActiveModeState, 0, kConfigurationFields[i], value))
            Field(configuration, i) = value;
    }
    const bool modeRead = ReadActiveMode(mode);
    return editor->getValue<std::uint16_t>(kActiveModeState, 2, status) && modeRead;
}

bool ModeController::RefreshSupervisor()
{
    ChannelResources* link = Link();
    if (link != nullptr)
        link->GetWriter();
    const bool read = ReadObject(kActiveModeState) && ReadObject(kStatusState);
    int mode = supervisor::kNone;
    if (!ReadActiveMode(mode) || !IsSupervisor(mode))
        mode = supervisor::kNone;
    state_.driveMode = mode;
    return read;
}

bool ModeController::ChangeSupervisor(int mode)
{
    if (!IsSupervisor(mode))
        return false;
    if (state_.activeMode == mode)
        return true;
    if (state_.activeMode != supervisor::kNone && !DeactivateSupervisor())
        return false;
    if (state_.driveMode != supervisor::kNone)
        return false;
    std::uint16_t status = 0;
    ReadSupervisorStatus(state_.savedConfig, state_.savedMode, status);
    if (!controlSupervisor(mode, true))
        return false;
    state_.activeMode = mode;
    std::this_thread::sleep_for(30ms);
    return true;
}

bool ModeController::DeactivateSupervisor()
{
    if (!RefreshSupervisor())
        return false;
    {
        ModeConfiguration configuration;
        int mode = 0;
        std::uint16_t status = 0;
        ReadSupervisorStatus(configuration, mode, status);
    }
    const int mode = state_.activeMode != supervisor::kNone ? state_.activeMode : state_.driveMode;
    if (mode != supervisor::kNone) {
        bool busy = false;
        if (!ReadBusy(mode, busy))
            return false;
        if (busy || !controlSupervisor(mode, false)) {
            char text[171];
            std::snprintf(text, sizeof text,
                          "DeactivateSupervisor(): the current supervisor %d is active and controlSupervisor to stop "
                          "it failed. returns false.\n",
                          mode);
            cfg::debugLog(text);
            return false;
        }
    }
    const bool restored = state_.savedMode == supervisor::kNone
                              ? ConfigureSupervisor({0, 0, 0, 0, 0}, 0)
                              : ConfigureSupervisor(state_.savedConfig, state_.savedMode);
    if (restored)
        state_.activeMode = supervisor::kNone;
    std::this_thread::sleep_for(10ms);
    RefreshSupervisor();
    if (!restored) {
        cfg::debugLog("DeactivateSupervisor() returns false.\n");
        return false;
    }
    return true;
}

bool ModeController::EnableSupervisor(bool enable)
{
    if (enable)
        return state_.activeMode != supervisor::kNone && SetSupervisorEnable(state_.activeMode, true);
    if (state_.activeMode == supervisor::kNone && state_.driveMode == supervisor::kNone)
        return true;
    return SetSupervisorEnable(state_.activeMode, false);
}

int ModeController::GetActiveSupervisor() const
{
    return state_.activeMode != supervisor::kNone ? state_.activeMode : state_.driveMode;
}

bool ModeController::ReadSupervisorParameter(int index, std::uint16_t& value)
{
    cfg::CacheEditor* editor = Editor();
    unsigned short field = 0;
    if (editor == nullptr || index < 0 || index > 2 ||
        !editor->getField<unsigned short>(kActiveModeState, 3, static_cast<unsigned>(index), field))
        return false;
    value = field;
    return true;
}

bool ModeController::SetSupervisorParameter(int index, std::uint16_t value)
{
    return index >= 0 && index <= 2 && SetFieldAndSend(kAmplifierControl, 2, static_cast<unsigned>(index), value);
}

void ModeController::SetJogParameters(int direction, int selector)
{
    state_.jogDirection = direction;
    state_.jogSelector = selector;
}

void ModeController::SetTestType(int type)
{
    state_.testType = type;
}

void ModeController::CopyJogSelectors()
{
    cfg::CacheEditor* editor = Editor();
    if (editor == nullptr)
        return;
    for (unsigned field = 0; field <= 2; ++field) {
        unsigned short value = 0;
        if (editor->getField<unsigned short>(kActiveModeState, 3, field, value))
            editor->setField<unsigned short>(kAmplifierControl, 2, field, value);
    }
}

bool ModeController::ConfigurePVT()
{
    ModeConfiguration configuration{2, 0, 0, 0, 0};
    int mode = 0;
    std::uint16_t status = 0;
    ReadSupervisorStatus(configuration, mode, status);
    return ConfigureSupervisor({configuration.f0, 4, 1, 1, 1}, supervisor::kPvt);
}

bool ModeController::SwitchProcessExchange(bool on)
{
    HostResources* resources = Resources();
    ChannelResources* link = resources != nullptr ? resources->GetLink(resources->SelectLink(0)) : nullptr;
    fieldbus::ICommInterface* channel = link != nullptr ? link->GetChannel() : nullptr;
    if (channel == nullptr)
        return false;
    if (on)
        return channel->StartProcessExchange();
    if (!channel->IsOperational())
        return false;
    std::this_thread::sleep_for(200ms);
    return channel->StopProcessExchange();
}

// --- native

bool JOVModeController::SelectSupervisor(const ModeConfiguration& configuration, int mode)
{
    return State().activeMode == supervisor::kNone && State().driveMode == supervisor::kNone &&
           mode <= supervisor::kCommutation && ConfigureSupervisor(configuration, mode);
}

bool JOVModeController::ConfigureSupervisor(const ModeConfiguration& configuration, int mode)
{
    cfg::CacheEditor* editor = Editor();
    ChannelResources* link = Link();
    if (editor == nullptr || link == nullptr || mode < 0 || mode >= kModeCount)
        return false;
    const cfg::ObjectVersion* object = editor->GetConfigVersion().FindObjectVersion(kActiveModeControl);
    const auto* fields = dynamic_cast<const cfg::FieldEditor_BitField<unsigned short>*>(
        object != nullptr ? object->FindFieldEditor(0) : nullptr);
    if (fields == nullptr)
        return false;
    unsigned short word = 0;
    ModeConfiguration values = configuration;
    for (std::size_t i = 0; i < kConfigurationFields.size(); ++i) {
        const std::int32_t value = Field(values, i);
        if (value < 0 || value > 0xFFFF ||
            !fields->SetField(kConfigurationFields[i], word, static_cast<unsigned short>(value)))
            return false;
    }
    const auto code = static_cast<std::uint32_t>(kModeCodes[mode]);
    comm::ObjectRequester requester = link->CreateRequester();
    if (editor->GetConfigVersion().GetProtocolIndex() >= kFirstCombinedModeIndex) {
        return editor->setValue<std::uint32_t>(kActiveModeControl, 2, (code << 16) | word) &&
               requester.TransferObject(kActiveModeControl, false, true);
    }
    if (!editor->setValue<std::uint16_t>(kActiveModeControl, 0, word) ||
        !editor->setValue<std::uint16_t>(kActiveModeControl, 1, static_cast<std::uint16_t>(code)))
        return false;
    const bool configured = requester.TransferParameter(kActiveModeControl, 0, false, true);
    std::this_thread::sleep_for(20ms);
    const bool switched = requester.TransferParameter(kActiveModeControl, 1, false, true);
    return configured && switched;
}

bool JOVModeController::controlSupervisor(int mode, bool start)
{
    switch (mode) {
        case supervisor::kTestMode:
        case supervisor::kTestModeShaped:
        case supervisor::kHoming:
        case supervisor::kJog:
        case supervisor::kPhaseDetect: return true;
        case supervisor::kPvt: return start ? ConfigurePVT() : true;
        case supervisor::kMotionEngine: return SetFieldAndSend(kAmplifierControl, 0, 4, start ? 1 : 0);
        default: return false;
    }
}

bool JOVModeController::SetSupervisorEnable(int mode, bool enable)
{
    SupervisorState& state = State();
    switch (mode) {
        case supervisor::kTestMode:
        case supervisor::kTestModeShaped: {
            if (!enable)
                return true;
            ModeConfiguration configuration{2, 5, 0, 0, 0};
            int drivenMode = 0;
            std::uint16_t status = 0;
            ReadSupervisorStatus(configuration, drivenMode, status);
            configuration.f2 = 1;
            configuration.f3 = 1;
            if (state.testType == 0) {
                configuration.f1 = 1;
            } else if (state.testType == 1) {
                configuration.f1 = 2;
            } else if (state.testType == kTestTypeFromCommandConfiguration) {
                // The loop of the command configuration the drive runs: its velocity or its position loop.
                const auto model = drive::model::GetDriveModel(Drive(), drive::model::kReferenceModel);
                if (model == nullptr || (configuration.f0 != 0 && configuration.f0 != 1))
                    return false;
                configuration.f1 =
                    model->GetControl().driveConfiguration.GetConfiguration(configuration.f0).IsVelocityMode() ? 4 : 3;
            } else if (state.testType == kTestTypeFromCommandSources) {
                // Takes the loop and source fields of the command configuration: not supported here.
                return false;
            } else if (state.testType >= kFirstShapedTestType && state.testType <= kLastShapedTestType) {
                configuration.f3 = 6;
                configuration.f1 = 1;
            }
            configuration.f7 = 1;
            return ConfigureSupervisor(configuration, state.activeMode);
        }
        case supervisor::kPvt: return SwitchProcessExchange(enable);
        case supervisor::kHoming: return SetFieldAndSend(kAmplifierControl, 0, 5, enable ? 1 : 0);
        case supervisor::kJog: {
            CopyJogSelectors();
            cfg::CacheEditor* editor = Editor();
            const auto direction = static_cast<unsigned short>(enable ? state.jogDirection : 0);
            const auto selector = static_cast<unsigned short>(enable ? state.jogSelector : 0);
            return editor != nullptr && editor->setField<unsigned short>(kAmplifierControl, 2, 3, direction) &&
                   SetFieldAndSend(kAmplifierControl, 2, 4, selector);
        }
        case supervisor::kPhaseDetect: return SetFieldAndSend(kAmplifierControl, 0, 2, enable ? 1 : 0);
        default: return true;
    }
}

// --- CANopen

int CANOpenModeController::FindModeOfOperation(const ModeConfiguration& configuration, int mode)
{
    for (const ModeRow& row : kCANopenModes) {
        if ((row.f0 == kAnyF0 || row.f0 == configuration.f0) && (row.f1 == kAnyF1 || row.f1 == configuration.f1) &&
            (row.f2 == kAnyF2 || row.f2 == configuration.f2) && row.mode == mode)
            return row.value;
    }
    return -1;
}

bool CANOpenModeController::SelectSupervisor(const ModeConfiguration& configuration, int mode)
{
    return State().activeMode == supervisor::kNone && State().driveMode == supervisor::kNone &&
           mode <= supervisor::kJog && ConfigureSupervisor(configuration, mode);
}

bool CANOpenModeController::ConfigureSupervisor(const ModeConfiguration& configuration, int mode)
{
    const int value = FindModeOfOperation(configuration, mode);
    return value >= 0 && SetAndSend(kCANOpenControl, 1, static_cast<std::uint16_t>(value));
}

bool CANOpenModeController::controlSupervisor(int mode, bool start)
{
    if (!start)
        return true;
    ModeConfiguration configuration{2, 5, 1, 0, 4};
    int drivenMode = 0;
    std::uint16_t status = 0;
    ReadSupervisorStatus(configuration, drivenMode, status);
    switch (mode) {
        case supervisor::kPvt: return ConfigurePVT();
        case supervisor::kHoming:
        case supervisor::kMotionEngine:
        case supervisor::kJog: return ConfigureSupervisor(configuration, mode);
        default: return true;
    }
}

bool CANOpenModeController::SetSupervisorEnable(int mode, bool enable)
{
    SupervisorState& state = State();
    switch (mode) {
        case supervisor::kPvt: return SwitchProcessExchange(enable);
        case supervisor::kHoming: return SetFieldAndSend(kCANOpenControl, 0, 8, enable ? 1 : 0);
        case supervisor::kJog: {
            CopyJogSelectors();
            cfg::CacheEditor* editor = Editor();
            const auto direction = static_cast<unsigned short>(enable ? state.jogDirection : 0);
            const auto selector = static_cast<unsigned short>(enable ? state.jogSelector : 0);
            return editor != nullptr && editor->setField<unsigned short>(kCANOpenControl, 0, 9, direction) &&
                   SetFieldAndSend(kCANOpenControl, 0, 10, selector);
        }
        case supervisor::kPhaseDetect: return false;
        default: return true;
    }
}

}  // namespace jov::motion::host::control
