/*
 * Hands finished requests to DefaultErrorPolicy and compares the text it writes to a string
 * stream. Statuses passed to Ignore are skipped; a clone starts with the same list and stream but
 * changes its list on its own.
 */
#include "comm/DefaultErrorPolicy.h"

#include <gtest/gtest.h>

#include <sstream>

namespace jov::motion::host::comm {
namespace {

using fieldbus::SDORequest;
using fieldbus::SDORequestList;

// Builds a finished request by setting its status directly, so no link is needed.
std::shared_ptr<SDORequest> Failed(std::int32_t status, std::int32_t objectId, std::int32_t parameterId)
{
    auto request = std::make_shared<SDORequest>(objectId, parameterId, false, nullptr);
    request->status = status;
    request->Complete();
    return request;
}

TEST(DefaultErrorPolicyTest, ReportsEachUntoleratedFailureOnItsOwnLine)
{
    std::ostringstream output;
    DefaultErrorPolicy policy(output);
    policy.Ignore(12);
    policy.HandleError({Failed(12, 1, 0), Failed(7, 31, 4), Failed(12, 2, 0)});
    EXPECT_EQ(output.str(), "!Critical SDO Error! Failed SDO with Status: 7, Object ID: 31, Param ID: 4\n");

    // Empties the stream, so the next comparison sees new lines only. An object ID of -1 prints
    // signed, but a parameter ID of -1 prints as unsigned 32-bit, 4294967295.
    output.str("");
    policy.HandleError({Failed(1, -1, -1), Failed(13, 5, 6)});
    EXPECT_EQ(output.str(), "!Critical SDO Error! Failed SDO with Status: 1, Object ID: -1, Param ID: 4294967295\n"
                            "!Critical SDO Error! Failed SDO with Status: 13, Object ID: 5, Param ID: 6\n");
}

TEST(DefaultErrorPolicyTest, ClonesAreIndependent)
{
    std::ostringstream output;
    DefaultErrorPolicy policy(output);
    policy.Ignore(12);
    policy.Ignore(12);
    EXPECT_EQ(policy.GetTolerated(), std::vector<std::int32_t>{12});

    const std::unique_ptr<ISDOErrorPolicy> clone = policy.Clone();
    clone->HandleError({Failed(12, 1, 0)});
    EXPECT_EQ(output.str(), "");

    // The clone now tolerates 5 and reports 12, while the original still holds 12.
    clone->ClearIgnored();
    clone->Ignore(5);
    EXPECT_EQ(policy.GetTolerated(), std::vector<std::int32_t>{12});
    clone->HandleError({Failed(12, 1, 0), Failed(5, 1, 1)});
    EXPECT_EQ(output.str(), "!Critical SDO Error! Failed SDO with Status: 12, Object ID: 1, Param ID: 0\n");
}

}  // namespace
}  // namespace jov::motion::host::comm
