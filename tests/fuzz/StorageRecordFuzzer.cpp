// Feeds arbitrary bytes to the drive storage-record readers (user, private and shared files), to
// the shared record's cache image and to the storage-area image loader. Beyond what the
// sanitizers catch, it checks that a refused record always fails with a ParseException and that a
// record that is accepted writes back into a file that reads to the same data.

#include "comm/ParseException.h"
#include "storage/StorageArea.h"
#include "storage/StorageRecords.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

namespace {

using namespace jov::motion::host::FileTransfer;
using jov::motion::host::Messages::ParseException;

void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "storage record fuzzer: %s\n", what);
        std::abort();
    }
}

template <class Read, class Write>
void RoundTrip(std::span<const std::uint8_t> input, Read read, Write write)
{
    try {
        // Compared as bytes: a value read from arbitrary bytes may be a NaN, unequal to itself.
        const auto file = write(read(input));
        Require(write(read(file)) == file, "an accepted record does not survive being written back");
    } catch (const ParseException&) {
        // refused with a reason
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);
    RoundTrip(input, ReadUserRecordFile, WriteUserRecordFile);
    RoundTrip(input, ReadPrivateRecordFile, WritePrivateRecordFile);
    RoundTrip(input, ReadSharedRecordFile, WriteSharedRecordFile);

    if (size >= SharedStorageImage::kByteCount) {
        SharedStorageImage image;
        std::copy(data, data + image.bytes.size(), image.bytes.begin());
        QORSharedStorage_DataStruct shared;
        try {
            FromImage(image, shared);
            const SharedStorageImage written = ToImage(shared);
            QORSharedStorage_DataStruct again;
            FromImage(written, again);
            Require(ToImage(again) == written, "a shared image does not survive being written back");
        } catch (const ParseException&) {}
    }

    jov::persist::storagearea::StorageArea area;
    area.SetType(size > 0 ? data[0] % 4 : 1);
    if (area.Load(data, size)) {
        area.Pack();
    }
    return 0;
}
