#pragma once

#include "transfer/ITransferHost.h"
#include "transfer/status/TraceInterfaces.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace jov::motion::host::comm {
class ObjectRequester;
}
namespace jov::motion::host::Messages {
class MessageBuffer;
}
namespace jov::motion::drive::model::status {
class Trace;
}

namespace jov::motion::drive::transfer::status {

// The trace object (object 4): the 32-bit status, then a 253-word data area read through seven
// windows, each read returning the object from its first word through the window's end.
inline constexpr int kScopeTraceObject = 4;
inline constexpr int kScopeStatusParameter = 0;
inline constexpr int kScopeSetupObject = 6;
// Words of the trace object in the value cache: 2 status words and the data area, whose first
// word is the block's word count.
inline constexpr unsigned kScopeTraceWords = 255;
inline constexpr unsigned kScopeBlockHeaderWords = 3;

// The drive-side reader of the legacy trace for the scope acquisition: status reads, windowed
// data reads queued as blocks, block hand-over into the value cache and the set-up write. Used
// from the acquisition thread only; each drive exchange waits for its result through a fresh
// request handle of the drive's link.
class ScopeTransfer : public IScopeTransfer {
public:
    static constexpr unsigned kTraceBufferWords = 800;

    // A window of the trace object: the parameter to read and the end of its data (in words of
    // the data area).
    struct Window {
        int parameter;
        unsigned end;
    };
    // The window a read of `remaining` words takes: the smallest whose end reaches it, the largest
    // (parameter 7) for anything above 201.
    static Window PickWindow(unsigned remaining);
    // The windows, in order, that cover totalWords in whole rows of rowWords: each read is
    // counted as delivering the whole rows that fit its end.
    static std::vector<Window> PlanWindows(unsigned totalWords, unsigned rowWords);

    // Makes sure the drive's trace group exists and takes model copy 0's trace.
    ScopeTransfer(DriveController* drive, ITransferHost* host);
    ~ScopeTransfer() override;

    unsigned GetTraceBufferSize() const override { return kTraceBufferWords; }
    bool ReadStatus() override;
    std::uint16_t GetStatusCode() override;
    unsigned GetAvailableWords() override;
    bool RequestBlocks(unsigned totalWords, unsigned rowWords) override;
    bool HasPendingBlocks() const override { return !pending_.empty(); }
    bool TakeBlock(config::ValueCache& cache) override;
    std::uint16_t GetBlockWordCount() const override;
    void DiscardBlocks() override;
    bool WriteSetup() override;

private:
    std::unique_ptr<host::comm::ObjectRequester> Requester() const;
    std::uint32_t CachedStatus() const;

    DriveController* drive_;
    ITransferHost* host_;
    // Failed reads stay in the queue as null, so that taking them stops the collection.
    std::deque<std::unique_ptr<host::Messages::MessageBuffer>> pending_;
    model::status::Trace& applied_;
    config::ValueCache* lastCache_ = nullptr;
};

}  // namespace jov::motion::drive::transfer::status
