/*
 * Gives the version question a default answer of false for every index, so a source overrides it
 * only to report an older protocol.
 */
#include "channel/IProcessSource.h"

namespace jov::motion::fieldbus {

bool IProcessSource::IsProtocolBefore(int)
{
    return false;
}

}  // namespace jov::motion::fieldbus
