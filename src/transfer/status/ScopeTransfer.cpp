#include "transfer/status/ScopeTransfer.h"

#include "comm/MessageBuffer.h"
#include "comm/ObjectRequester.h"
#include "config/cache/CacheEditor.h"
#include "config/cache/ValueCache.h"
#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "transfer/ClassTransfer.h"
#include "transfer/TransferSet.h"
#include "transfer/status/TraceBlock.h"
#include "transfer/status/TraceTransfer.h"

#include <array>
#include <cstring>

namespace jov::motion::drive::transfer::status {

namespace {

constexpr int kScopeSetupCaptureWords = 7;
constexpr std::uint16_t kStreamingStatus = 2;

// Windows by their start, searched from the largest for the first start below the total.
constexpr std::array<ScopeTransfer::Window, 7> kWindows{{
    {7, 253},
    {6, 201},
    {5, 180},
    {4, 152},
    {3, 103},
    {2, 54},
    {1, 26},
}};

model::status::Trace& AppliedTrace(DriveController* drive)
{
    return model::GetDriveModel(drive, 0)->GetStatus().trace;
}

}  // namespace

ScopeTransfer::Window ScopeTransfer::PickWindow(unsigned remaining)
{
    for (std::size_t i = 0; i < kWindows.size(); ++i) {
        const unsigned start = i + 1 < kWindows.size() ? kWindows[i + 1].end : 0;
        if (start < remaining)
            return kWindows[i];
    }
    return kWindows.back();
}

ScopeTransfer::ScopeTransfer(DriveController* drive, ITransferHost* host)
    : drive_(drive), host_(host), applied_(AppliedTrace(drive))
{
    if (TransferSet* set = TransferSet::Get(drive))
        set->EnsureTransfer(kTraceGroup);
}

ScopeTransfer::~ScopeTransfer() = default;

std::unique_ptr<host::comm::ObjectRequester> ScopeTransfer::Requester() const
{
    if (host_ == nullptr || !host_->IsConnected(drive_))
        return nullptr;
    return host_->CreateRequester(drive_);
}

bool ScopeTransfer::ReadStatus()
{
    const auto requester = Requester();
    return requester != nullptr && requester->TransferParameter(kScopeTraceObject, kScopeStatusParameter, true, true);
}

std::uint32_t ScopeTransfer::CachedStatus() const
{
    unsigned int status = 0;
    if (config::CacheEditor* editor = host_ != nullptr ? host_->GetCacheEditor(drive_) : nullptr)
        editor->getValue<unsigned int>(kScopeTraceObject, kScopeStatusParameter, status);
    return status;
}

std::uint16_t ScopeTransfer::GetStatusCode()
{
    return static_cast<std::uint16_t>(CachedStatus() & 0xFFFFu);
}

unsigned ScopeTransfer::GetAvailableWords()
{
    const std::uint32_t status = CachedStatus();
    if ((status & 0xFFFFu) == kStreamingStatus)
        return status >> 16;
    if (config::CacheEditor* editor = host_ != nullptr ? host_->GetCacheEditor(drive_) : nullptr)
        editor->setValue<unsigned short>(kScopeSetupObject, kScopeSetupCaptureWords, 0);
    return 0;
}

std::vector<ScopeTransfer::Window> ScopeTransfer::PlanWindows(unsigned totalWords, unsigned rowWords)
{
    std::vector<Window> windows;
    // A row of 0 words never fills a window: nothing to read.
    while (rowWords != 0 && rowWords <= totalWords) {
        const Window window = PickWindow(totalWords);
        const unsigned consumed = window.end / rowWords * rowWords;
        if (consumed == 0)
            break;
        windows.push_back(window);
        totalWords = consumed > totalWords ? 0 : totalWords - consumed;
    }
    return windows;
}

bool ScopeTransfer::RequestBlocks(unsigned totalWords, unsigned rowWords)
{
    if (totalWords == 0)
        return false;
    const auto requester = Requester();
    if (requester == nullptr)
        return false;
    for (const Window& window : PlanWindows(totalWords, rowWords))
        pending_.push_back(requester->RequestParameter(kScopeTraceObject, window.parameter, true));
    return true;
}

bool ScopeTransfer::TakeBlock(config::ValueCache& cache)
{
    lastCache_ = &cache;
    if (pending_.empty())
        return false;
    const std::unique_ptr<host::Messages::MessageBuffer> block = std::move(pending_.front());
    pending_.pop_front();
    if (block == nullptr)
        return false;
    std::span<std::uint16_t> object;
    if (!cache.locateObject(kScopeTraceObject, object) || object.size() < kScopeBlockHeaderWords)
        return false;
    // The drive's word count must lie within the bytes it sent and within the trace object of
    // the cache; a block that claims more is refused rather than copied past either.
    const std::uint8_t* bytes = block->GetData();
    const std::optional<std::size_t> length = TraceBlockLength({bytes, block->GetSize()}, object.size());
    if (!length)
        return false;
    const auto lock = cache.LockWords();
    for (std::size_t word = 0; word < *length / 2; ++word)
        object[word] = static_cast<std::uint16_t>(bytes[2 * word] | bytes[2 * word + 1] << 8);
    return true;
}

std::uint16_t ScopeTransfer::GetBlockWordCount() const
{
    std::span<std::uint16_t> object;
    if (lastCache_ == nullptr || !lastCache_->locateObject(kScopeTraceObject, object) ||
        object.size() < kScopeBlockHeaderWords)
        return 0;
    const auto lock = lastCache_->LockWords();
    return object[kScopeBlockHeaderWords - 1];
}

void ScopeTransfer::DiscardBlocks()
{
    pending_.clear();
    applied_.ClearSamples();
}

bool ScopeTransfer::WriteSetup()
{
    const auto requester = Requester();
    return requester != nullptr && requester->TransferObject(kScopeSetupObject, false, true);
}

}  // namespace jov::motion::drive::transfer::status
