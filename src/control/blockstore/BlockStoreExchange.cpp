#include "control/blockstore/BlockStoreExchange.h"

#include "config/cache/ObjectIds.h"
#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigVersion.h"
#include "config/cache/ValueCache.h"
#include "config/objects/StorageRecordImage.h"
#include "control/controller/DriveController.h"
#include "control/resources/ChannelResources.h"
#include "control/resources/HostResources.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace jov::motion::host::comm {

namespace cfg = drive::config;

namespace {

using jov::motion::drive::config::kAccessControl;
using jov::motion::drive::config::kControlBoardConfig;
using jov::motion::drive::config::kFileTransferStructs;
constexpr int kUserRecordParameter = 0;
constexpr int kPrivateRecordParameter = 1;
// The private record replaces the user record from this protocol index on.
constexpr int kFirstPrivateRecordIndex = 26;
// Where the area's 2048 bytes lie in the user and in the private record.
constexpr std::size_t kUserRecordBlockOffset = 584;
constexpr std::size_t kPrivateRecordBlockOffset = 344;
// The access field of link 1 and the value that grants the host access.
constexpr int kAccessParameter = 1;
constexpr unsigned kAccessField = 0;
constexpr unsigned short kAccessGranted = 1;
// A size the drive reports for an area it does not have.
constexpr std::uint32_t kNoArea = 0xFFFFFFFF;
// No drive has a storage area beyond this; a larger size is no size.
constexpr std::uint32_t kLargestArea = 16u << 20;

}  // namespace

BlockStoreExchange::BlockStoreExchange(DriveController* controller, Kind kind, Parameters parameters)
    : controller_(controller), kind_(kind), parameters_(parameters)
{}

BlockStoreExchange::~BlockStoreExchange() = default;

bool BlockStoreExchange::IsConnected() const
{
    return controller_ != nullptr && controller_->IsConnected();
}

bool BlockStoreExchange::Initialize()
{
    HostResources* resources = HostResources::Find(controller_);
    if (resources == nullptr || resources->GetValueCache() == nullptr || resources->GetCacheEditor() == nullptr)
        return false;
    if (resources->GetValueCache() == cache_ && resources->GetCacheEditor() == editor_ && store_ != nullptr)
        return true;
    cache_ = resources->GetValueCache();
    editor_ = resources->GetCacheEditor();
    if (IsConnected()) {
        if (ChannelResources* link = resources->GetLink(resources->SelectLink(1)))
            link->GetWriter().ReadParameter(kControlBoardConfig, parameters_.areaSizeParameter);
    }
    const int size = GetAreaSize(editor_);
    if (!cache_->locateValue(parameters_.dataObject, parameters_.dataParameter, window_) || window_.empty())
        return false;
    if (store_ == nullptr)
        store_ = std::make_unique<BlockStore>(static_cast<std::size_t>(size), window_.size() * 2);
    return true;
}

int BlockStoreExchange::GetAreaSize(const cfg::CacheEditor* editor)
{
    std::uint32_t size = 0;
    if (editor == nullptr || !editor->getValue<std::uint32_t>(kControlBoardConfig, parameters_.areaSizeParameter, size))
        return 0;
    return size == kNoArea || size > kLargestArea ? 0 : static_cast<int>(size);
}

int BlockStoreExchange::GetSize()
{
    return store_ != nullptr ? static_cast<int>(store_->TotalSize()) : 0;
}

