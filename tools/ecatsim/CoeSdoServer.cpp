#include "ecatsim/CoeSdoServer.h"

#include "plugins/ecatlink/master/EcatWire.h"

#include <algorithm>

namespace jov::motion::ecatsim {

namespace {

using namespace fieldbus::ecatlink;

constexpr std::size_t kIndexAt = 1;
constexpr std::size_t kSubIndexAt = 3;
constexpr std::size_t kDataAt = 4;

std::vector<std::uint8_t> Response(std::uint8_t command, std::uint16_t index, std::uint8_t subIndex)
{
    std::vector<std::uint8_t> response(coe::SdoHeaderSize, 0);
    response[0] = command;
    PutLe16(response.data() + kIndexAt, index);
    response[kSubIndexAt] = subIndex;
    return response;
}

}  // namespace

CoeSdoServer::CoeSdoServer(std::shared_ptr<ICoeDictionary> dictionary, std::size_t mailboxInSize, bool echoRequestBits)
    : dictionary_(std::move(dictionary)), mailboxInSize_(mailboxInSize), echoRequestBits_(echoRequestBits)
{}

std::uint8_t CoeSdoServer::Answered(std::uint8_t response, std::uint8_t request) const
{
    constexpr std::uint8_t kLowBits = 0x1F;
    return echoRequestBits_ ? static_cast<std::uint8_t>(response | (request & kLowBits)) : response;
}

bool CoeSdoServer::IsOtherThanTheOpenTransfer(const std::uint8_t* request, std::size_t length) const
{
    if (transfer_ == Transfer::None || length == 0)
        return false;
    const std::uint8_t specifier = request[0] & coe::SpecifierMask;
    const std::uint8_t next = transfer_ == Transfer::Upload ? coe::UploadSegmentRequest : coe::DownloadSegmentRequest;
    return specifier != next && specifier != coe::AbortTransfer;
}

std::vector<std::uint8_t> CoeSdoServer::Handle(const std::uint8_t* request, std::size_t length)
{
    if (length < coe::SdoHeaderSize)
        return Abort(0, 0, abort_code::CommandSpecifierUnknown);
    const std::uint8_t command = request[0];
    const std::uint16_t index = GetLe16(request + kIndexAt);
    const std::uint8_t subIndex = request[kSubIndexAt];
    switch (command & coe::SpecifierMask) {
        case coe::UploadInitiateRequest: return InitiateUpload(index, subIndex);
        case coe::UploadSegmentRequest: return UploadSegment(command);
        case coe::DownloadInitiateRequest: return InitiateDownload(request, length);
        case coe::DownloadSegmentRequest: return DownloadSegment(request, length);
        case coe::AbortTransfer: transfer_ = Transfer::None; return {};
        default: return Abort(index, subIndex, abort_code::CommandSpecifierUnknown);
    }
}

std::vector<std::uint8_t> CoeSdoServer::Abort(std::uint16_t index, std::uint8_t subIndex, std::uint32_t code)
{
    transfer_ = Transfer::None;
    std::vector<std::uint8_t> response = Response(coe::AbortTransfer, index, subIndex);
    PutLe32(response.data() + kDataAt, code);
    return response;
}

void CoeSdoServer::BeginSegments(Transfer transfer, std::uint16_t index, std::uint8_t subIndex,
                                 std::vector<std::uint8_t> data)
{
    transfer_ = transfer;
    index_ = index;
    subIndex_ = subIndex;
    toggle_ = 0;
    data_ = std::move(data);
}

std::vector<std::uint8_t> CoeSdoServer::InitiateUpload(std::uint16_t index, std::uint8_t subIndex)
{
    transfer_ = Transfer::None;
    std::vector<std::uint8_t> data;
    if (const std::uint32_t code = dictionary_->Upload(index, subIndex, data); code != 0)
        return Abort(index, subIndex, code);

    // An expedited transfer carries 1 to 4 bytes; an empty object goes as a normal transfer of size 0.
    if (!data.empty() && data.size() <= 4) {
        const auto unused = static_cast<std::uint8_t>((4 - data.size()) << coe::ExpeditedUnusedShift);
        std::vector<std::uint8_t> response = Response(
            coe::UploadInitiateResponse | coe::FlagExpedited | coe::FlagSizeIndicated | unused, index, subIndex);
        std::copy(data.begin(), data.end(), response.begin() + kDataAt);
        return response;
    }

    // Normal transfer: the size and what fits in one mailbox; the rest follows in segments.
    const std::size_t first = std::min(data.size(), mailboxInSize_ - coe::InitiateOverhead);
    std::vector<std::uint8_t> response =
        Response(coe::UploadInitiateResponse | coe::FlagSizeIndicated, index, subIndex);
    PutLe32(response.data() + kDataAt, static_cast<std::uint32_t>(data.size()));
    response.insert(response.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(first));
    if (first < data.size()) {
        BeginSegments(Transfer::Upload, index, subIndex, std::move(data));
        done_ = first;
    }
    return response;
}

std::vector<std::uint8_t> CoeSdoServer::UploadSegment(std::uint8_t command)
{
    if (transfer_ != Transfer::Upload)
        return Abort(index_, subIndex_, abort_code::CommandSpecifierUnknown);
    if ((command & coe::FlagToggle) != toggle_)
        return Abort(index_, subIndex_, abort_code::ToggleBitNotAlternated);

    const std::size_t bytes = std::min(data_.size() - done_, mailboxInSize_ - coe::SegmentOverhead);
    const bool last = done_ + bytes == data_.size();
    const std::size_t padding = bytes < coe::MinSegmentData ? coe::MinSegmentData - bytes : 0;
    std::vector<std::uint8_t> response(1 + bytes + padding, 0);
    response[0] = static_cast<std::uint8_t>(coe::UploadSegmentResponse | toggle_ |
                                            (padding << coe::SegmentUnusedShift) | (last ? coe::FlagLastSegment : 0));
    std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(done_), bytes, response.begin() + 1);
    done_ += bytes;
    toggle_ ^= coe::FlagToggle;
    if (last)
        transfer_ = Transfer::None;
    return response;
}

