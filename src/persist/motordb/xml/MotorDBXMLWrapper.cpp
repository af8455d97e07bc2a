/*
 * Moves motor databases between disk and memory and leaves the XML itself to ParseMotorDatabase
 * and FormatMotorDatabase. Reading reports trouble by exception, whereas writing returns false and
 * stores a message, so callers handle the two directions differently.
 */
#include "persist/motordb/xml/MotorDBXMLWrapper.h"

#include "persist/motordb/xml/MotorDbXml.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace jov::persist::motordb::motordbxmlwrapper {

using motordbio::MotorDbFileError;
using motordbio::MotorManufacturer;

std::unique_ptr<MotorDBXMLWrapper> MotorDBXMLWrapper::instance_;

MotorDBXMLWrapper* MotorDBXMLWrapper::Instance()
{
    if (!instance_) {
        instance_.reset(new MotorDBXMLWrapper());
    }
    return instance_.get();
}

void MotorDBXMLWrapper::releaseInstance()
{
    // Pointers obtained from Instance dangle after this, and the stored error text is gone with
    // the object.
    instance_.reset();
}

std::vector<MotorManufacturer> MotorDBXMLWrapper::DeserializeXML(std::string path)
{
    std::error_code status;
    if (!std::filesystem::exists(path, status)) {
        throw MotorDbFileError(MotorDbFileError::Reason::NotFound, 0,
                               "Motor database file \"" + path + "\" does not exist.");
    }
    // A folder passes the existence check above. It is refused here because on Linux a folder may
    // open as a stream and fail only when read.
    if (!std::filesystem::is_regular_file(path, status)) {
        throw MotorDbFileError(MotorDbFileError::Reason::Unreadable, 0,
                               "Motor database file \"" + path + "\" is not a file.");
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw MotorDbFileError(MotorDbFileError::Reason::Unreadable, 0,
                               "Could not open motor database file \"" + path + "\": " + std::strerror(errno));
    }
    std::string content{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) {
        throw MotorDbFileError(MotorDbFileError::Reason::Unreadable, 0,
                               "Could not read motor database file \"" + path + "\".");
    }
    return motordbio::ParseMotorDatabase(content, path);
}

bool MotorDBXMLWrapper::WriteMotorDB(std::vector<MotorManufacturer> manufacturers, std::string path)
{
    lastError_.clear();
    if (path.empty()) {
        lastError_ = "No motor database file is chosen.";
        return false;
    }
    std::string document;
    try {
        // Formatting comes before any work on the disk, so a text that the format refuses leaves
        // neither a new folder nor a file behind.
        document = motordbio::FormatMotorDatabase(manufacturers);
    } catch (const std::invalid_argument& error) {
        lastError_ = error.what();
        return false;
    }
    const QString fileName = QString::fromStdString(path);
    // A bare name such as "a.xml" resolves against the working directory, so mkpath gets a full
    // folder path; it also succeeds when the folder exists already.
    const QString folder = QFileInfo(fileName).absolutePath();
    if (!QDir().mkpath(folder)) {
        lastError_ = "Could not create the folder \"" + folder.toStdString() + "\" for the motor database.";
        return false;
    }
    // QSaveFile writes beside the target and renames over it only when everything was written.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        lastError_ = "Could not write motor database file \"" + path + "\": " + file.errorString().toStdString();
        return false;
    }
    const auto size = static_cast<qint64>(document.size());
    // The rename happens in commit. A short write skips it, and the destructor of an uncommitted
    // QSaveFile discards the temporary file, so the old database stays in place.
    if (file.write(document.data(), size) != size || !file.commit()) {
        lastError_ = "Could not write motor database file \"" + path + "\": " + file.errorString().toStdString();
        return false;
    }
    return true;
}

}  // namespace jov::persist::motordb::motordbxmlwrapper
