#include "firmware/IFirmwareFile.h"

#include <atomic>
#include <utility>

namespace jov::motion::host::FWDownload {
namespace {

std::atomic<std::int32_t> nextInstanceId{1};

}  // namespace

IFirmwareFile::IFirmwareFile(int kind) : instanceId_(nextInstanceId.fetch_add(1)), kind_(kind)
{}

void IFirmwareFile::SetError(std::string text)
{
    errorText_ = std::move(text);
    valid_ = false;
}

}  // namespace jov::motion::host::FWDownload
