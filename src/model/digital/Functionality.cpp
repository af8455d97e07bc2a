/*
 * Keeps what is known about a drive's firmware: its version, the default feedback subtype and
 * interface of each encoder, and a set of disable bits. The version is held twice, as text and as
 * four numbers parsed from it, and SetFirmwareVersion is the one place that writes either, so they
 * stay in step. CompareVersion works on the numbers, while equality uses the text. The feedback
 * maps get their keys in the constructor, and the accessors reject an encoder that has no entry.
 */
#include "model/digital/Functionality.h"

#include "model/InvalidKey.h"

#include <cctype>
#include <cstdlib>
#include <limits>

namespace jov::motion::drive::model {
namespace {

// The decimal value at the start of a text: leading blanks and a sign allowed, digits up to the
// first other character, 0 without digits; clamped to 32 bits.
std::int32_t LeadingNumber(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // Clamping after every digit keeps the next multiplication by ten far inside the range of
        // long long, however many digits follow.
        if (value > std::numeric_limits<std::int32_t>::max()) {
            value = std::numeric_limits<std::int32_t>::max();
        }
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace

Functionality::Functionality()
{
    // Creates the entries for encoders 0 to kEncoderCount - 1; SetFeedbackDefaults changes
    // existing entries and never adds one.
    for (std::int32_t encoder = 0; encoder < kEncoderCount; ++encoder) {
        feedbackSubtypes_[encoder] = 0;
        feedbackInterfaces_[encoder] = 0;
    }
}

Functionality::Functionality(const Functionality& other) : Functionality()
{
    *this = other;
}

Functionality& Functionality::operator=(const Functionality& other)
{
    if (this == &other) {
        return *this;
    }
    // Goes through the setter so that the four version numbers are parsed again from the copied
    // text.
    SetFirmwareVersion(other.firmwareVersion_);
    firmwareName = other.firmwareName;
    bootLoaderVersion = other.bootLoaderVersion;
    firmwareValue = other.firmwareValue;
    feedbackSubtypes_ = other.feedbackSubtypes_;
    feedbackInterfaces_ = other.feedbackInterfaces_;
    disabled_ = other.disabled_;
    markerWord = other.markerWord;
    return *this;
}

bool Functionality::operator==(const Functionality& other) const
{
    return feedbackSubtypes_ == other.feedbackSubtypes_ && feedbackInterfaces_ == other.feedbackInterfaces_ &&
           firmwareName == other.firmwareName && bootLoaderVersion == other.bootLoaderVersion &&
           firmwareVersion_ == other.firmwareVersion_ && firmwareValue == other.firmwareValue &&
           disabled_ == other.disabled_ && markerWord == other.markerWord;
}

void Functionality::SetFirmwareVersion(const std::string& text)
{
    firmwareVersion_ = text;
    version_.fill(0);
    const std::size_t space = text.rfind(' ');
    if (space == std::string::npos) {
        return;
    }
    // Starts on the blank itself; LeadingNumber skips it when it reads the first part.
    std::size_t position = space;
    for (std::size_t part = 0; part < 3; ++part) {
        const std::size_t dot = text.find('.', position);
        if (dot == std::string::npos) {
            return;
        }
        version_[part] = LeadingNumber(text.substr(position, dot - position));
        position = dot + 1;
    }
    version_[3] = LeadingNumber(text.substr(position));
}

int Functionality::CompareVersion(std::int32_t major, std::int32_t minor, std::int32_t revision,
                                  std::int32_t build) const
{
    const std::array<std::int32_t, 4> other{major, minor, revision, build};
    for (std::size_t i = 0; i < version_.size(); ++i) {
        if (version_[i] != other[i]) {
            return version_[i] > other[i] ? 1 : -1;
        }
    }
    return 0;
}

void Functionality::SetFeedbackDefaults(std::int32_t encoder, std::int32_t subtype, std::int32_t interfaceType)
{
    // Both entries are looked up before either is written, so an unknown encoder leaves both maps
    // unchanged.
    const auto subtypeEntry = feedbackSubtypes_.find(encoder);
    const auto interfaceEntry = feedbackInterfaces_.find(encoder);
    if (subtypeEntry == feedbackSubtypes_.end() || interfaceEntry == feedbackInterfaces_.end()) {
        ThrowInvalidKey();
    }
    subtypeEntry->second = subtype;
    interfaceEntry->second = interfaceType;
}

std::int32_t Functionality::GetFeedbackSubtype(std::int32_t encoder) const
{
    const auto entry = feedbackSubtypes_.find(encoder);
    // ThrowInvalidKey must not return, since the end iterator would be dereferenced below.
    if (entry == feedbackSubtypes_.end()) {
        ThrowInvalidKey();
    }
    return entry->second;
}

std::int32_t Functionality::GetFeedbackInterface(std::int32_t encoder) const
{
    const auto entry = feedbackInterfaces_.find(encoder);
    if (entry == feedbackInterfaces_.end()) {
        ThrowInvalidKey();
    }
    return entry->second;
}

void Functionality::Disable(int bit)
{
    // Bits outside 0 to 31 are ignored here and read as not disabled in IsDisabled, which also
    // keeps the shift defined.
    if (bit >= 0 && bit < 32) {
        disabled_ |= 1u << bit;
    }
}

bool Functionality::IsDisabled(int bit) const
{
    return bit >= 0 && bit < 32 && (disabled_ & (1u << bit)) != 0;
}

}  // namespace jov::motion::drive::model
