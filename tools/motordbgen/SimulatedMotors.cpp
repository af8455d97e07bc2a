/*
 * Builds motor-database records in memory from the settings of simulated drives.
 * SimulatedMotorDatabase gathers one entry per motor under a single manufacturer, and
 * SimulatedMotorEntry makes each entry from a motor record, a feedback record and, where they
 * apply, Hall settings. The records are chosen by motor kind and serial encoder number, and the
 * templates fill the fields that several record types share by name. No state is kept between
 * calls.
 */
#include "motordbgen/SimulatedMotors.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <numbers>
#include <stdexcept>

namespace jov::motion::tools {

namespace {

namespace db = ::jov::persist::motordb::motordbio;
using drivesim::MotorKind;

// The turns a serial encoder of the simulated drive reports beside its position within a turn.
constexpr int kSerialMultiTurnBits = 12;
constexpr int kSerialMostTotalBits = 31;

// Sets the unit of ke but not its value: MotorRecord adds ke and the inductance afterwards, and
// must give ke in volts per 1000 rpm to match.
template <class Record>
void FillCommon(Record& record, const drivesim::SimulationSettings& settings)
{
    record.temperatureUnit = "C";
    record.maxTemperature = drivesim::kSimulatedMotorMaxTemperature;
    record.maxSpeed = drivesim::NoLoadSpeedRpm(settings);
    record.peakCurrent = settings.hardware.currentScale;
    record.continuousCurrent = settings.hardware.currentScale / 2.0;
    record.inertia = settings.motor.inertia;
    record.noBrake = 1;
    record.resistance = settings.motor.resistance;
    record.kt = settings.motor.torqueConstant;
    record.ktUnits = "N-m/A";
    record.keUnits = "V/Krpm";
}

// The kind decides the record type and which inductance is used: the d-axis value for a brushed
// motor, the q-axis value for a brushless one. Both are scaled by 1000, so 0.002 is stored as 2.
// Poles are counted singly, so 4 pole pairs give 8.
std::shared_ptr<db::MotorType> MotorRecord(const drivesim::SimulationSettings& settings)
{
    const drivesim::MotorParameters& motor = settings.motor;
    if (motor.kind == MotorKind::BrushedDc) {
        auto record = std::make_shared<db::PermanentMagnetBrush>();
        FillCommon(*record, settings);
        record->inductance = motor.inductanceD * 1000.0;
        record->ke = drivesim::BackEmfVoltsPerKrpm(settings);
        return record;
    }
    auto record = std::make_shared<db::PermanentMagnetBrushless>();
    FillCommon(*record, settings);
    record->poles = 2 * motor.polePairs;
    record->inductance = motor.inductanceQ * 1000.0;
    record->ke = drivesim::BackEmfVoltsPerKrpm(settings);
    return record;
}

template <class Record>
std::shared_ptr<Record> SerialLayout(const drivesim::DriveHardware& hardware)
{
    auto record = std::make_shared<Record>();
    // The turn bits give way when the position bits leave too little room: 17 position bits keep
    // all 12 (29 in total), while 24 leave only 7 (31 in total).
    const int multiTurn = std::min(kSerialMultiTurnBits, kSerialMostTotalBits - hardware.serialBits);
    record->singleTurnDataWidth = hardware.serialBits;
    record->singleTurnResolution = hardware.serialBits;
    record->multiTurnDataWidth = multiTurn;
    record->multiTurnResolution = multiTurn;
    return record;
}

std::shared_ptr<db::FeedbackType> FeedbackRecord(const drivesim::SimulationSettings& settings)
{
    const drivesim::DriveHardware& hardware = settings.hardware;
    switch (hardware.serialEncoder) {
        case 0: {
            auto record = std::make_shared<db::IncrementalEncoder>();
            record->hasHalls = settings.motor.kind == MotorKind::Brushless ? 1 : 0;
            record->hasIndex = 1;
            record->resolution = hardware.encoderLines;
            return record;
        }
        case 1: {
            auto record = SerialLayout<db::BiSS_C>(hardware);
            // 12 turn bits give 4096 turns; with none left the shift still gives 1.
            record->turns = 1 << record->multiTurnDataWidth;
            record->totalBits = record->singleTurnResolution + record->multiTurnResolution;
            return record;
        }
        case 2: return SerialLayout<db::EnDat2_2>(hardware);
        case 3: return SerialLayout<db::Tamagawa>(hardware);
        // The caller stores this null as it is, so code reading an entry must allow for a missing
        // feedback record.
        default: return nullptr;
    }
}

}  // namespace

db::MotorEntry SimulatedMotorEntry(const drivesim::SimulationSettings& settings, const std::string& name)
{
    db::MotorEntry entry;
    entry.name = name;
    entry.motorType = MotorRecord(settings);
    entry.feedbackType = FeedbackRecord(settings);
    // The Hall sensors of a brushless motor with an incremental encoder, 120 degrees apart; their
    // offset is where sensor A rises, as a host's Hall table names it within 60 degrees of 0.
    if (settings.motor.kind == MotorKind::Brushless && settings.hardware.serialEncoder == 0) {
        // Made under the same condition that sets hasHalls in FeedbackRecord; change the two
        // together.
        entry.halls = std::make_shared<db::HallsSettings>();
        entry.halls->phaseAngle = 1;
        // remainder brings the angle into -180 to 180, so 330 becomes -30 and is kept, while 90
        // lies outside the 60 degrees and is stored as 0.
        const double angle = std::remainder(settings.hardware.hallAngle, 360.0);
        entry.halls->offset = std::abs(angle) <= 60.0 ? angle : 0.0;
    }
    return entry;
}

std::vector<db::MotorManufacturer> SimulatedMotorDatabase(const std::vector<std::filesystem::path>& motorFiles)
{
    db::MotorManufacturer maker;
    maker.name = kSimulatedMotorMaker;
    maker.motors.push_back(SimulatedMotorEntry(drivesim::ShippedMotor(), kDefaultSimulatedMotor));
    for (const std::filesystem::path& file : motorFiles) {
        std::ifstream in(file);
        // One unreadable file ends the whole call, so a caller never gets a list with motors
        // missing.
        if (!in)
            throw std::runtime_error("cannot read " + file.string());
        maker.motors.push_back(
            SimulatedMotorEntry(drivesim::ReadMotorFile(in, file.filename().string()), file.stem().string()));
    }
    return {std::move(maker)};
}

}  // namespace jov::motion::tools
