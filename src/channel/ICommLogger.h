#pragma once

#include <cstdint>
#include <string>

namespace jov::motion::fieldbus {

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
    // Queues one error line. kind 1: code is a status class with its detail word;
    // kind 0: code is the network state whose change failed.
    virtual void LogError(std::int32_t node, std::int32_t kind, std::int32_t code, std::int32_t detail) = 0;
    virtual void SetVerbose(bool verbose) = 0;
    virtual void SetErrorDetail(bool errorDetail) = 0;
    virtual bool GetErrorDetail() = 0;
};

}  // namespace jov::motion::fieldbus