void BlockStoreExchange::WindowToBytes(std::uint8_t* bytes) const
{
    const auto lock = cache_->LockWords();
    for (std::size_t i = 0; i < window_.size(); ++i) {
        bytes[2 * i] = static_cast<std::uint8_t>(window_[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(window_[i] >> 8);
    }
}

void BlockStoreExchange::BytesToWindow(const std::uint8_t* bytes)
{
    const auto lock = cache_->LockWords();
    for (std::size_t i = 0; i < window_.size(); ++i)
        window_[i] = static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
}

bool BlockStoreExchange::FetchBlock(std::size_t index)
{
    std::vector<std::uint8_t> bytes(store_->BlockSize(), 0);
    if (!IsConnected()) {
        {
            const auto lock = cache_->LockWords();
            std::fill(window_.begin(), window_.end(), std::uint16_t{0});
        }
        store_->StoreBlock(index, bytes.data());
        return true;
    }
    HostResources* resources = HostResources::Find(controller_);
    const int linkIndex = resources != nullptr ? resources->SelectLink(1) : HostResources::kNoLink;
    ChannelResources* link = resources != nullptr ? resources->GetLink(linkIndex) : nullptr;
    if (link == nullptr || editor_ == nullptr)
        return false;
    FilteredRequester& writer = link->GetWriter();

    // Link 1 reaches the area only while the drive grants it access.
    unsigned short access = 0;
    const bool grant = linkIndex == 1 &&
                       editor_->getField<unsigned short>(kAccessControl, kAccessParameter, kAccessField, access) &&
                       access == 0;
    if (grant && editor_->setField<unsigned short>(kAccessControl, kAccessParameter, kAccessField, kAccessGranted))
        writer.WriteParameter(kAccessControl, kAccessParameter);

    const auto offset = static_cast<std::uint32_t>(index * store_->BlockSize());
    const bool offsetSent =
        editor_->setValue<std::uint32_t>(parameters_.offsetObject, parameters_.offsetReadParameter, offset) &&
        writer.WriteParameter(parameters_.offsetObject, parameters_.offsetReadParameter);

    if (grant) {
        unsigned short now = 0;
        if (editor_->getField<unsigned short>(kAccessControl, kAccessParameter, kAccessField, now) &&
            now != kAccessGranted &&
            editor_->setField<unsigned short>(kAccessControl, kAccessParameter, kAccessField, kAccessGranted))
            writer.WriteParameter(kAccessControl, kAccessParameter);
    }
    if (!offsetSent || !writer.ReadParameter(parameters_.dataObject, parameters_.dataParameter))
        return false;
    WindowToBytes(bytes.data());
    store_->StoreBlock(index, bytes.data());
    return true;
}

bool BlockStoreExchange::Read(std::size_t offset, std::size_t length, void* destination)
{
    if (store_ == nullptr || destination == nullptr || !store_->Holds(offset, length))
        return false;
    std::size_t first = 0;
    std::size_t last = 0;
    store_->BlockRange(offset, length, first, last);
    for (std::size_t i = first; i <= last; ++i) {
        if (!store_->IsKnown(i) && !FetchBlock(i))
            return false;
    }
    return store_->Read(offset, length, static_cast<std::uint8_t*>(destination));
}

bool BlockStoreExchange::Write(std::size_t offset, std::size_t length, const void* source)
{
    if (store_ == nullptr || source == nullptr || !store_->Holds(offset, length))
        return false;
    std::size_t first = 0;
    std::size_t last = 0;
    store_->BlockRange(offset, length, first, last);
    const std::size_t blockSize = store_->BlockSize();
    if (offset % blockSize != 0 && !store_->IsKnown(first) && !FetchBlock(first))
        return false;
    if ((offset + length) % blockSize != 0 && !store_->IsKnown(last) && !FetchBlock(last))
        return false;
    return store_->Write(offset, length, static_cast<const std::uint8_t*>(source));
}

bool BlockStoreExchange::Sync()
{
    if (store_ == nullptr || !IsConnected())
        return false;
    bool all = true;
    for (std::size_t i = 0; i < store_->BlockCount(); ++i)
        all = FetchBlock(i) && all;
    return all;
}

bool BlockStoreExchange::Refresh()
{
    if (store_ == nullptr || !IsConnected())
        return false;
    bool all = true;
    for (std::size_t i = 0; i < store_->BlockCount(); ++i) {
        if (store_->IsKnown(i) && !store_->IsModified(i))
            all = FetchBlock(i) && all;
    }
    return all;
}

bool BlockStoreExchange::WriteBlocks(const std::function<bool(std::size_t)>& select)
{
    if (!IsConnected() || store_ == nullptr)
        return true;
    HostResources* resources = HostResources::Find(controller_);
    ChannelResources* link = resources != nullptr ? resources->GetLink(resources->SelectLink(1)) : nullptr;
    if (link == nullptr || editor_ == nullptr)
        return false;
    FilteredRequester& writer = link->GetWriter();
    bool all = true;
    for (std::size_t i = 0; i < store_->BlockCount(); ++i) {
        if (!select(i))
            continue;
        BytesToWindow(store_->BlockData(i));
        const auto offset = static_cast<std::uint32_t>(i * store_->BlockSize());
        const bool written =
            editor_->setValue<std::uint32_t>(parameters_.offsetObject, parameters_.offsetWriteParameter, offset) &&
            writer.WriteParameter(parameters_.offsetObject, parameters_.offsetWriteParameter) &&
            writer.WriteParameter(parameters_.dataObject, parameters_.dataParameter);
        if (written) {
            std::vector<std::uint8_t> bytes(store_->BlockData(i), store_->BlockData(i) + store_->BlockSize());
            store_->StoreBlock(i, bytes.data());
        } else {
            all = false;
        }
    }
    return all;
}

bool BlockStoreExchange::ExchangeKnown()
{
    return WriteBlocks([this](std::size_t i) { return store_->IsKnown(i); });
}

bool BlockStoreExchange::ExchangeModified()
{
    return WriteBlocks([this](std::size_t i) { return store_->IsModified(i); });
}

UserStoreExchange::UserStoreExchange(DriveController* controller)
    : BlockStoreExchange(controller, kUserArea, {18, 102, 0, 1, 103, 0})
{}

SequenceStoreExchange::SequenceStoreExchange(DriveController* controller)
    : BlockStoreExchange(controller, kSequenceArea, {19, 106, 0, 0, 107, 0})
{}

// --- the file-transfer variant

FT_BlockStoreExchange::FT_BlockStoreExchange(DriveController* controller)
    : BlockStoreExchange(controller, kFileTransferArea, {-1, 0, 0, 0, kFileTransferStructs, 0})
{}

cfg::CacheEditor& FT_BlockStoreExchange::Editor() const
{
    HostResources* resources = HostResources::Find(GetController());
    if (resources == nullptr)
        throw std::runtime_error("HostResources is nullptr.");
    if (resources->GetCacheEditor() == nullptr)
        throw std::runtime_error("CacheEditor is nullptr.");
    return *resources->GetCacheEditor();
}

namespace {

// Runs edit on the area's bytes inside the drive-storage record the protocol version keeps them in.
template <class Edit>
bool EditRecordBlock(cfg::CacheEditor& editor, bool modify, Edit&& edit)
{
    const bool privateRecord = editor.GetConfigVersion().GetProtocolIndex() >= kFirstPrivateRecordIndex;
    auto run = [&](auto& record, std::size_t blockOffset) {
        return edit(std::span<std::uint8_t>(record.bytes).subspan(blockOffset, FT_BlockStoreExchange::kAreaSize));
    };
    if (privateRecord) {
        using Record = cfg::data::PrivateStorageRecordImage;
        if (modify)
            return editor.ModifyValue<Record>(kFileTransferStructs, kPrivateRecordParameter,
                                              [&](Record& record) { return run(record, kPrivateRecordBlockOffset); });
        Record record;
        return editor.getValue(kFileTransferStructs, kPrivateRecordParameter, record) &&
               run(record, kPrivateRecordBlockOffset);
    }
    using Record = cfg::data::UserStorageRecordImage;
    if (modify)
        return editor.ModifyValue<Record>(kFileTransferStructs, kUserRecordParameter,
                                          [&](Record& record) { return run(record, kUserRecordBlockOffset); });
    Record record;
    return editor.getValue(kFileTransferStructs, kUserRecordParameter, record) && run(record, kUserRecordBlockOffset);
}

}  // namespace

bool FT_BlockStoreExchange::Read(std::size_t offset, std::size_t length, void* destination)
{
    if (destination == nullptr)
        return false;
    cfg::CacheEditor& editor = Editor();
    if (offset > kAreaSize || length > kAreaSize - offset)
        return false;
    return EditRecordBlock(editor, false, [&](std::span<std::uint8_t> block) {
        std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(offset), length,
                    static_cast<std::uint8_t*>(destination));
        return true;
    });
}

bool FT_BlockStoreExchange::Write(std::size_t offset, std::size_t length, const void* source)
{
    if (source == nullptr)
        return false;
    cfg::CacheEditor& editor = Editor();
    if (offset > kAreaSize || length > kAreaSize - offset)
        return false;
    return EditRecordBlock(editor, true, [&](std::span<std::uint8_t> block) {
        std::copy_n(static_cast<const std::uint8_t*>(source), length,
                    block.begin() + static_cast<std::ptrdiff_t>(offset));
        return true;
    });
}

bool FT_BlockStoreExchange::TransferRecords(bool isRead)
{
    try {
        Editor();
        HostResources* resources = HostResources::Find(GetController());
        ChannelResources* link = resources->GetLink(resources->SelectLink(1));
        if (link == nullptr)
            throw std::runtime_error("ChannelResources is nullptr.");
        ObjectRequester requester = link->CreateRequester();
        return requester.TransferObject(kFileTransferStructs, isRead, true);
    } catch (const std::runtime_error&) {
        return false;
    }
}

bool FT_BlockStoreExchange::Sync()
{
    return TransferRecords(true);
}

bool FT_BlockStoreExchange::ExchangeKnown()
{
    return TransferRecords(false);
}

}  // namespace jov::motion::host::comm
