#include "comm/DefaultErrorPolicy.h"

#include <algorithm>
#include <iostream>
#include <string>

namespace jov::motion::host::comm {

DefaultErrorPolicy::DefaultErrorPolicy() : DefaultErrorPolicy(std::cout)
{}

DefaultErrorPolicy::DefaultErrorPolicy(std::ostream& output) : output_(&output)
{}

std::unique_ptr<ISDOErrorPolicy> DefaultErrorPolicy::Clone() const
{
    return std::make_unique<DefaultErrorPolicy>(*this);
}

void DefaultErrorPolicy::HandleError(const fieldbus::SDORequestList& failed)
{
    for (const std::shared_ptr<fieldbus::SDORequest>& request : failed) {
        if (request == nullptr || std::find(tolerated_.begin(), tolerated_.end(), request->status) != tolerated_.end())
            continue;
        // One write per report, each on a line of its own, so that reports of
        // several links' threads never run into each other.
        *output_ << "!Critical SDO Error! Failed SDO with Status: " +
                        std::to_string(static_cast<std::uint32_t>(request->status)) +
                        ", Object ID: " + std::to_string(request->objectId) +
                        ", Param ID: " + std::to_string(static_cast<std::uint32_t>(request->parameterId)) + "\n";
        output_->flush();
    }
}

void DefaultErrorPolicy::Ignore(std::int32_t status)
{
    if (std::find(tolerated_.begin(), tolerated_.end(), status) == tolerated_.end())
        tolerated_.push_back(status);
}

void DefaultErrorPolicy::ClearIgnored()
{
    tolerated_.clear();
}

}  // namespace jov::motion::host::comm