std::vector<std::uint8_t> CoeSdoServer::InitiateDownload(const std::uint8_t* request, std::size_t length)
{
    transfer_ = Transfer::None;
    const std::uint8_t command = request[0];
    const std::uint16_t index = GetLe16(request + kIndexAt);
    const std::uint8_t subIndex = request[kSubIndexAt];

    if ((command & coe::FlagExpedited) != 0) {
        const std::size_t unused =
            (command & coe::FlagSizeIndicated) != 0 ? (command >> coe::ExpeditedUnusedShift) & 3 : 0;
        const std::vector<std::uint8_t> data(request + kDataAt, request + kDataAt + 4 - unused);
        if (const std::uint32_t code = dictionary_->Download(index, subIndex, data); code != 0)
            return Abort(index, subIndex, code);
        return Response(Answered(coe::DownloadInitiateResponse, command), index, subIndex);
    }

    const std::size_t total = GetLe32(request + kDataAt);
    const std::size_t carried = std::min(length - coe::SdoHeaderSize, total);
    std::vector<std::uint8_t> data(request + coe::SdoHeaderSize, request + coe::SdoHeaderSize + carried);
    if (carried == total) {
        if (const std::uint32_t code = dictionary_->Download(index, subIndex, data); code != 0)
            return Abort(index, subIndex, code);
    } else {
        BeginSegments(Transfer::Download, index, subIndex, std::move(data));
        expected_ = total;
    }
    return Response(Answered(coe::DownloadInitiateResponse, command), index, subIndex);
}

std::vector<std::uint8_t> CoeSdoServer::DownloadSegment(const std::uint8_t* request, std::size_t length)
{
    const std::uint8_t command = request[0];
    if (transfer_ != Transfer::Download)
        return Abort(index_, subIndex_, abort_code::CommandSpecifierUnknown);
    if ((command & coe::FlagToggle) != toggle_)
        return Abort(index_, subIndex_, abort_code::ToggleBitNotAlternated);

    const std::size_t carried = length - 1;
    const std::size_t bytes =
        carried <= coe::MinSegmentData ? coe::MinSegmentData - ((command >> coe::SegmentUnusedShift) & 7) : carried;
    if (bytes > carried || data_.size() + bytes > expected_)
        return Abort(index_, subIndex_, abort_code::LengthTooHigh);
    data_.insert(data_.end(), request + 1, request + 1 + bytes);

    std::vector<std::uint8_t> response(coe::SdoHeaderSize, 0);
    response[0] = Answered(static_cast<std::uint8_t>(coe::DownloadSegmentResponse | toggle_), command);
    toggle_ ^= coe::FlagToggle;
    if ((command & coe::FlagLastSegment) != 0) {
        transfer_ = Transfer::None;
        if (data_.size() != expected_)
            return Abort(index_, subIndex_, abort_code::LengthTooLow);
        if (const std::uint32_t code = dictionary_->Download(index_, subIndex_, data_); code != 0)
            return Abort(index_, subIndex_, code);
    }
    return response;
}

}  // namespace jov::motion::ecatsim
