/*
 * Builds the two database file paths as text, from the per-user data folder and from the folder of
 * the running program, without checking that either file exists.
 */
#include "persist/motordb/MotorDbPaths.h"

#include <QStandardPaths>
#include <QString>

#include <filesystem>
#include <system_error>

namespace jov::persist::motordb {

std::string DefaultUserDatabasePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return (std::filesystem::path(folder.toStdString()) / kUserDatabaseFileName).string();
}

std::string DefaultDatabasePath()
{
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    // When the link cannot be read, the working directory stands in for the program's folder; both
    // calls report through the error code instead of throwing.
    const std::filesystem::path folder = error ? std::filesystem::current_path(error) : executable.parent_path();
    return (folder / kDefaultDatabaseFileName).string();
}

}  // namespace jov::persist::motordb
