#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Builders for the text of firmware headers, images and packages, so that each test writes
// only what it changes.
namespace jov::motion::host::FWDownload::testing {

// The fields of a header in file order; Set replaces a field or adds it at the end.
class HeaderFields {
public:
    HeaderFields(std::initializer_list<std::pair<std::string, std::string>> fields) : fields_(fields) {}

    HeaderFields& Set(const std::string& key, const std::string& value)
    {
        for (auto& field : fields_) {
            if (field.first == key) {
                field.second = value;
                return *this;
            }
        }
        fields_.emplace_back(key, value);
        return *this;
    }

    HeaderFields& Remove(const std::string& key)
    {
        std::erase_if(fields_, [&](const auto& field) { return field.first == key; });
        return *this;
    }

    // The block, each field written "KEY = value", or "KEY =" when the value is empty (a
    // blank after "=" would be a value of its own).
    std::string Block() const
    {
        std::string text = "[HEADER_BEGIN]\n";
        for (const auto& [key, value] : fields_) {
            text += key + (value.empty() ? " =" : " = " + value) + "\n";
        }
        return text + "[HEADER_END]\n";
    }

private:
    std::vector<std::pair<std::string, std::string>> fields_;
};

// A valid image header: a Main 1 image for EtherCAT and CANopen with incremental and BiSS feedback.
inline HeaderFields ImageFields(const std::string& lengthBytes = "4")
{
    return {
        {"BOOTLOADER_REQUIREMENTS", "N/A"},
        {"VERSION_INFO", "Main_Core1 3.2.0.7"},
        {"FILE_TYPE", "7"},
        {"HARDWARE_INFO", "CB-100"},
        {"COMM_INFO", "ECAT,COC"},
        {"FEEDBACK_INFO", "IB"},
        {"LENGTH_BYTES", lengthBytes},
        {"TRANSMISSION_SIZE_BYTES", "4096"},
        {"START_SESSION_ID", "0x10"},
        {"INTER_SESSION_ID", "20"},
        {"END_SESSION_ID", "0xFFFFFFFF"},
    };
}

inline HeaderFields PackageFields()
{
    return {
        {"BOOTLOADER_REQUIREMENTS", "Boot 2.1"},
        {"NAME", "Axis.fcf"},
        {"BUILD_TIME_INFO", "2024-03-01 12:00"},
    };
}

// One image section: header, marker, data and end line.
inline std::string ImageSection(const HeaderFields& fields, const std::string& data)
{
    std::string text = fields.Block() + "[FILE_BEGIN]";
    text += '\0';
    return text + data + "[FILE END]\n";
}

// An image of the given type, networks and feedback kinds with four bytes of data.
inline std::string Image(const std::string& fileType, const std::string& commInfo, const std::string& feedbackInfo,
                         const std::string& hardware = "CB-100", const std::string& version = "Main 3.2.0.0")
{
    return ImageSection(ImageFields()
                            .Set("FILE_TYPE", fileType)
                            .Set("COMM_INFO", commInfo)
                            .Set("FEEDBACK_INFO", feedbackInfo)
                            .Set("HARDWARE_INFO", hardware)
                            .Set("VERSION_INFO", version),
                        "DATA");
}

// A package holding the given image sections and its end line.
inline std::string Package(const std::vector<std::string>& images, const HeaderFields& fields = PackageFields())
{
    std::string text = fields.Block();
    for (const std::string& image : images) {
        text += image;
    }
    return text + "[FILE END]\n";
}

// A folder of its own for one test, removed with everything in it at the end.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qor-firmware-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create a temporary folder");
        }
        path_ = pattern;
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    const std::filesystem::path& Path() const { return path_; }

    // Writes a file below the folder, creating the folders on its way; returns its path.
    std::filesystem::path Write(const std::filesystem::path& relative, const std::string& content) const
    {
        const std::filesystem::path path = path_ / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

private:
    std::filesystem::path path_;
};

}  // namespace jov::motion::host::FWDownload::testing
