/*
 * Fills the model's power board from one cached object, which has two parameter layouts. Exchange
 * reads the object from the drive into the cache, FromCache picks the loader for the protocol
 * version and compares the two model copies, and Sync makes copy 1 equal to copy 0. Most numbers
 * pass through Read, which applies GetScale, so loading and GetDisplayValue share one scale table.
 * A parameter that cannot be read generally leaves its field as it was.
 */
#include "transfer/electrical/PowerBoardTransfer.h"

#include "config/cache/ObjectIds.h"
#include "config/cache/CacheEditor.h"
#include "config/values/FixedPointFormat.h"
#include "model/DriveModel.h"
#include "model/electrical/PowerBoard.h"

#include <string>

namespace jov::motion::drive::transfer::electrical {

namespace {

using jov::motion::drive::config::kPowerBoardConfig;
// The grouped layout of the board object starts at this protocol-version index.
constexpr int kGroupedLayoutVersion = 7;
// The board reports its thermal time constant and its current slew rate from these indexes on.
constexpr int kThermalTimeConstantVersion = 23;
constexpr int kCurrentSlewRateVersion = 28;

using model::electrical::PowerBoard;

}  // namespace

PowerBoardTransfer::PowerBoardTransfer(DriveController* drive, ITransferHost* host)
    : ClassTransfer(drive, kPowerBoardGroup, host)
{}

PowerBoard& PowerBoardTransfer::Board(int copy) const
{
    return GetModel(copy).GetElectrical().GetPowerBoard();
}

// One table covers both layouts, whose parameter numbers do not overlap in the loaders: legacy
// ones end at 45 and grouped ones start at 46. A parameter missing here is taken unscaled, so a
// new scaled parameter needs its case added.
double PowerBoardTransfer::GetScale(int, int parameter)
{
    switch (parameter) {
        case 6:
        case 7:
        case 8:
        case 11:
        case 12:
        case 15:
        case 45:
        case 52:
        case 53:
        case 54:
        case 55:
        case 57:
        case 58:
        case 59:
        case 60:
        case 86: return 0.1;
        case 13:
        case 14:
        case 81:
        case 82:
        case 83:
        case 84:
        case 85:
        case 87: return 0.01;
        case 25:
        case 35: return 1000.0;
        case 41:
        case 42:
        case 63:
        case 64: return 0.0001;
        case 61:
        case 62: return 0.001;
        case 65:
        case 66:
        case 67:
        case 68:
        case 69:
        case 71:
        case 73:
        case 75:
        case 77:
        case 79: return 1e-7;
        default: return 1.0;
    }
}

// Raw values are unsigned 16-bit, so nothing negative or above 65535 steps can be read: a raw 3250
// at parameter 52 gives 325.0. On failure the value is not touched, which lets callers pass a
// board field directly.
bool PowerBoardTransfer::Read(int parameter, double& value)
{
    unsigned short raw = 0;
    if (GetCacheEditor() == nullptr || !GetCacheEditor()->getValue<unsigned short>(kPowerBoardConfig, parameter, raw))
        return false;
    value = raw * GetScale(kPowerBoardConfig, parameter);
    return true;
}

bool PowerBoardTransfer::FromCache(int model)
{
    const int version = GetVersionIndex();
    // The loaders dereference the editor without a test of their own, so this check has to stay
    // ahead of them.
    if (GetConfigVersion() == nullptr || version == -1 || GetCacheEditor() == nullptr)
        return false;
    SelectModel(model);
    PowerBoard& board = Board(model);
    if (version >= kGroupedLayoutVersion)
        LoadGrouped(board);
    else
        LoadLegacy(board);
    // True means that the copies differ after this load. False can mean equal copies or that the
    // check above stopped the load, so it is not a success flag.
    return !(Board(0) == Board(1));
}

void PowerBoardTransfer::LoadGrouped(PowerBoard& board)
{
    config::CacheEditor& editor = *GetCacheEditor();
    unsigned short map = 0;
    // The high byte comes before the dot and the low byte after it, both in decimal without
    // padding: 0x0203 gives "2.3".
    if (editor.getValue<unsigned short>(kPowerBoardConfig, 46, map))
        board.version = std::to_string(map >> 8) + "." + std::to_string(map & 0xFF);
    editor.getValue<std::string>(kPowerBoardConfig, 47, board.boardName);
    editor.getValue<std::string>(kPowerBoardConfig, 48, board.version);
    editor.getValue<std::string>(kPowerBoardConfig, 49, board.serialNumber);
    editor.getValue<std::string>(kPowerBoardConfig, 50, board.buildDate);
    editor.getValue<std::string>(kPowerBoardConfig, 51, board.buildTime);

    Read(52, board.ratedBusVoltage);
    Read(53, board.hardwareUnderVoltage);
    Read(54, board.hardwareOverVoltage);
    Read(55, board.perUnitVoltage);

    unsigned short sense = 0;
    // For example 0x0305 sets mode 1, option A on, option B off and shunt type 3.
    if (editor.getValue<unsigned short>(kPowerBoardConfig, 56, sense)) {
        // Bit 1 keeps the mode the board had; otherwise bit 0 is the mode.
        if ((sense & 0x2) == 0)
            board.currentSenseMode = sense & 0x1;
        board.currentSenseOptionA = (sense & 0x4) != 0;
        board.currentSenseOptionB = (sense & 0x8) != 0;
        board.SetShuntType((sense >> 8) & 0x3);
    }

    Read(57, board.ratedPeakCurrent);
    Read(58, board.ratedContinuousCurrent);
    Read(59, board.overCurrentLevel);
    Read(60, board.maxMeasurableCurrent);
    double value = 0.0;
    // Values that go through a setter are read into a shared local and set only on success;
    // otherwise a failed read would pass on the previous parameter's number.
    if (Read(61, value))
        board.SetPeakHoldTime(value);
    if (Read(62, value))
        board.SetFoldbackTime(value);
    Read(63, board.dcCutoffFrequency);
    Read(64, board.rmsCutoffFrequency);
    Read(65, board.maxPwmPeriod);
    Read(66, board.minPwmPeriod);
    Read(67, board.nominalPwmPeriod);
    if (Read(68, value))
        board.SetDefaultPwmPeriod(value);

    // Five segments of PWM period and a word of two ratings in hundredths; a value that does not
    // read carries the previous segment's.
    double period = 0.0;
    unsigned short ratings = 0;
    for (int n = 0; n < 5; ++n) {
        Read(69 + 2 * n, period);
        editor.getValue<unsigned short>(kPowerBoardConfig, 70 + 2 * n, ratings);
        // The segments use parameters 69 to 78 in pairs. A ratings word of 0x5A64 gives 1.00 from
        // the low byte (100) and 0.90 from the high byte (90).
        board.AddSegment(n, period, (ratings & 0xFF) / 100.0, (ratings >> 8) / 100.0);
    }

    Read(79, board.maxShuntPwmPeriod);
    Read(82, board.continuousShuntCurrent);
    // A board without an internal shunt gives null, and its power and resistance are then not
    // read.
    if (model::electrical::Shunt* shunt = board.GetInternalShunt()) {
        Read(80, shunt->power);
        Read(81, shunt->resistance);
    }
    Read(83, board.driveDisableTemperature);
    Read(84, board.driveEnableTemperature);
    Read(85, board.ratedTemperature);
    if (GetVersionIndex() >= kThermalTimeConstantVersion)
        Read(86, board.thermalTimeConstant);
    Read(87, board.loadFilterEfficiency);
    // Read takes 16-bit values only, so this wider one is fetched directly and stays unscaled.
    if (GetVersionIndex() >= kCurrentSlewRateVersion)
        editor.getValue<unsigned int>(kPowerBoardConfig, 88, board.currentSlewRate);
}

void PowerBoardTransfer::LoadLegacy(PowerBoard& board)
{
    config::CacheEditor& editor = *GetCacheEditor();
    editor.getValue<std::string>(kPowerBoardConfig, 1, board.boardName);
    editor.getValue<std::string>(kPowerBoardConfig, 2, board.version);
    editor.getValue<std::string>(kPowerBoardConfig, 3, board.serialNumber);
    editor.getValue<std::string>(kPowerBoardConfig, 4, board.buildDate);
    editor.getValue<std::string>(kPowerBoardConfig, 5, board.buildTime);
    Read(6, board.ratedBusVoltage);
    Read(7, board.hardwareUnderVoltage);
    Read(8, board.hardwareOverVoltage);
    Read(11, board.ratedPeakCurrent);
    Read(12, board.ratedContinuousCurrent);
    double value = 0.0;
    if (Read(13, value))
        board.SetPeakHoldTime(value);
    if (Read(14, value))
        board.SetFoldbackTime(value);
    Read(15, board.overCurrentLevel);
    unsigned short sense = 0;
    if (editor.getValue<unsigned short>(kPowerBoardConfig, 19, sense)) {
        board.currentSenseMode = sense & 0x1;
        board.currentSenseOptionA = (sense & 0x2) != 0;
    }
    Read(27, board.driveDisableTemperature);
    Read(28, board.driveEnableTemperature);
    Read(29, board.ratedTemperature);
    unsigned short shuntType = 0;
    if (editor.getValue<unsigned short>(kPowerBoardConfig, 34, shuntType))
        board.SetShuntType(shuntType);
    Read(33, board.continuousShuntCurrent);
    if (model::electrical::Shunt* shunt = board.GetInternalShunt()) {
        Read(26, shunt->power);
        Read(32, shunt->resistance);
    }
    double frequency = 0.0;
    // Read as a double and scaled here: a cached 20 becomes 20000.
    if (editor.getValue<double>(kPowerBoardConfig, 35, frequency))
        board.SetDefaultPwmFrequency(frequency * GetScale(kPowerBoardConfig, 35));
    Read(41, board.dcCutoffFrequency);
    Read(42, board.rmsCutoffFrequency);
    Read(45, board.perUnitVoltage);
}

double PowerBoardTransfer::GetDisplayValue(int objectId, int parameter, double factor)
{
    SelectModel(1);
    const PowerBoard& board = Board(1);
    const model::electrical::Shunt* shunt = board.GetInternalShunt();
    double value = 0.0;
    // These numbers select a field whatever layout filled it: 7 shows the under-voltage level that
    // LoadGrouped reads from 53. Shunt values show 0 when there is no internal shunt.
    switch (parameter) {
        case 7: value = board.hardwareUnderVoltage; break;
        case 8: value = board.hardwareOverVoltage; break;
        case 11: value = board.ratedPeakCurrent; break;
        case 12: value = board.ratedContinuousCurrent; break;
        case 25: value = board.maxShuntFrequency; break;
        case 26: value = shunt != nullptr ? shunt->power : 0.0; break;
        case 32: value = shunt != nullptr ? shunt->resistance : 0.0; break;
        case 33: value = shunt != nullptr ? shunt->inductance : 0.0; break;
        case 35: value = board.GetDefaultPwmFrequency(); break;
        case 42: value = board.rmsCutoffFrequency; break;
        case 45: value = board.perUnitVoltage; break;
        case 83: value = board.driveDisableTemperature; break;
        case 84: value = board.driveEnableTemperature; break;
        case 85: value = board.ratedTemperature; break;
        case 86: value = board.thermalTimeConstant; break;
        default: return 0.0;
    }
    const config::FixedPointFormat* format = GetFormat(objectId, parameter);
    // Without a format the value is returned unrounded.
    return format != nullptr ? format->RoundForDisplay(value, GetScale(objectId, parameter), factor) : value;
}

// Only the cache is refreshed here; the model changes when FromCache runs afterwards.
bool PowerBoardTransfer::Exchange(bool wait)
{
    return TransferObject(kPowerBoardConfig, kDirectionRead, wait);
}

void PowerBoardTransfer::Sync()
{
    // Copies the whole board, so anything that differed in copy 1 is replaced and the comparison
    // in FromCache starts from equal copies.
    Board(1) = Board(0);
}

}  // namespace jov::motion::drive::transfer::electrical
