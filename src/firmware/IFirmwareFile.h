#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace jov::motion::host::FWDownload {

// The two formats of firmware file, as MakeFirmwareFile and the evaluation name them.
inline constexpr int kPackageFile = 0;  // ".fcf": a package header and any number of images
inline constexpr int kImageFile = 1;    // ".iff", ".iff2": one image

// A firmware package or image, read completely when it is constructed and afterwards only read.
// A failed read never throws: the object stays invalid and says why in its error text.
class IFirmwareFile {
public:
    IFirmwareFile(const IFirmwareFile&) = delete;
    IFirmwareFile& operator=(const IFirmwareFile&) = delete;
    virtual ~IFirmwareFile() = default;

    // The image's VERSION_INFO text, or the package's name.
    virtual std::string GetDescription() const = 0;

    // Taken from a process-wide counter at construction (the first object gets 1), so it
    // orders the images of a package by their position in the file.
    std::int32_t GetInstanceId() const { return instanceId_; }
    int GetKind() const { return kind_; }
    bool IsValid() const { return valid_; }
    // Why the read failed; empty for a valid file.
    const std::string& GetErrorText() const { return errorText_; }

protected:
    explicit IFirmwareFile(int kind);

    void SetValid(bool valid) { valid_ = valid; }
    void SetError(std::string text);

private:
    std::int32_t instanceId_;
    int kind_;
    bool valid_ = false;
    std::string errorText_;
};

}  // namespace jov::motion::host::FWDownload
