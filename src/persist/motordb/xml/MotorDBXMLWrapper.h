#pragma once

#include "persist/motordb/xml/MotorDbFileError.h"
#include "persist/motordb/xml/MotorRecords.h"

#include <memory>
#include <string>
#include <vector>

namespace jov::persist::motordb::motordbxmlwrapper {

/// The motor-database file library: reads and writes motor database files. One instance per
/// process, used from the user-interface thread only.
class MotorDBXMLWrapper {
public:
    /// The process-wide instance, created on first call.
    static MotorDBXMLWrapper* Instance();
    /// Frees the instance; a later Instance creates a new one.
    static void releaseInstance();

    /// The manufacturers of the file at `path`, with freshly created records that the caller then
    /// holds. Throws motordbio::MotorDbFileError when there is no file, it cannot be read, or it is
    /// damaged (the message names the line); nothing of a refused file is returned.
    std::vector<motordbio::MotorManufacturer> DeserializeXML(std::string path);

    /// Writes the list as the whole content of the file at `path`, creating its folder when
    /// needed. The file is replaced only once the new content is completely written, so a failed
    /// write leaves the previous file as it was. False on failure (GetLastError says why).
    bool WriteMotorDB(std::vector<motordbio::MotorManufacturer> manufacturers, std::string path);

    /// Why the last WriteMotorDB failed; empty after a success.
    const std::string& GetLastError() const noexcept { return lastError_; }

private:
    MotorDBXMLWrapper() = default;

    std::string lastError_;

    static std::unique_ptr<MotorDBXMLWrapper> instance_;
};

}  // namespace jov::persist::motordb::motordbxmlwrapper
