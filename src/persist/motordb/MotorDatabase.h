#pragma once

#include "persist/motordb/xml/MotorRecords.h"

#include <memory>
#include <string>
#include <vector>

namespace jov::persist::motordb {

/// The process-wide motor database: the user's database, which the motor forms browse, edit,
/// import into and save, and the default database that ships beside the program, loaded for
/// reference. Used from the user-interface thread only; it takes no lock.
class MotorDatabase {
public:
    using ManufacturerList = std::vector<motordbio::MotorManufacturer>;

    /// The database, created empty on first call.
    static MotorDatabase& Instance();
    /// Releases the file library's instance and the database with both lists; a later Instance
    /// starts a new, empty one. Called once at exit.
    static void ReleaseInstance();

    /// Reads a database file and merges it (manufacturers and motors matched without regard to
    /// case; entries already present win).
    ///
    /// Without `append` the file is the user's database: on success the user list is replaced by
    /// the file's content and the path becomes the database's path. A file that does not exist
    /// yet is a new, empty database: the list is emptied and the path taken, and the answer is
    /// false (GetLastError says so). A file that cannot be read or is damaged is the database
    /// all the same, but an unreadable one: the list is emptied (nothing of another file is shown
    /// as its content), the path taken, and IsDamaged holds until KeepDamagedCopy, so that no
    /// Save, SaveAs on that path or Import overwrites the file unasked.
    ///
    /// With `append` the file is merged into the default list, and the user list and path stay
    /// as they are; a file that cannot be read changes nothing.
    bool Load(const std::string& path, bool append);

    /// Writes the user list to the database's path; false when that fails, no path is set or the
    /// file there could not be read (IsDamaged).
    bool Save();
    /// Takes `path` as the database's path, then saves the user list there. Refused (false,
    /// nothing written) when `path` is another file that exists but cannot be read.
    bool SaveAs(const std::string& path);
    /// Makes `path` the user's database, reading it unless it is the open one already. False
    /// when the file could not be read (a missing file is a new, empty database: true).
    bool Open(const std::string& path);

    /// Reads a file, merges it into the user list and saves the user list to the database's path.
    /// Refused (false, nothing read) while no database path is set or the database could not be
    /// read. A file that cannot be read or is damaged merges nothing. Answers the result of the
    /// save.
    bool Import(const std::string& path);

    /// Whether the user's database file exists but could not be read; GetDamage says why.
    bool IsDamaged() const noexcept { return !damage_.empty(); }
    /// Why the user's database file could not be read (its name and, for damage, the line);
    /// empty while it could.
    const std::string& GetDamage() const noexcept { return damage_; }
    /// Copies the unreadable database file beside itself ("<file>.bak", or "<file>.bak2" and so
    /// on when that exists: no backup is overwritten), after which the database may be saved over
    /// it. Answers the copy's path, empty when the copy failed (GetLastError says why).
    std::string KeepDamagedCopy();

    /// Removes the first manufacturer of the user list whose name equals `name` byte for byte,
    /// with its motors. Nothing happens when there is none.
    void RemoveManufacturer(const std::string& name);
    /// Removes the first motor of `manufacturer` whose name equals `name` byte for byte.
    static void RemoveMotor(motordbio::MotorManufacturer& manufacturer, const std::string& name);

    ManufacturerList& GetUserList() noexcept { return userList_; }
    const ManufacturerList& GetUserList() const noexcept { return userList_; }
    ManufacturerList& GetDefaultList() noexcept { return defaultList_; }
    const ManufacturerList& GetDefaultList() const noexcept { return defaultList_; }
    /// The file of the user's database; empty until Load without append or SaveAs sets it.
    const std::string& GetPath() const noexcept { return path_; }

    /// Why the last Load, Save, SaveAs or Import failed; empty after a success.
    const std::string& GetLastError() const noexcept { return lastError_; }

private:
    MotorDatabase() = default;

    enum class ReadResult { Read, Missing, Failed };

    /// Reads a file through the file library, keeping the error when it cannot.
    ReadResult Read(const std::string& path, ManufacturerList& manufacturers);

    ManufacturerList userList_;
    ManufacturerList defaultList_;
    std::string path_;
    std::string lastError_;
    std::string damage_;

    static std::unique_ptr<MotorDatabase> instance_;
};

}  // namespace jov::persist::motordb
