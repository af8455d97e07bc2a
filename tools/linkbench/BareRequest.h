#pragma once

#include <cstdint>
#include <vector>

namespace jov::motion::linkbench {

// A bare request names the size of the reply it asks for in its first two
// bytes and its own size in the next two (low bytes first), so that a byte
// stream can be cut into requests; the rest of it is filler.
inline void NameSizes(std::vector<std::uint8_t>& request, int requestSize, int replySize)
{
    request[0] = static_cast<std::uint8_t>(replySize & 0xFF);
    request[1] = static_cast<std::uint8_t>((replySize >> 8) & 0xFF);
    request[2] = static_cast<std::uint8_t>(requestSize & 0xFF);
    request[3] = static_cast<std::uint8_t>((requestSize >> 8) & 0xFF);
}

inline int ReplySizeNamed(const std::uint8_t* request)
{
    return request[0] | (request[1] << 8);
}

inline int RequestSizeNamed(const std::uint8_t* request)
{
    return request[2] | (request[3] << 8);
}

// Every request is at least this long.
inline constexpr int kShortestBareRequest = 4;

}  // namespace jov::motion::linkbench
