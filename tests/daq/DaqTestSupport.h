#pragma once

// Helpers the acquisition tests share.

#include "daq/DataAcquisitionException.h"
#include "daq/trigger/ITriggerConfig.h"

#include <gtest/gtest.h>

namespace jov::motion::host::DataAcquisition::testing {

// The failure a call throws; a call that throws none fails the test.
template <typename Call>
DataAcquisitionException Thrown(Call call)
{
    try {
        call();
    } catch (const DataAcquisitionException& failure) {
        return failure;
    }
    ADD_FAILURE() << "nothing thrown";
    return DataAcquisitionException("", -1);
}

inline SignalRefs Refs(const SignalList& signals)
{
    SignalRefs refs;
    for (const SignalPtr& signal : signals)
        refs.push_back(signal.get());
    return refs;
}

}  // namespace jov::motion::host::DataAcquisition::testing
