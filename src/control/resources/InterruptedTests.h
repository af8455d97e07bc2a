#pragma once

#include <functional>
#include <string>
#include <vector>

namespace jov::motion::host {

class ChannelResources;

// Tests that could not be ended because the drive stopped answering in the middle of them. A test
// holds the drive in a state of its own (a test mode, the bridge on, test gains) that the drive
// keeps for as long as it is powered, whatever became of the connection; the next connection to
// that drive ends the test before anything else is read or written.
//
// A drive is known by its link's channel (type and address), node address and control board
// identification (another drive at the same address is not ended). The ends are kept for as long
// as the program runs.
namespace interrupted_tests {

// Ends a test on the drive through `link`, the link of the new connection; throws what failed.
using TestEnd = std::function<void(ChannelResources& link)>;

// Keeps `end` for the drive `link` talked to. What the test is appears in the log when it is ended.
void Keep(ChannelResources& link, std::string what, TestEnd end);

// Runs and forgets the ends kept for the drive `link` is connected to, in the order they were kept.
struct Outcome {
    std::string what;
    std::string failure;  // empty when the test was ended
};
std::vector<Outcome> EndFor(ChannelResources& link);

// True while an end is kept for the drive `link` talks to.
bool IsKeptFor(ChannelResources& link);

}  // namespace interrupted_tests
}  // namespace jov::motion::host
