#include "firmware/FileIFF.h"

#include "config/support/StringHelpers.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace jov::motion::host::FWDownload {
namespace {

constexpr std::string_view kBeginMarker = "[FILE_BEGIN]";

// Image data is read in pieces, so memory grows only with data that is really there, whatever
// length the header claims.
constexpr std::size_t kReadPiece = 64 * 1024;

}  // namespace

FileIFF::FileIFF(std::istream& stream) : IFirmwareFile(kImageFile)
{
    if (!header_.ReadHeader(stream)) {
        SetError(header_.errorText);
        return;
    }
    header_.valid = true;
    if (!ReadBeginMarker(stream)) {
        SetError("Did not find expected [FILE_BEGIN]");
        stream.setstate(std::ios::failbit);
        return;
    }
    if (ReadData(stream) && ReadEndLine(stream)) {
        SetValid(!stream.fail());
    }
}

// The marker must follow the header's closing line directly and end with a zero byte. The bytes
// up to that zero byte are taken, but no more than could still be the marker.
bool FileIFF::ReadBeginMarker(std::istream& stream)
{
    using Traits = std::istream::traits_type;
    std::string taken;
    while (taken.size() <= kBeginMarker.size()) {
        const Traits::int_type next = stream.get();
        if (Traits::eq_int_type(next, Traits::eof()) || Traits::to_char_type(next) == '\0') {
            return taken == kBeginMarker;
        }
        taken += Traits::to_char_type(next);
    }
    return false;
}

bool FileIFF::ReadData(std::istream& stream)
{
    std::size_t remaining = header_.lengthBytes;
    while (remaining > 0) {
        const std::size_t piece = std::min(remaining, kReadPiece);
        const std::size_t filled = image_.size();
        image_.resize(filled + piece);
        stream.read(reinterpret_cast<char*>(image_.data() + filled), static_cast<std::streamsize>(piece));
        if (static_cast<std::size_t>(stream.gcount()) != piece) {
            SetError(stream.eof() ? "Encountered End Of File when expected binary data."
                                  : "Encountered Error when reading binary data.");
            stream.setstate(std::ios::failbit);
            image_ = {};
            return false;
        }
        remaining -= piece;
    }
    return true;
}

bool FileIFF::ReadEndLine(std::istream& stream)
{
    std::string line;
    std::getline(stream, line);
    drive::config::RemoveCharacter(line, '\r');
    if (line != "[FILE END]") {
        SetError("Did not find expected [FILE END]");
        stream.setstate(std::ios::failbit);
        return false;
    }
    // The end line may be the last thing in the file, without a line feed.
    if (stream.eof()) {
        stream.clear();
    }
    return true;
}

}  // namespace jov::motion::host::FWDownload
