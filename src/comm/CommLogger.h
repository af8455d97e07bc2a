#pragma once

#include "channel/ICommLogger.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace jov::motion::fieldbus {

// The communication log of one link: time-stamped text lines of the blocks a
// channel object exchanges with the drive and of the failures it meets. Callers
// only queue a line under a short lock; the logger's own writer thread renders
// and writes it, so no caller ever waits for the disk.
//
// A line reads: the milliseconds since the writer started, 3 decimals, right
// aligned in 12 characters, then " | " and the line's text.
class CommLogger : public ICommLogger {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // Produces the text of one queued line (without time stamp and line end).
    class ILineGenerator {
    public:
        virtual ~ILineGenerator() = default;
        virtual void Render(std::string& out) = 0;
    };

    // "S T   1: a5 01 0c": kind letter, direction, node in hex, the bytes in hex.
    class BlockLineProducer : public ILineGenerator {
    public:
        BlockLineProducer(bool sent, std::int32_t node, std::int32_t kind, const std::uint8_t* bytes,
                          std::uint32_t length);
        void Render(std::string& out) override;

    private:
        bool sent_;
        std::int32_t node_;
        std::int32_t kind_;
        std::vector<std::uint8_t> bytes_;
    };

    // " ERROR: 1 - Command Error: ...": node in hex, then what failed.
    class ErrorLineProducer : public ILineGenerator {
    public:
        ErrorLineProducer(std::int32_t node, std::int32_t kind, bool errorDetail, std::int32_t code,
                          std::int32_t detail);
        void Render(std::string& out) override;

    private:
        std::int32_t node_;
        std::int32_t kind_;
        bool errorDetail_;
        std::int32_t code_;
        std::int32_t detail_;
    };

    // A free text line.
    class MessageGenerator : public ILineGenerator {
    public:
        explicit MessageGenerator(std::string text) : text_(std::move(text)) {}
        void Render(std::string& out) override { out = text_; }

    private:
        std::string text_;
    };

    // Nothing opened, no writer thread.
    CommLogger();
    // As above, with the clock the time stamps are taken from (tests pin it).
    explicit CommLogger(Clock clock);
    // Stops the writer after it has written every line already queued.
    ~CommLogger() override;

    CommLogger(const CommLogger&) = delete;
    CommLogger& operator=(const CommLogger&) = delete;

    // Creates or truncates the file and starts the writer; false when the file
    // cannot be created or the logger is already open.
    bool Open(const std::string& path) override;
    bool LogBlock(bool sent, std::int32_t node, std::int32_t kind, const std::uint8_t* bytes, std::uint32_t length,
                  bool force) override;
    void LogError(std::int32_t node, std::int32_t kind, std::int32_t code, std::int32_t detail) override;
    void SetVerbose(bool verbose) override;
    void SetErrorDetail(bool errorDetail) override;
    bool GetErrorDetail() override;

    // Queues a free text line, as LogError does.
    void LogMessage(const std::string& text);

    // The file name of a link's log: "CommLog.txt" for an empty link name, else
    // "CommLog_<name>.txt" with every character of the name outside letters,
    // digits, '-' and '_' replaced by '_', so that no text a drive or an
    // address supplies can name another folder or file.
    static std::string FileNameFor(const std::string& linkName);

private:
    // Queues a line unless the logger is stopped; true when queued.
    bool Enqueue(std::unique_ptr<ILineGenerator> line);
    void RunWriter();

    Clock clock_;
    std::thread writer_;
    std::condition_variable wakeup_;
    std::mutex lock_;
    bool stopped_ = true;
    // Set under lock_; read without it too, so that a block that is not logged (the most of them:
    // a reply of every request asks) costs no lock.
    std::atomic<bool> verbose_{false};
    std::atomic<bool> errorDetail_{false};
    std::deque<std::unique_ptr<ILineGenerator>> queue_;
    // Touched by Open, the destructor and, in between, by the writer thread only.
    std::unique_ptr<std::ofstream> file_;
};

}  // namespace jov::motion::fieldbus
