#pragma once

#include <cstdint>
#include <string>

namespace jov::motion::fieldbus {

// The kinds of block and error lines (kind of LogBlock and LogError).
namespace log_kind {
inline constexpr std::int32_t Network = 0;
inline constexpr std::int32_t Sdo = 1;
inline constexpr std::int32_t Pdo = 2;
// Error lines only: what an EtherCAT slave's mailbox reported.
inline constexpr std::int32_t Mailbox = 3;
inline constexpr std::int32_t Emergency = 4;
}  // namespace log_kind

// The program's communication log as a channel object sees it (SetLogger).
// The program owns the logger; a plug-in only calls it while it is attached.
// The order of the operations is shared with the plug-ins and must not change.
class ICommLogger {
public:
    virtual ~ICommLogger() = default;

    // Opens the log file and starts writing.
    virtual bool Open(const std::string& path) = 0;
    // Queues one block line; sent = to the drive. kind: 0 network, 1 SDO, 2 PDO.
    // Logged when verbose logging is on or force is set; true when queued.
    virtual bool LogBlock(bool sent, std::int32_t node, std::int32_t kind, const std::uint8_t* bytes,
                          std::uint32_t length, bool force) = 0;
    // Queues one error line. kind 1: code is a status class with its detail word,
    // or, from 14 on, an SDO abort code; kind 0: code is the network state whose
    // change failed, detail the AL status code a slave refused it with (0: none);
    // kind 3: code is a mailbox error code; kind 4: code is a CoE emergency code.
    virtual void LogError(std::int32_t node, std::int32_t kind, std::int32_t code, std::int32_t detail) = 0;
    virtual void SetVerbose(bool verbose) = 0;
    virtual void SetErrorDetail(bool errorDetail) = 0;
    virtual bool GetErrorDetail() = 0;
};

}  // namespace jov::motion::fieldbus
