#pragma once

#include "persist/motordb/xml/MotorRecords.h"

#include <QString>

#include <string>

namespace jov::mfcext::mvc {
class IFormSession;
}

namespace jov::setup::qor {

// Saves the motor the working drive model describes into the user's motor database: a new entry,
// or the entry of the same manufacturer and model names (matched without regard to the case of
// ASCII letters), updated in place.
class CurrentMotorExporter {
public:
    explicit CurrentMotorExporter(mfcext::mvc::IFormSession& session) : session_(session) {}

    // Stores the motor into the user list and writes the list to `path`; false, with the
    // database's error, when the file cannot be written.
    bool SaveCurrentMotor(const std::string& path);
    // Why the motor cannot be stored as it is without losing a value (the database keeps an
    // incremental encoder's resolution in whole lines) or being found again (a blank manufacturer
    // or model name); empty when it can.
    std::string UnstorableValue();
    void StoreCurrentMotor();
    // Whether the user list holds a motor of the current motor's manufacturer and model already
    // (the names compared without case), which a save replaces.
    bool IsInUserList() const;
    persist::motordb::motordbio::MotorEntry BuildRecord();
    void FillRecord(persist::motordb::motordbio::MotorEntry& entry);
    void FillMotorType(persist::motordb::motordbio::MotorEntry& entry);
    void FillFeedback(persist::motordb::motordbio::MotorEntry& entry);
    void FillHalls(persist::motordb::motordbio::MotorEntry& entry);

private:
    // The drive's own motor feedback encoder into the working copy, in place of another class
    // of encoder there; false when the drive has none.
    bool UseDriveEncoder();

    mfcext::mvc::IFormSession& session_;
};

// Takes a motor of the database over into the working drive model: motor type and data, brake,
// the motor feedback's encoder settings and the Hall settings.
class MotorRecordApplier {
public:
    explicit MotorRecordApplier(mfcext::mvc::IFormSession& session) : session_(session) {}

    // Whether the entry's feedback is the kind of encoder the drive's motor feedback is.
    bool IsCompatible(const persist::motordb::motordbio::MotorEntry& entry) const;
    // The range message of a value of the entry that the drive cannot hold, checked as the form
    // checks it when the value is typed; empty when there is none.
    QString RefusedValue(const persist::motordb::motordbio::MotorEntry& entry);
    // Manufacturer name, motor and feedback; false (only the manufacturer name set) when the
    // feedback is incompatible.
    bool Apply(const std::string& manufacturer, const persist::motordb::motordbio::MotorEntry& entry);
    void ApplyMotor(const persist::motordb::motordbio::MotorEntry& entry);
    void ApplyFeedback(const persist::motordb::motordbio::MotorEntry& entry);
    void ApplyHalls(bool hasHalls, const persist::motordb::motordbio::HallsSettings* halls);

private:
    // The drive's own motor feedback encoder into the working copy, in place of another class
    // of encoder there; false when the drive has none.
    bool UseDriveEncoder();

    mfcext::mvc::IFormSession& session_;
};

}  // namespace jov::setup::qor
