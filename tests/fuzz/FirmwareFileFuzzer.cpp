// Feeds arbitrary bytes to the firmware header, image and package readers. Beyond what the
// sanitizers catch, it checks what the readers promise: a refused input always says why, a
// valid image holds exactly the data its header announces, and a package's images know it.

#include "firmware/FCFFileHeader.h"
#include "firmware/FileFCF.h"
#include "firmware/FileIFF.h"
#include "firmware/FirmwareFiles.h"
#include "firmware/IFFFileHeader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

using namespace jov::motion::host::FWDownload;

void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "firmware fuzzer: %s\n", what);
        std::abort();
    }
}

// Works for any header type that has ReadHeader and errorText, so both formats are held to the
// same rule: a stream left in a failed state must come with a text.
template <typename Header>
void ReadHeader(const std::string& input)
{
    std::istringstream stream(input);
    Header header;
    header.ReadHeader(stream);
    Require(!stream.fail() || !header.errorText.empty(), "a header failed without a reason");
}

// Serves lone images and those inside a package; for the latter, inputSize is the size of the
// whole package. An invalid image needs only a reason, and its data is not looked at.
void CheckImage(const FileIFF& image, std::size_t inputSize)
{
    if (!image.IsValid()) {
        Require(!image.GetErrorText().empty(), "an image was refused without a reason");
        return;
    }
    Require(image.GetImage().size() == image.GetHeader().lengthBytes, "image data differs from LENGTH_BYTES");
    Require(image.GetImage().size() <= inputSize, "image data larger than the input");
}

void ReadImage(const std::string& input)
{
    std::istringstream stream(input);
    const auto file = MakeFirmwareFile(kImageFile, stream);
    // The cast to a reference throws if the factory returns another type for kImageFile, and as
    // nothing catches it, that too ends the run.
    CheckImage(dynamic_cast<const FileIFF&>(*file), input.size());
}

void ReadPackage(const std::string& input)
{
    std::istringstream stream(input);
    const auto package = FileFCF::Read(stream);
    if (!package->IsValid()) {
        Require(!package->GetErrorText().empty(), "a package was refused without a reason");
        return;
    }
    std::size_t imageBytes = 0;
    for (const ImageHandle& image : package->GetImages()) {
        CheckImage(*image, input.size());
        // Compares handles, not contents: each image must point back to this very package object.
        Require(image->GetContainer() == package, "an image lost its package");
        imageBytes += image->GetImage().size();
    }
    // Stronger than the check on each image: in a 100-byte input, two images of 60 bytes would
    // each pass alone, but their sum of 120 fails.
    Require(imageBytes <= input.size(), "images larger than the input");
    // Each image has to be found in exactly one group. Two Main1 images, one Main2 image and a
    // bootloader updater make 4, which must equal the number of images. An updater slot adds at
    // most one, so an image left out of every group makes the sum fall short.
    const std::size_t sorted = package->GetMain1Images().size() + package->GetMain2Images().size() +
                               (package->GetBootloaderUpdater() ? 1 : 0) + (package->GetDaemonUpdater() ? 1 : 0) +
                               (package->GetCore2BootloaderUpdater() ? 1 : 0);
    Require(sorted == package->GetImages().size(), "an image of a valid package was not sorted");
    package->GetCommTypes();
    package->GetFeedbackTypes();
    // The selections are run only to see that they get through; their results are not checked.
    for (int encoder = 0; encoder <= 4; ++encoder) {
        package->SelectImages(0, -1, false, 3, encoder);
        package->SelectImages(1, 0, true, 4, encoder);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    // Every reader gets its own stream over the same bytes, so one that fails or stops halfway
    // does not affect where the next begins.
    ReadHeader<IFFFileHeader>(input);
    ReadHeader<FCFFileHeader>(input);
    ReadImage(input);
    ReadPackage(input);
    return 0;
}
