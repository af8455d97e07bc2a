#include "drivesim/SimulatedDrive.h"

namespace jov::motion::drivesim {

SimulatedDrive::SimulatedDrive(IObjectStore& store, SimulatorLog& log, const FaultSettings& faults)
    : store_(store), server_(store, log), faults_(faults, log)
{}

std::optional<ServerReply> SimulatedDrive::Receive(std::vector<std::uint8_t> request)
{
    return ReceiveInPlace(request);
}

std::optional<ServerReply> SimulatedDrive::ReceiveInPlace(std::span<std::uint8_t> request,
                                                          std::vector<std::uint8_t> spent)
{
    if (!faults_.PassRequest(request))
        return std::nullopt;
    std::optional<ServerReply> reply = server_.Handle(request, std::move(spent));
    if (reply && !faults_.PassReply(reply->frame, reply->delay))
        return std::nullopt;
    return reply;
}

}  // namespace jov::motion::drivesim
