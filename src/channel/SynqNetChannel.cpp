/*
 * Writes and reads the address text with the same two format strings, so a change to either one
 * alters both directions.
 */
#include "channel/SynqNetChannel.h"

#include <cstdio>

namespace jov::motion::fieldbus {

namespace {
// The address forms; both end with a blank, which stored projects keep.
constexpr const char* kNodeFormat = "-N %d ";
constexpr const char* kFullFormat = "-S %d -P %d -N %d ";
}  // namespace

SynqNetChannel::~SynqNetChannel() = default;

void SynqNetChannel::GetAddressText(std::string& out) const
{
    char text[64];
    if (s_ == -1)
        std::snprintf(text, sizeof text, kNodeFormat, n_);
    else
        std::snprintf(text, sizeof text, kFullFormat, s_, p_, n_);
    out = text;
}

void SynqNetChannel::SetAddressText(const std::string& text)
{
    // The defaults go in first because sscanf leaves numbers it does not reach untouched: "-S 2 -P
    // 1" gives S 2, P 1 and N 0.
    n_ = 0;
    s_ = -1;
    p_ = -1;
    if (text.find("-S") != std::string::npos)
        std::sscanf(text.c_str(), kFullFormat, &s_, &p_, &n_);
    else
        std::sscanf(text.c_str(), kNodeFormat, &n_);
}

}  // namespace jov::motion::fieldbus
