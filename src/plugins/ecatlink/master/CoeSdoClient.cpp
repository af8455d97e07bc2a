#include "plugins/ecatlink/master/CoeSdoClient.h"

#include "plugins/ecatlink/master/EcatWire.h"

#include <algorithm>
#include <cstring>

namespace jov::motion::fieldbus::ecatlink {

namespace {

constexpr std::size_t kCommandAt = 0;
constexpr std::size_t kIndexAt = 1;
constexpr std::size_t kSubIndexAt = 3;
constexpr std::size_t kDataAt = 4;

// An SDO request of bytes after its CoE header, starting with the command byte.
std::vector<std::uint8_t> Request(std::uint8_t command, std::size_t bytes = coe::SdoHeaderSize)
{
    std::vector<std::uint8_t> request(coe::HeaderSize + bytes, 0);
    PutLe16(request.data(), static_cast<std::uint16_t>(coe::ServiceSdoRequest << coe::ServiceShift));
    request[coe::HeaderSize + kCommandAt] = command;
    return request;
}

// A request that names the object: the 8-byte SDO header, then room for extra data.
std::vector<std::uint8_t> ObjectRequest(std::uint8_t command, std::uint16_t index, std::uint8_t subIndex,
                                        std::size_t extra = 0)
{
    std::vector<std::uint8_t> request = Request(command, coe::SdoHeaderSize + extra);
    PutLe16(request.data() + coe::HeaderSize + kIndexAt, index);
    request[coe::HeaderSize + kSubIndexAt] = subIndex;
    return request;
}

std::uint8_t Specifier(std::uint8_t command)
{
    return command & coe::SpecifierMask;
}

}  // namespace

CoeSdoClient::CoeSdoClient(Mailbox& mailbox, EcatErrorList& errors, int position, std::size_t mailboxOutSize)
    : mailbox_(mailbox), errors_(errors), position_(position), mailboxOutSize_(mailboxOutSize)
{}

bool CoeSdoClient::Fault(std::uint32_t abortCode)
{
    errors_.Push(
        {std::chrono::steady_clock::now(), position_, index_, subIndex_, EcatError::Kind::Protocol, abortCode});
    return false;
}

bool CoeSdoClient::NamesObject(const std::vector<std::uint8_t>& response) const
{
    return GetLe16(response.data() + kIndexAt) == index_ && response[kSubIndexAt] == subIndex_;
}

bool CoeSdoClient::Exchange(const std::vector<std::uint8_t>& request, std::vector<std::uint8_t>& response,
                            std::chrono::microseconds timeout)
{
    std::vector<std::uint8_t> payload;
    if (!mailbox_.Send(mbx::TypeCoe, request) || !mailbox_.Receive(payload, timeout))
        return false;
    const bool isSdoResponse = payload.size() >= coe::HeaderSize + coe::SdoHeaderSize &&
                               (GetLe16(payload.data()) >> coe::ServiceShift) == coe::ServiceSdoResponse;
    if (!isSdoResponse)
        return Fault(abort_code::GeneralError);
    response.assign(payload.begin() + coe::HeaderSize, payload.end());
    if (Specifier(response[kCommandAt]) == coe::AbortTransfer) {
        errors_.Push({std::chrono::steady_clock::now(), position_, index_, subIndex_, EcatError::Kind::SdoAbort,
                      GetLe32(response.data() + kDataAt)});
        return false;
    }
    return true;
}

bool CoeSdoClient::Upload(std::uint16_t index, std::uint8_t subIndex, std::uint8_t* data, int& size,
                          std::chrono::microseconds timeout)
{
    index_ = index;
    subIndex_ = subIndex;
    const auto capacity = static_cast<std::size_t>(std::max(size, 0));
    mailbox_.Drain();

    std::vector<std::uint8_t> response;
    if (!Exchange(ObjectRequest(coe::UploadInitiateRequest, index, subIndex), response, timeout))
        return false;
    const std::uint8_t command = response[kCommandAt];
    if (Specifier(command) != coe::UploadInitiateResponse || !NamesObject(response))
        return Fault(abort_code::CommandSpecifierUnknown);

    if ((command & coe::FlagExpedited) != 0) {
        const std::size_t unused =
            (command & coe::FlagSizeIndicated) != 0 ? (command >> coe::ExpeditedUnusedShift) & 3 : 0;
        const std::size_t bytes = 4 - unused;
        if (bytes > capacity)
            return Fault(abort_code::LengthTooHigh);
        std::memcpy(data, response.data() + kDataAt, bytes);
        size = static_cast<int>(bytes);
        return true;
    }

    // Normal transfer: the complete size, then as much data as the mailbox held.
    const std::size_t total = GetLe32(response.data() + kDataAt);
    if (total > capacity)
        return Fault(abort_code::LengthTooHigh);
    std::size_t received = std::min(response.size() - coe::SdoHeaderSize, total);
    std::memcpy(data, response.data() + coe::SdoHeaderSize, received);

    std::uint8_t toggle = 0;
    bool last = received == total;
    while (!last) {
        if (!Exchange(ObjectRequest(static_cast<std::uint8_t>(coe::UploadSegmentRequest | toggle), index, subIndex),
                      response, timeout))
            return false;
        const std::uint8_t segment = response[kCommandAt];
        if (Specifier(segment) != coe::UploadSegmentResponse)
            return Fault(abort_code::CommandSpecifierUnknown);
        if ((segment & coe::FlagToggle) != toggle)
            return Fault(abort_code::ToggleBitNotAlternated);
        // Segments shorter than 7 bytes are padded; the command tells how much is padding.
        const std::size_t carried = response.size() - 1;
        const std::size_t bytes =
            carried <= coe::MinSegmentData ? coe::MinSegmentData - ((segment >> coe::SegmentUnusedShift) & 7) : carried;
        if (bytes > carried || received + bytes > total)
            return Fault(abort_code::LengthTooHigh);
        std::memcpy(data + received, response.data() + 1, bytes);
        received += bytes;
        last = (segment & coe::FlagLastSegment) != 0;
        toggle ^= coe::FlagToggle;
    }
    if (received != total)
        return Fault(abort_code::LengthTooLow);
    size = static_cast<int>(total);
    return true;
}

bool CoeSdoClient::Download(std::uint16_t index, std::uint8_t subIndex, const std::uint8_t* data, int size,
                            std::chrono::microseconds timeout)
{
    index_ = index;
    subIndex_ = subIndex;
    if (size < 0 || mailboxOutSize_ < coe::InitiateOverhead + 1)
        return false;
    const auto total = static_cast<std::size_t>(size);
    mailbox_.Drain();

    std::vector<std::uint8_t> response;
    const auto acknowledged = [&](std::uint8_t expected, bool initiate) {
        if (response[kCommandAt] != expected || (initiate && !NamesObject(response)))
            return Fault(abort_code::CommandSpecifierUnknown);
        return true;
    };

    if (total <= 4) {
        const auto command =
            static_cast<std::uint8_t>(coe::DownloadInitiateRequest | coe::FlagExpedited | coe::FlagSizeIndicated |
                                      ((4 - total) << coe::ExpeditedUnusedShift));
        std::vector<std::uint8_t> request = ObjectRequest(command, index, subIndex);
        if (total > 0)
            std::memcpy(request.data() + coe::HeaderSize + kDataAt, data, total);
        return Exchange(request, response, timeout) && acknowledged(coe::DownloadInitiateResponse, true);
    }

    // Normal transfer with as much data as one mailbox takes, then segments.
    const std::size_t first = std::min(total, mailboxOutSize_ - coe::InitiateOverhead);
    std::vector<std::uint8_t> request =
        ObjectRequest(coe::DownloadInitiateRequest | coe::FlagSizeIndicated, index, subIndex, first);
    PutLe32(request.data() + coe::HeaderSize + kDataAt, static_cast<std::uint32_t>(total));
    std::memcpy(request.data() + coe::HeaderSize + coe::SdoHeaderSize, data, first);
    if (!Exchange(request, response, timeout) || !acknowledged(coe::DownloadInitiateResponse, true))
        return false;

    std::size_t sent = first;
    std::uint8_t toggle = 0;
    while (sent < total) {
        const std::size_t bytes = std::min(total - sent, mailboxOutSize_ - coe::SegmentOverhead);
        const bool last = sent + bytes == total;
        const std::size_t padding = bytes < coe::MinSegmentData ? coe::MinSegmentData - bytes : 0;
        const auto command =
            static_cast<std::uint8_t>(coe::DownloadSegmentRequest | toggle | (padding << coe::SegmentUnusedShift) |
                                      (last ? coe::FlagLastSegment : 0));
        std::vector<std::uint8_t> segment = Request(command, 1 + bytes + padding);
        std::memcpy(segment.data() + coe::HeaderSize + 1, data + sent, bytes);
        if (!Exchange(segment, response, timeout) ||
            !acknowledged(static_cast<std::uint8_t>(coe::DownloadSegmentResponse | toggle), false))
            return false;
        sent += bytes;
        toggle ^= coe::FlagToggle;
    }
    return true;
}

}  // namespace jov::motion::fieldbus::ecatlink
