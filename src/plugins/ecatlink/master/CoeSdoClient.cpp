/*
 * Reads and writes slave objects by SDO over the CoE mailbox. Upload and Download reset the state
 * of the transfer, drain the mailbox and let RunUpload or RunDownload do the protocol, expedited
 * for small data and in segments otherwise. Each request passes through Exchange, which sends it,
 * waits for the reply and sorts out aborts and foreign answers. index_, subIndex_, open_ and
 * failure_ describe the one transfer in progress, so a client handles one at a time. A transfer
 * that fails while still open is ended with an abort to the slave.
 */
#include "plugins/ecatlink/master/CoeSdoClient.h"

#include "plugins/ecatlink/master/EcatWire.h"

#include <algorithm>
#include <cstring>

namespace jov::motion::fieldbus::ecatlink {

namespace {

// Offsets count from the command byte. Requests add coe::HeaderSize to them; responses have that
// header already cut off by Exchange.
constexpr std::size_t kCommandAt = 0;
constexpr std::size_t kIndexAt = 1;
constexpr std::size_t kSubIndexAt = 3;
constexpr std::size_t kDataAt = 4;

// An SDO request of bytes after its CoE header, starting with the command byte.
std::vector<std::uint8_t> Request(std::uint8_t command, std::size_t bytes = coe::SdoHeaderSize)
{
    // Filled with zeros, so bytes the caller does not set, such as segment padding, go out as
    // zero.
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

// Returns false so that a caller can record the error and fail in one statement. The code kept in
// failure_ is what AbortOpenTransfer later sends to the slave.
bool CoeSdoClient::Fault(std::uint32_t abortCode)
{
    failure_ = abortCode;
    errors_.Push(
        {std::chrono::steady_clock::now(), position_, index_, subIndex_, EcatError::Kind::Protocol, abortCode});
    return false;
}

bool CoeSdoClient::NamesObject(const std::vector<std::uint8_t>& response) const
{
    return GetLe16(response.data() + kIndexAt) == index_ && response[kSubIndexAt] == subIndex_;
}

// On true, response starts at the command byte and holds at least a full SDO header, so callers
// read the index, sub-index and data fields without further length checks. The timeout applies to
// each call, so a transfer in segments can take several of them.
bool CoeSdoClient::Exchange(const std::vector<std::uint8_t>& request, std::vector<std::uint8_t>& response,
                            std::chrono::microseconds timeout)
{
    std::vector<std::uint8_t> payload;
    if (!mailbox_.Send(mbx::TypeCoe, request)) {
        failure_ = abort_code::SdoProtocolTimedOut;
        return false;
    }
    // From here on the slave may have a transfer under way. If the very first send fails, open_
    // stays false and no abort follows.
    open_ = true;
    switch (mailbox_.Receive(payload, timeout)) {
        case Mailbox::Answer::Received: break;
        case Mailbox::Answer::TimedOut: failure_ = abort_code::SdoProtocolTimedOut; return false;
        case Mailbox::Answer::Refused: failure_ = abort_code::GeneralError; return false;
    }
    // An abort comes as an SDO request (ETG.1000.6) or, from some slaves, as an
    // SDO response: it is taken whichever service carries it.
    const std::uint16_t service = payload.size() >= coe::HeaderSize ? GetLe16(payload.data()) >> coe::ServiceShift : 0;
    const bool isSdo = payload.size() >= coe::HeaderSize + coe::SdoHeaderSize &&
                       (service == coe::ServiceSdoResponse || service == coe::ServiceSdoRequest);
    if (!isSdo)
        return Fault(abort_code::GeneralError);
    response.assign(payload.begin() + coe::HeaderSize, payload.end());
    if (Specifier(response[kCommandAt]) == coe::AbortTransfer) {
        // The slave has ended the transfer itself, so it must not be sent an abort in return.
        open_ = false;
        errors_.Push({std::chrono::steady_clock::now(), position_, index_, subIndex_, EcatError::Kind::SdoAbort,
                      GetLe32(response.data() + kDataAt)});
        return false;
    }
    // An SDO request gets this far only because it might have been an abort; any other one is no
    // answer.
    if (service != coe::ServiceSdoResponse)
        return Fault(abort_code::GeneralError);
    return true;
}

// Only an initiate response names the object, so that is checked there; a segment response is
// matched by its toggle bit instead.
bool CoeSdoClient::Acknowledged(const std::vector<std::uint8_t>& response, std::uint8_t specifier, bool initiate,
                                std::uint8_t toggle)
{
    const std::uint8_t command = response[kCommandAt];
    if (Specifier(command) != specifier || (initiate && !NamesObject(response)))
        return Fault(abort_code::CommandSpecifierUnknown);
    if (!initiate && (command & coe::FlagToggle) != toggle)
        return Fault(abort_code::ToggleBitNotAlternated);
    return true;
}

void CoeSdoClient::AbortOpenTransfer()
{
    if (!open_)
        return;
    // Cleared before sending, so one transfer is aborted at most once.
    open_ = false;
    std::vector<std::uint8_t> request = ObjectRequest(coe::AbortTransfer, index_, subIndex_);
    PutLe32(request.data() + coe::HeaderSize + kDataAt, failure_ != 0 ? failure_ : abort_code::GeneralError);
    // The abort is not answered; when even it cannot be sent, the slave is out of reach anyway.
    mailbox_.Send(mbx::TypeCoe, request);
}

// On entry size is the room in data, on success the number of bytes read. After a failure size is
// unchanged, though data may already hold part of the object.
bool CoeSdoClient::Upload(std::uint16_t index, std::uint8_t subIndex, std::uint8_t* data, int& size,
                          std::chrono::microseconds timeout)
{
    index_ = index;
    subIndex_ = subIndex;
    open_ = false;
    failure_ = 0;
    // Discards replies left over from an earlier transfer, for instance one that timed out, before
    // they can be taken for the answer to this one.
    mailbox_.Drain();
    if (RunUpload(data, size, timeout))
        return true;
    AbortOpenTransfer();
    return false;
}

bool CoeSdoClient::Download(std::uint16_t index, std::uint8_t subIndex, const std::uint8_t* data, int size,
                            std::chrono::microseconds timeout)
{
    index_ = index;
    subIndex_ = subIndex;
    open_ = false;
    failure_ = 0;
    // The sizes are unsigned: a mailbox without room for one data byte would make the subtraction
    // in RunDownload wrap or the first part empty.
    if (size < 0 || mailboxOutSize_ < coe::InitiateOverhead + 1)
        return false;
    mailbox_.Drain();
    if (RunDownload(data, size, timeout))
        return true;
    AbortOpenTransfer();
    return false;
}

bool CoeSdoClient::RunUpload(std::uint8_t* data, int& size, std::chrono::microseconds timeout)
{
    const auto capacity = static_cast<std::size_t>(std::max(size, 0));
    std::vector<std::uint8_t> response;
    if (!Exchange(ObjectRequest(coe::UploadInitiateRequest, index_, subIndex_), response, timeout))
        return false;
    const std::uint8_t command = response[kCommandAt];
    if (Specifier(command) != coe::UploadInitiateResponse || !NamesObject(response))
        return Fault(abort_code::CommandSpecifierUnknown);

    if ((command & coe::FlagExpedited) != 0) {
        // The two bits count the unused bytes of the four: 1 means three bytes of data. Without an
        // indicated size all four are taken, so the caller needs room for four.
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
    // Limited to total, because a reply may be longer than the object, for example when its
    // mailbox data is padded.
    std::size_t received = std::min(response.size() - coe::SdoHeaderSize, total);
    std::memcpy(data, response.data() + coe::SdoHeaderSize, received);

    // The toggle starts at zero with the first segment and flips after each accepted one, so a
    // repeated or skipped segment shows up as a mismatch.
    std::uint8_t toggle = 0;
    bool last = received == total;
    while (!last) {
        if (!Exchange(ObjectRequest(static_cast<std::uint8_t>(coe::UploadSegmentRequest | toggle), index_, subIndex_),
                      response, timeout))
            return false;
        const std::uint8_t segment = response[kCommandAt];
        if (Specifier(segment) != coe::UploadSegmentResponse)
            return Fault(abort_code::CommandSpecifierUnknown);
        if ((segment & coe::FlagToggle) != toggle)
            return Fault(abort_code::ToggleBitNotAlternated);
        // Segments shorter than 7 bytes are padded; the command tells how much is padding.
        const std::size_t carried = response.size() - 1;
        // Exchange guarantees eight bytes, so carried is at least 7. For 13 bytes of which 10 came
        // with the first reply, a closing segment with 7 carried and an unused count of 4 brings
        // the last 3.
        const std::size_t bytes =
            carried <= coe::MinSegmentData ? coe::MinSegmentData - ((segment >> coe::SegmentUnusedShift) & 7) : carried;
        last = (segment & coe::FlagLastSegment) != 0;
        // Checked before the copy: total fits the caller's buffer, so staying within total keeps
        // the write inside it.
        if (bytes > carried || received + bytes > total)
            return Fault(abort_code::LengthTooHigh);
        // A segment that brings nothing and is not the last would never end the transfer.
        if (bytes == 0 && !last)
            return Fault(abort_code::LengthTooLow);
        std::memcpy(data + received, response.data() + 1, bytes);
        received += bytes;
        toggle ^= coe::FlagToggle;
    }
    // The slave may flag its last segment early; an object shorter than announced is refused.
    if (received != total)
        return Fault(abort_code::LengthTooLow);
    open_ = false;
    size = static_cast<int>(total);
    return true;
}

bool CoeSdoClient::RunDownload(const std::uint8_t* data, int size, std::chrono::microseconds timeout)
{
    const auto total = static_cast<std::size_t>(size);
    std::vector<std::uint8_t> response;
    // Up to four bytes travel inside the initiate request itself. Three bytes give an unused count
    // of 1 in the command.
    if (total <= 4) {
        const auto command =
            static_cast<std::uint8_t>(coe::DownloadInitiateRequest | coe::FlagExpedited | coe::FlagSizeIndicated |
                                      ((4 - total) << coe::ExpeditedUnusedShift));
        std::vector<std::uint8_t> request = ObjectRequest(command, index_, subIndex_);
        if (total > 0)
            std::memcpy(request.data() + coe::HeaderSize + kDataAt, data, total);
        if (!Exchange(request, response, timeout) || !Acknowledged(response, coe::DownloadInitiateResponse, true))
            return false;
        open_ = false;
        return true;
    }

    // Normal transfer with as much data as one mailbox takes, then segments.
    const std::size_t first = std::min(total, mailboxOutSize_ - coe::InitiateOverhead);
    std::vector<std::uint8_t> request =
        ObjectRequest(coe::DownloadInitiateRequest | coe::FlagSizeIndicated, index_, subIndex_, first);
    PutLe32(request.data() + coe::HeaderSize + kDataAt, static_cast<std::uint32_t>(total));
    std::memcpy(request.data() + coe::HeaderSize + coe::SdoHeaderSize, data, first);
    if (!Exchange(request, response, timeout) || !Acknowledged(response, coe::DownloadInitiateResponse, true))
        return false;

    std::size_t sent = first;
    std::uint8_t toggle = 0;
    while (sent < total) {
        const std::size_t bytes = std::min(total - sent, mailboxOutSize_ - coe::SegmentOverhead);
        const bool last = sent + bytes == total;
        // A closing segment of 3 bytes gets 4 bytes of padding, and the command carries that 4 so
        // the slave can drop them.
        const std::size_t padding = bytes < coe::MinSegmentData ? coe::MinSegmentData - bytes : 0;
        const auto command =
            static_cast<std::uint8_t>(coe::DownloadSegmentRequest | toggle | (padding << coe::SegmentUnusedShift) |
                                      (last ? coe::FlagLastSegment : 0));
        std::vector<std::uint8_t> segment = Request(command, 1 + bytes + padding);
        std::memcpy(segment.data() + coe::HeaderSize + 1, data + sent, bytes);
        if (!Exchange(segment, response, timeout) ||
            !Acknowledged(response, coe::DownloadSegmentResponse, false, toggle))
            return false;
        // Counted only after the slave has acknowledged the segment with the matching toggle.
        sent += bytes;
        toggle ^= coe::FlagToggle;
    }
    open_ = false;
    return true;
}

}  // namespace jov::motion::fieldbus::ecatlink
