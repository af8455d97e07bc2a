#pragma once

#include "comm/IStorageTransfer.h"
#include "files/IStorageAreaAccess.h"

namespace jov::motion::host {

// The drive's storage areas 0 and 2 as a project file reads and writes them,
// through the controller's storage exchanges.
class ProjectStorageAreas : public persist::IStorageAreaAccess {
public:
    explicit ProjectStorageAreas(drive::IStorageTransfer& transfer) : transfer_(transfer) {}

    std::size_t GetStorageAreaSize(int area) const override
    {
        const int size = transfer_.GetStorageAreaSize(area);
        return size > 0 ? static_cast<std::size_t>(size) : 0;
    }
    bool ReadStorageArea(int area, std::vector<std::uint8_t>& bytes) override
    {
        bytes.assign(GetStorageAreaSize(area), 0);
        return !bytes.empty() && transfer_.ReadStorageArea(area, bytes.data(), bytes.size());
    }
    bool WriteStorageArea(int area, std::span<const std::uint8_t> bytes) override
    {
        return transfer_.WriteStorageArea(area, bytes.data(), bytes.size());
    }

private:
    drive::IStorageTransfer& transfer_;
};

}  // namespace jov::motion::host
