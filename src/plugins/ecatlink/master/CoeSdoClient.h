#pragma once

#include "plugins/ecatlink/master/EcatErrorList.h"
#include "plugins/ecatlink/master/Mailbox.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace jov::motion::fieldbus::ecatlink {

// CoE SDO transfers to one slave through its mailbox: upload and download,
// expedited (up to 4 bytes), normal (what fits in one mailbox) and segmented
// (the rest in segments). Aborts and protocol faults go into the error list;
// a transfer that merely timed out leaves the list untouched. A transfer that
// fails once the slave has taken its first request is aborted towards the
// slave, so that the slave does not wait for the rest of it.
class CoeSdoClient {
public:
    CoeSdoClient(Mailbox& mailbox, EcatErrorList& errors, int position, std::size_t mailboxOutSize);

    // Reads object (index, subIndex) into data, which holds size bytes; size
    // becomes the bytes read. True on success.
    bool Upload(std::uint16_t index, std::uint8_t subIndex, std::uint8_t* data, int& size,
                std::chrono::microseconds timeout);
    // Writes size bytes of data to object (index, subIndex). True on success.
    bool Download(std::uint16_t index, std::uint8_t subIndex, const std::uint8_t* data, int size,
                  std::chrono::microseconds timeout);

private:
    bool RunUpload(std::uint8_t* data, int& size, std::chrono::microseconds timeout);
    bool RunDownload(const std::uint8_t* data, int size, std::chrono::microseconds timeout);
    // Sends one SDO request and waits for the answer; an abort is filed and
    // answers false. response starts at the SDO command byte.
    bool Exchange(const std::vector<std::uint8_t>& request, std::vector<std::uint8_t>& response,
                  std::chrono::microseconds timeout);
    // Whether a download response acknowledges with specifier (and, for a
    // segment, toggle); the other bits of its command byte do not count.
    bool Acknowledged(const std::vector<std::uint8_t>& response, std::uint8_t specifier, bool initiate,
                      std::uint8_t toggle = 0);
    // Sends an Abort SDO Transfer for a transfer the slave may still hold open.
    void AbortOpenTransfer();
    // Whether an initiate response names the object of this transfer.
    bool NamesObject(const std::vector<std::uint8_t>& response) const;
    // Files a protocol fault named by an abort code; answers false.
    bool Fault(std::uint32_t abortCode);

    Mailbox& mailbox_;
    EcatErrorList& errors_;
    int position_;
    std::size_t mailboxOutSize_;
    std::uint16_t index_ = 0;
    std::uint8_t subIndex_ = 0;
    // The slave has taken a request of this transfer and not aborted it.
    bool open_ = false;
    // Why the transfer failed, as the abort towards the slave names it.
    std::uint32_t failure_ = 0;
};

}  // namespace jov::motion::fieldbus::ecatlink
