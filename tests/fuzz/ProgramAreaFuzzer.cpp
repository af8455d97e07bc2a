// Feeds arbitrary bytes to the unpacking of a motion-script storage area (area 2) and, when the
// program read can be stored, packs it again: what the packer writes must read back.

#include "comm/IStorageTransfer.h"
#include "programs/ProgramPacker.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace jov::motion::drive::programs;

/// No drive: the fuzzer hands images to the packer directly.
class NoDrive : public jov::motion::drive::IStorageTransfer {
public:
    int GetStorageAreaSize(int) override { return 0; }
    int GetStorageAreaDataSize(int) override { return 0; }
    bool ReadStorageArea(int, void*, std::size_t) override { return false; }
    bool WriteStorageArea(int, const void*, std::size_t) override { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    NoDrive drive;
    MotionCache cache;
    jov::persist::storagearea::RecordStore texts;
    ProgramPacker packer(drive, cache, texts, MotionScales{0.001, 4000.0}, 1024);
    packer.UnpackImage(std::span<const std::uint8_t>(data, size), size);
    MotionCache::StepValidator validator;
    cache.VisitAll(validator);

    std::vector<std::uint8_t> image;
    std::string error;
    if (packer.Pack(8192, image, error)) {
        MotionCache back;
        ProgramPacker reader(drive, back, texts, MotionScales{0.001, 4000.0}, 1024);
        if (!reader.UnpackImage(image, 8192)) {
            std::fprintf(stderr, "program area fuzzer: a packed program does not read back\n");
            std::abort();
        }
    }
    return 0;
}
