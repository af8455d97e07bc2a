#include "transfer/status/SignalsTransfer.h"

#include "comm/ObjectRequester.h"
#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigVersion.h"
#include "config/objects/CurrentParametersConfig.h"
#include "config/units/UnitCatalogue.h"
#include "config/values/FixedPointFormat.h"
#include "model/DriveModel.h"
#include "model/devices/SimpleDevices.h"
#include "transfer/FeedbackObject.h"
#include "transfer/TransferSet.h"

#include <stdexcept>
#include <vector>

namespace jov::motion::drive::transfer::status {
namespace {

using Row = SignalTable::Row;

constexpr std::array<int, 7> kSignalsDependencies{8, 11, 18, 30, 39, 57, 59};

// Objects and groups the table's rules name.
constexpr int kNoObject = 193;
constexpr int kBusVoltageObject = 7;
constexpr int kActiveConfigurationObject = 112;
constexpr int kAuxiliaryInputObject = 52;
constexpr int kBusSenseObject = 85;
constexpr int kDriveLevel = model::DriveModel::kDriveLevel;
constexpr int kNoGroup = kNoTransfer;

// Unit sources of column 7 that stand for the output unit of a drive-level source's calibration.
constexpr int kUnitOfSource3 = 8;
constexpr int kUnitOfSource4 = 9;

// The loop rows: position, velocity and current loop.
constexpr int kPositionLoopRow = 5;
constexpr int kVelocityLoopRow = 15;
constexpr int kCurrentLoopRow = 25;

// Filter stage n feeds signal 107 + n; the row whose unit it takes follows its location.
constexpr int kFirstStageSignal = 107;
constexpr int kStageSignalCount = 8;

// Control-signal kinds of the signal set.
constexpr int kAnalogOutputCount = 1;
constexpr int kAnalogInputCount = 0;
constexpr int kPwmInputKind = 11;
constexpr int kThermistorKind = 14;

double Resolution(const config::FixedPointFormat* format)
{
    return format != nullptr ? format->GetResolution() : 1.0;
}

std::int64_t NowTicks()
{
    return std::chrono::steady_clock::now().time_since_epoch().count();
}

}  // namespace

SignalsTransfer::SignalsTransfer(DriveController* drive, ITransferHost* host)
    : ClassTransfer(drive, kSignalsGroup, host), table_(SignalTable::ForProtocol(GetVersionIndex()))
{}

std::span<const int> SignalsTransfer::GetDependencies() const
{
    return kSignalsDependencies;
}

model::ScopeSignalTable& SignalsTransfer::Signals(int copy) const
{
    return GetModel(copy).GetStatus().signalTable;
}

SignalTable SignalsTransfer::GetTable() const
{
    std::lock_guard guard(tableLock_);
    return table_;
}

std::array<int, SignalTable::kSignalCount> SignalsTransfer::BaseUnitKinds()
{
    std::array<int, SignalTable::kSignalCount> kinds{};
    for (int id = 0; id < SignalTable::kSignalCount; ++id)
        kinds[static_cast<std::size_t>(id)] = SignalTable::BaseUnitSource(id);
    return kinds;
}

int SignalsTransfer::UnitKindOf(int signalId) const
{
    if (signalId < 0 || signalId >= SignalTable::kSignalCount)
        return -1;
    std::lock_guard guard(tableLock_);
    return unitKinds_[static_cast<std::size_t>(signalId)];
}

int SignalsTransfer::FindSignalId(int code) const
{
    std::lock_guard guard(tableLock_);
    return table_.FindSignalId(code);
}

double SignalsTransfer::GetScale(int objectId, int parameter)
{
    if (objectId == kBusSenseObject && parameter >= 0 && parameter <= 2)
        return 20.0;
    return ClassTransfer::GetScale(objectId, parameter);
}

int SignalsTransfer::ActiveConfiguration() const
{
    unsigned short configuration = 0;
    const config::CacheEditor* editor = GetCacheEditor();
    if (editor == nullptr || !editor->getField<unsigned short>(kActiveConfigurationObject, 0, 0, configuration))
        return 0;
    return configuration == 1 ? 1 : 0;
}

int SignalsTransfer::LoopRow(const model::DriveModel& model) const
{
    const auto& configuration = model.GetControl().driveConfiguration.GetConfiguration(ActiveConfiguration());
    if (configuration.IsPositionMode())
        return kPositionLoopRow;
    if (configuration.IsVelocityMode())
        return kVelocityLoopRow;
    return kCurrentLoopRow;
}

int SignalsTransfer::CalibrationUnitIndex(int driveSource) const
{
    const auto* calibration = GetSelectedModel().GetSourceCalibration(driveSource, kDriveLevel);
    if (calibration == nullptr || calibration->GetOutputUnit() == nullptr)
        return -1;
    const auto& catalogue = config::UnitCatalogue::Instance();
    std::int32_t unitId = -1;
    if (!catalogue.FindUnitId(*calibration->GetOutputUnit(), unitId))
        return -1;
    return catalogue.GetQuantityOfUnit(unitId);
}

int SignalsTransfer::FilterStageCount() const
{
    return GetVersionIndex() >= 10 ? 8 : 6;
}

bool SignalsTransfer::FromCache(int model)
{
    SelectModel(model);
    model::DriveModel& drive = GetSelectedModel();
    const int version = GetVersionIndex();
    const config::ConfigVersion* configVersion = GetConfigVersion();
    const auto& catalogue = config::UnitCatalogue::Instance();
    SignalTable table = SignalTable::ForProtocol(version);
    model::ScopeSignalTable& signals = Signals(model);

    // The kinds of the rows before a calibration's unit takes the place of 8 and 9.
    std::array<int, SignalTable::kSignalCount> kinds{};
    for (int id = 0; id < SignalTable::kSignalCount; ++id)
        kinds[static_cast<std::size_t>(id)] = table[id][SignalTable::UnitSource];
    const auto kindOf = [&kinds](int id) -> int& { return kinds[static_cast<std::size_t>(id)]; };

    // Units: a calibration's output unit or the unit the row names, as its catalogue position.
    const int unitOfSource3 = CalibrationUnitIndex(3);
    const int unitOfSource4 = CalibrationUnitIndex(4);
    for (int id = 0; id < SignalTable::kSignalCount; ++id) {
        Row& row = table[id];
        if (row[SignalTable::ScaleGroup] == kNoGroup)
            continue;
        if (row[SignalTable::UnitSource] == kUnitOfSource3 || row[SignalTable::UnitSource] == kUnitOfSource4) {
            const int unit = row[SignalTable::UnitSource] == kUnitOfSource3 ? unitOfSource3 : unitOfSource4;
            if (unit != -1)
                row[SignalTable::UnitSource] = unit;
        } else if (row[SignalTable::UnitId] != -1) {
            if (const int unit = catalogue.GetQuantityOfUnit(row[SignalTable::UnitId]); unit != -1)
                row[SignalTable::UnitSource] = unit;
        }
    }
    if (const model::WorkingUnits* units = drive.GetApplication().workingUnits.GetWorkingUnits()) {
        std::int32_t unitId = -1;
        if (const auto* unit = units->GetUnit(0, 0); unit != nullptr && catalogue.FindUnitId(*unit, unitId)) {
            table[71][SignalTable::UnitId] = unitId;
            table[72][SignalTable::UnitId] = unitId;
        }
    }

    auto setAvailable = [&](int id, bool available) { signals[id].SetAvailable(available ? 1 : 0); };
    auto setUnit = [&](int id, int unit) { signals[id].SetDefinitionWord(unit); };
    for (int id = 0; id < SignalTable::kSignalCount; ++id) {
        const Row& row = table[id];
        model::SignalsSettings& signal = signals[id];
        signal.SetSignalNumber(id);
        signal.SetDefinitionWord(row[SignalTable::UnitSource]);
        signal.SetAttribute(row[SignalTable::Signed] != 0 ? 1 : 0);
        signal.SetSizeCode(table.IsOneWord(id) ? 1 : 2);
        setAvailable(id, id != 0);
    }

    // What the protocol version offers.
    const model::electrical::PowerBoard& board = drive.GetElectrical().GetPowerBoard();
    if (version > 7) {
        for (int id : {32, 33, 34})
            setAvailable(id, false);
        setAvailable(94, board.currentSenseOptionA);
        setAvailable(95, board.currentSenseOptionB);
        for (int id : {97, 98, 118, 119, 120})
            setAvailable(id, true);
    } else {
        for (int id : {94, 95, 97, 98, 118, 119, 120})
            setAvailable(id, false);
    }
    if (version < 9)
        for (int id = 128; id <= 135; ++id)
            setAvailable(id, false);
    setAvailable(72, version > 1);
    for (int id : {13, 48, 49})
        setAvailable(id, version < 20);

    // The loop rows follow the active configuration's mode.
    const int loopRow = LoopRow(drive);
    for (int id : {1, 2, 121, 122, 123, 124, 125}) {
        for (int column : {SignalTable::ScaleGroup, SignalTable::UnitSource, SignalTable::UnitId})
            table[id][column] = table[loopRow][column];
        setUnit(id, table[loopRow][SignalTable::UnitSource]);
        kindOf(id) = kindOf(loopRow);
    }

    // The filter stages: each stage's signal takes the unit of the place it filters.
    for (int id : {4, 14, 23})
        setAvailable(id, false);
    const auto& configuration = drive.GetControl().driveConfiguration.GetConfiguration(ActiveConfiguration());
    const int stageCount = FilterStageCount();
    for (int stage = 0; stage < kStageSignalCount; ++stage) {
        const int id = kFirstStageSignal + stage;
        if (stage >= stageCount) {
            setAvailable(id, false);
            continue;
        }
        const int location = configuration.GetFilterLocation(stage);
        constexpr std::array<int, 7> kLocationRows{-1, 20, 9, 1, 28, 18, 8};
        const int sourceRow = location >= 1 && location <= 6 ? kLocationRows[static_cast<std::size_t>(location)] : -1;
        setAvailable(id, sourceRow != -1);
        if (sourceRow == -1)
            continue;
        table[id][SignalTable::UnitSource] = table[sourceRow][SignalTable::UnitSource];
        table[id][SignalTable::UnitId] = table[sourceRow][SignalTable::UnitId];
        setUnit(id, table[id][SignalTable::UnitSource]);
        kindOf(id) = kindOf(sourceRow);
        if (location >= 4) {
            constexpr std::array<int, 3> kFilteredSignals{23, 14, 4};
            const int filtered = kFilteredSignals[static_cast<std::size_t>(location - 4)];
            for (int column : {SignalTable::LowCode, SignalTable::HighCode, SignalTable::FormatParameter})
                table[filtered][column] = table[id][column];
            setAvailable(filtered, true);
        }
    }

    const model::electrical::Motor& motor = drive.GetElectrical().GetMotor();
    const bool linear = motor.linear != 0;
    table[31][SignalTable::UnitSource] = linear ? 18 : 14;
    table[31][SignalTable::UnitId] = linear ? 48 : 29;
    setUnit(31, table[31][SignalTable::UnitSource]);

    setAvailable(149, configVersion != nullptr &&
                          config::config::GetRedundantCurrentParametersOf(*configVersion) != nullptr);

    // What the drive's hardware offers.
    setAvailable(102, false);
    const model::DeviceSet& devices = drive.GetElectrical().GetDeviceSet();
    namespace kind = model::control::SourceKind;
    if (devices.GetDevice({kind::CommutationSensor, 0}, kDriveLevel) == nullptr &&
        devices.GetDevice({kind::CommutationSensor, 1}, kDriveLevel) == nullptr) {
        setAvailable(63, false);
        setAvailable(62, false);
    }
    const model::SignalSet& signalSet = drive.GetDigital().GetSignalSet();
    setAvailable(signalSet.FindSignal(kThermistorKind, 0) != nullptr ? 71 : 73, false);
    const int dynamics = motor.GetDynamics().GetKind();
    if (dynamics != model::electrical::MotorDynamics::kInduction)
        for (int id : {43, 36, 37, 38, 39})
            setAvailable(id, false);
    if (dynamics != model::electrical::MotorDynamics::kStepper || motor.commutated == 0)
        for (int id = 128; id <= 135; ++id)
            setAvailable(id, false);
    const int outputs = signalSet.GetSignalCount(kAnalogOutputCount);
    const int inputs = signalSet.GetSignalCount(kAnalogInputCount);
    for (int n = 0; n < 2; ++n) {
        setAvailable(48 + n, n < outputs);
        setAvailable(54 + n, n < outputs);
    }
    for (int n = 0; n < 4; ++n) {
        setAvailable(50 + n, n < inputs);
        setAvailable(54 + n, n < inputs);
    }
    if (signalSet.FindSignal(kPwmInputKind, 0) == nullptr)
        setAvailable(105, false);
    if (configVersion == nullptr || !configVersion->FindParameter(kAuxiliaryInputObject, 3))
        for (int id = 90; id <= 93; ++id)
            setAvailable(id, false);

    {
        std::lock_guard guard(tableLock_);
        table_ = table;
        unitKinds_ = kinds;
    }
    return !(Signals(0) == Signals(1));
}

void SignalsTransfer::Sync()
{
    Signals(1) = Signals(0);
}

double SignalsTransfer::ScaleOf(const Row& row)
{
    // A signal no group scales is taken as it is.
    const int group = row[SignalTable::ScaleGroup];
    if (group == kNoGroup || transferSet_ == nullptr)
        return 1.0;
    return transferSet_->GetScale(group, row[SignalTable::FormatObject], row[SignalTable::FormatParameter]);
}

bool SignalsTransfer::ReadCachedValue(const Row& row, double& value) const
{
    const config::CacheEditor* editor = GetCacheEditor();
    if (editor == nullptr)
        return false;
    const int object = row[SignalTable::FormatObject];
    const int parameter = row[SignalTable::FormatParameter];
    auto read = [&]<class T>(T cached) {
        if (!editor->getValue<T>(object, parameter, cached))
            return false;
        value = static_cast<double>(cached);
        return true;
    };
    switch (row[SignalTable::ValueType]) {
        case 1: return read(double{});
        case 3: return read(std::int32_t{});
        case 4: return read(std::uint32_t{});
        case 5: return read(std::int16_t{});
        case 6: return read(std::uint16_t{});
        default: return false;
    }
}

bool SignalsTransfer::Exchange(bool wait)
{
    std::vector<int> inUse;
    const model::ScopeSignalTable& signals = Signals(0);
    for (int id = 2; id < SignalTable::kSignalCount; ++id) {
        if (signals[id].IsInUse())
            inUse.push_back(id);
    }
    ReadSignalValues(inUse, wait);
    TakeSignalValues();
    return true;
}

// A signal whose value is read from its format parameter.
bool SignalsTransfer::IsReadable(const Row& row)
{
    const int type = row[SignalTable::ValueType];
    return type != 0 && type != 2 && row[SignalTable::FormatObject] != kNoObject;
}

void SignalsTransfer::ReadSignalValues(std::span<const int> ids, bool wait)
{
    const SignalTable table = GetTable();
    for (int id : ids) {
        if (id < 2 || id >= SignalTable::kSignalCount)
            continue;
        const Row& row = table[id];
        if (IsReadable(row))
            TransferParameter(row[SignalTable::FormatObject], row[SignalTable::FormatParameter], kDirectionRead, wait);
    }
}

LiveRead SignalsTransfer::PrepareSignalRead(std::span<const int> ids) const
{
    if (GetRequester() == nullptr || !IsDriveConnected())
        return {};
    const SignalTable table = GetTable();
    std::vector<LiveRead::Access> accesses;
    for (int id : ids) {
        if (id >= 2 && id < SignalTable::kSignalCount && IsReadable(table[id]))
            accesses.push_back({table[id][SignalTable::FormatObject], table[id][SignalTable::FormatParameter]});
    }
    return LiveRead(std::make_unique<host::comm::ObjectRequester>(*GetRequester()), std::move(accesses));
}

void SignalsTransfer::TakeSignalValues()
{
    SelectModel(0);
    const SignalTable table = GetTable();
    model::ScopeSignalTable& signals = Signals(0);
    const double velocityLoopRate = GetModel(0).GetElectrical().GetServoTiming().GetVelocityLoopRate();
    for (int id = 2; id < SignalTable::kSignalCount; ++id) {
        const Row& row = table[id];
        if (!signals[id].IsInUse() || !IsReadable(row))
            continue;
        double factor = 1.0;
        if ((id >= 5 && id <= 9) || id == 11 || id == 12 || (id >= 54 && id <= 57)) {
            factor = 1.0;
        } else if (id >= 14 && id <= 21) {
            factor = velocityLoopRate;
        } else if (id == 72) {
            factor = 0.25;
        } else {
            if (id >= 45 && id <= 47)
                RefreshBusVoltageWhenDue();
            factor = ScaleOf(row);
        }
        double value = 0.0;
        if (ReadCachedValue(row, value))
            signals[id].SetValue(value * factor);
    }
}

void SignalsTransfer::RefreshBusVoltage()
{
    TransferParameter(kBusVoltageObject, 0, kDirectionRead, false);
    double cached = 0.0;
    const config::CacheEditor* editor = GetCacheEditor();
    if (editor == nullptr || !editor->getValue<double>(kBusVoltageObject, 0, cached))
        return;
    model::DriveModel& drive = GetModel(0);
    drive.GetControl().powerBridgeStatus.values[0] = cached * drive.GetElectrical().GetPowerBoard().perUnitVoltage;
}

void SignalsTransfer::RefreshBusVoltageWhenDue()
{
    const std::int64_t now = NowTicks();
    const std::int64_t interval =
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(kBusVoltageInterval).count();
    std::int64_t last = lastBusVoltageRefresh_.load();
    if (now - last < interval || !lastBusVoltageRefresh_.compare_exchange_strong(last, now))
        return;
    RefreshBusVoltage();
}

int SignalsTransfer::CapturedSignal(int signalId) const
{
    const model::Device* device = GetSelectedModel().GetElectrical().GetDeviceSet().FindDeviceByType(signalId - 99);
    const auto* capture = dynamic_cast<const model::Device_HighSpeedCapture*>(device);
    if (capture == nullptr)
        return -1;
    const int source = capture->GetSource();
    return source >= 0 && source < SignalTable::kSignalCount ? source : -1;
}

double SignalsTransfer::ConvertToUserUnits(int signalId, double raw)
{
    if (signalId < 0 || signalId >= SignalTable::kSignalCount || transferSet_ == nullptr)
        return raw;
    // The set's lock first, as every caller that reloads the table holds it.
    const auto setGuard = transferSet_->Lock();
    const SignalTable table = GetTable();
    int rowId = signalId;
    if (signalId == 1 || signalId == 2) {
        rowId = LoopRow(GetSelectedModel());
    } else if (signalId == 4 || signalId == 13 || signalId == 14 || signalId == 23 ||
               (signalId >= kFirstStageSignal && signalId < kFirstStageSignal + kStageSignalCount)) {
        // By the kind of the place the signal filters: the unit column holds the calibration's
        // unit instead once the feedback has one.
        switch (UnitKindOf(signalId)) {
            case 4: rowId = kCurrentLoopRow; break;
            case kUnitOfSource3: rowId = kPositionLoopRow; break;
            case kUnitOfSource4: rowId = kVelocityLoopRow; break;
            default: break;
        }
    } else if (signalId >= 45 && signalId <= 47) {
        RefreshBusVoltageWhenDue();
    } else if (signalId >= 99 && signalId <= 101) {
        if (const int captured = CapturedSignal(signalId); captured != -1)
            rowId = captured;
    }
    const Row& row = table[rowId];
    const int group = row[SignalTable::ScaleGroup];
    if (group == kNoGroup)
        return raw;
    transferSet_->EnsureTransfer(group);
    const config::FixedPointFormat* format =
        transferSet_->GetFormat(group, row[SignalTable::FormatObject], row[SignalTable::FormatParameter]);
    if (format == nullptr)
        return raw;
    return Resolution(format) * GetExtraFactor(signalId) * raw * ScaleOf(row);
}

double SignalsTransfer::GetExtraFactor(int signalId)
{
    if (signalId < 0 || signalId >= SignalTable::kSignalCount)
        return 1.0;
    model::DriveModel& drive = GetSelectedModel();
    const double ratedPeakCurrent = drive.GetElectrical().GetPowerBoard().ratedPeakCurrent;
    auto inverseOwnScale = [&](double numerator) {
        const double scale = ScaleOf(GetTable()[signalId]);
        return scale != 0.0 ? numerator / scale : 0.0;
    };
    switch (signalId) {
        case 31: {
            const auto* magnet = dynamic_cast<const model::electrical::MotorMagnetDynamics*>(
                &drive.GetElectrical().GetMotor().GetDynamics());
            if (magnet != nullptr && magnet->GetKind() == model::electrical::MotorDynamics::kMagnet)
                return magnet->torqueConstant;
            return inverseOwnScale(1.0);
        }
        case 58: return inverseOwnScale(1.0);
        case 60: return inverseOwnScale(drive.GetElectrical().GetServoTiming().GetVelocityLoopRate());
        case 148: {
            FeedbackObjectRef feedback;
            try {
                feedback = ResolveFeedbackObject(GetDrive(), GetSelectedModelIndex(), 6);
            } catch (const std::out_of_range&) {
                return 0.0;  // the source names a port the drive does not have
            }
            int parameter = -1;
            switch (feedback.objectId) {
                case kIncrementalFeedbackObject1:
                case kIncrementalFeedbackObject2: parameter = 16; break;
                case kSerialEncoderObject: parameter = 15; break;
                case 150: parameter = 14; break;
                default: return 0.0;
            }
            double value = 0.0;
            if (GetCacheEditor() != nullptr)
                GetCacheEditor()->getValue<double>(feedback.objectId, parameter, value);
            return ratedPeakCurrent * value * 0.01;
        }
        case 149: return ratedPeakCurrent * 0.01;
        default: return 1.0;
    }
}

const model::electrical::Calibration_Linear* SignalsTransfer::GetSignalCalibration(int signalId)
{
    model::DriveModel& drive = GetSelectedModel();
    if (signalId >= 1 && signalId <= 3)
        return drive.GetFeedbackCalibration(ActiveConfiguration());
    if (signalId >= 4 && signalId <= 12)
        return drive.GetSourceCalibration(3, kDriveLevel);
    if (signalId >= 14 && signalId <= 21)
        return drive.GetSourceCalibration(4, kDriveLevel);
    if (signalId >= 23 && signalId <= 41)
        return drive.GetSourceCalibration(5, kDriveLevel);
    return nullptr;
}

int SignalsTransfer::GetSignalUnitIndex(int signalId)
{
    if (signalId < 0 || signalId >= SignalTable::kSignalCount)
        return -1;
    const Row row = SignalTable::ForProtocol(GetVersionIndex())[signalId];
    if (row[SignalTable::UnitSource] == kUnitOfSource3)
        return CalibrationUnitIndex(3);
    if (row[SignalTable::UnitSource] == kUnitOfSource4)
        return CalibrationUnitIndex(4);
    return row[SignalTable::UnitId] != -1
               ? config::UnitCatalogue::Instance().GetQuantityOfUnit(row[SignalTable::UnitId])
               : -1;
}

}  // namespace jov::motion::drive::transfer::status
