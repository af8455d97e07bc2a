#include "persist/motordb/MotorDatabase.h"

#include "persist/motordb/ManufacturerMerge.h"
#include "persist/motordb/xml/MotorDBXMLWrapper.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace jov::persist::motordb {

using motordbio::MotorDbFileError;
using motordbio::MotorEntry;
using motordbio::MotorManufacturer;
using motordbxmlwrapper::MotorDBXMLWrapper;

std::unique_ptr<MotorDatabase> MotorDatabase::instance_;

MotorDatabase& MotorDatabase::Instance()
{
    if (!instance_) {
        instance_.reset(new MotorDatabase());
    }
    return *instance_;
}

void MotorDatabase::ReleaseInstance()
{
    MotorDBXMLWrapper::releaseInstance();
    instance_.reset();
}

MotorDatabase::ReadResult MotorDatabase::Read(const std::string& path, ManufacturerList& manufacturers)
{
    try {
        manufacturers = MotorDBXMLWrapper::Instance()->DeserializeXML(path);
        return ReadResult::Read;
    } catch (const MotorDbFileError& error) {
        lastError_ = error.what();
        return error.GetReason() == MotorDbFileError::Reason::NotFound ? ReadResult::Missing : ReadResult::Failed;
    }
}

bool MotorDatabase::Load(const std::string& path, bool append)
{
    lastError_.clear();
    ManufacturerList loaded;
    switch (Read(path, loaded)) {
        case ReadResult::Read: break;
        case ReadResult::Missing:
            // No file yet: the user's database starts empty there and the first save creates it.
            if (!append) {
                userList_.clear();
                path_ = path;
                damage_.clear();
            }
            return false;
        case ReadResult::Failed:
            // The file is the database still: showing or saving the previous list there would
            // pass another database off as this one, or overwrite what the file holds.
            if (!append) {
                userList_.clear();
                path_ = path;
                damage_ = lastError_;
            }
            return false;
    }
    if (append) {
        MergeManufacturerLists(std::move(loaded), defaultList_);
    } else {
        userList_.clear();
        MergeManufacturerLists(std::move(loaded), userList_);
        path_ = path;
        damage_.clear();
    }
    return true;
}

bool MotorDatabase::Save()
{
    lastError_.clear();
    if (path_.empty()) {
        lastError_ = "No motor database file is chosen.";
        return false;
    }
    if (IsDamaged()) {
        lastError_ = damage_ + "\nThe file was not overwritten.";
        return false;
    }
    MotorDBXMLWrapper* files = MotorDBXMLWrapper::Instance();
    if (!files->WriteMotorDB(userList_, path_)) {
        lastError_ = files->GetLastError();
        return false;
    }
    return true;
}

bool MotorDatabase::SaveAs(const std::string& path)
{
    if (path != path_) {
        // The list is written as it is, but never over a file that cannot be read unasked.
        ManufacturerList present;
        if (Read(path, present) == ReadResult::Failed) {
            lastError_ += "\nThe file was not overwritten.";
            return false;
        }
        path_ = path;
        damage_.clear();
    }
    return Save();
}

bool MotorDatabase::Open(const std::string& path)
{
    if (!path_.empty() && path == path_) {
        return !IsDamaged();
    }
    if (Load(path, false)) {
        return true;
    }
    return !IsDamaged() && path_ == path;
}

std::string MotorDatabase::KeepDamagedCopy()
{
    lastError_.clear();
    if (!IsDamaged()) {
        return {};
    }
    std::error_code status;
    for (int number = 1; number < 1000; ++number) {
        const std::string copy = path_ + ".bak" + (number > 1 ? std::to_string(number) : std::string());
        if (std::filesystem::exists(copy, status)) {
            continue;
        }
        if (!std::filesystem::copy_file(path_, copy, std::filesystem::copy_options::none, status)) {
            lastError_ = "Could not keep a copy of the motor database file \"" + path_ + "\" as \"" + copy +
                         "\": " + status.message();
            return {};
        }
        damage_.clear();
        return copy;
    }
    lastError_ = "Could not keep a copy of the motor database file \"" + path_ + "\": too many copies exist.";
    return {};
}

bool MotorDatabase::Import(const std::string& path)
{
    lastError_.clear();
    if (path_.empty()) {
        lastError_ = "No motor database is open to import into.";
        return false;
    }
    if (IsDamaged()) {
        lastError_ = damage_ + "\nNothing was imported.";
        return false;
    }
    ManufacturerList loaded;
    if (Read(path, loaded) != ReadResult::Read) {
        return false;
    }
    MergeManufacturerLists(std::move(loaded), userList_);
    return Save();
}

void MotorDatabase::RemoveManufacturer(const std::string& name)
{
    const auto found = std::find_if(userList_.begin(), userList_.end(),
                                    [&](const MotorManufacturer& manufacturer) { return manufacturer.name == name; });
    if (found != userList_.end()) {
        userList_.erase(found);
    }
}

void MotorDatabase::RemoveMotor(MotorManufacturer& manufacturer, const std::string& name)
{
    const auto found = std::find_if(manufacturer.motors.begin(), manufacturer.motors.end(),
                                    [&](const MotorEntry& motor) { return motor.name == name; });
    if (found != manufacturer.motors.end()) {
        manufacturer.motors.erase(found);
    }
}

}  // namespace jov::persist::motordb
