#pragma once

#include "ecatsim/ICoeDictionary.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace jov::motion::ecatsim {

// The SDO server of a simulated slave: answers upload and download requests
// (expedited, normal and segmented) from its object dictionary and aborts
// what breaks the protocol, as a slave's CoE stack does.
class CoeSdoServer {
public:
    // mailboxInSize: the slave's send mailbox, which bounds every answer.
    // echoRequestBits: download responses repeat the low bits of the request's command byte.
    CoeSdoServer(std::shared_ptr<ICoeDictionary> dictionary, std::size_t mailboxInSize, bool echoRequestBits = false);

    // Answers one request (the bytes after the CoE header) with the bytes
    // after the CoE header of the response; empty when nothing is answered.
    std::vector<std::uint8_t> Handle(const std::uint8_t* request, std::size_t length);
    // Whether a segmented transfer is open and request (as for Handle) is
    // neither its next segment nor an abort.
    bool IsOtherThanTheOpenTransfer(const std::uint8_t* request, std::size_t length) const;

private:
    std::vector<std::uint8_t> InitiateUpload(std::uint16_t index, std::uint8_t subIndex);
    std::vector<std::uint8_t> UploadSegment(std::uint8_t command);
    std::vector<std::uint8_t> InitiateDownload(const std::uint8_t* request, std::size_t length);
    std::vector<std::uint8_t> DownloadSegment(const std::uint8_t* request, std::size_t length);
    enum class Transfer { None, Upload, Download };
    // Keeps what a segmented transfer carries on with.
    void BeginSegments(Transfer transfer, std::uint16_t index, std::uint8_t subIndex, std::vector<std::uint8_t> data);
    // The command byte of a download response to request.
    std::uint8_t Answered(std::uint8_t response, std::uint8_t request) const;
    std::vector<std::uint8_t> Abort(std::uint16_t index, std::uint8_t subIndex, std::uint32_t code);

    std::shared_ptr<ICoeDictionary> dictionary_;
    std::size_t mailboxInSize_;
    bool echoRequestBits_;
    // The segmented transfer in progress, if any.
    Transfer transfer_ = Transfer::None;
    std::uint16_t index_ = 0;
    std::uint8_t subIndex_ = 0;
    std::uint8_t toggle_ = 0;
    std::vector<std::uint8_t> data_;
    std::size_t done_ = 0;
    std::size_t expected_ = 0;
};

}  // namespace jov::motion::ecatsim
