/*
 * Keeps two integers in one function-local static behind four accessors; both start at 0, and
 * reading does not reset them, so a value lasts until the next store.
 */
#include "framework/RequestedItem.h"

namespace jov::mfcext::mvc {

namespace {

struct Requested {
    int index = 0;
    int sequence = 0;
};

Requested& TheRequested()
{
    static Requested requested;
    return requested;
}

}  // namespace

void SetRequestedIndex(int index)
{
    TheRequested().index = index;
}

int RequestedIndex()
{
    return TheRequested().index;
}

void SetRequestedSequence(int sequence)
{
    TheRequested().sequence = sequence;
}

int RequestedSequence()
{
    return TheRequested().sequence;
}

}  // namespace jov::mfcext::mvc
