#pragma once

#include <string>

namespace jov::persist::motordb {

/// File name of the user's motor database.
inline constexpr const char* kUserDatabaseFileName = "JovMotorDb.xml";
/// File name of the default motor database, installed beside the program.
inline constexpr const char* kDefaultDatabaseFileName = "JOVMotorDBDefault.xml";

/// Where the user's database lives unless the user chose another file: kUserDatabaseFileName in
/// the writable application data folder (QStandardPaths::AppDataLocation). The folder may not
/// exist yet; saving creates it.
std::string DefaultUserDatabasePath();

/// The default database beside the running executable.
std::string DefaultDatabasePath();

}  // namespace jov::persist::motordb
