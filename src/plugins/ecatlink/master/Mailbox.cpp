#include "plugins/ecatlink/master/Mailbox.h"

#include "plugins/ecatlink/master/EcatWire.h"

#include <algorithm>
#include <thread>

namespace jov::motion::fieldbus::ecatlink {

namespace {

constexpr std::uint8_t kMaxCounter = 7;

std::uint16_t StatusRegister(int syncManager)
{
    return static_cast<std::uint16_t>(reg::SyncManager0 + syncManager * kSyncManagerSize + syncm::Status);
}

}  // namespace

Mailbox::Mailbox(EcatPort& port, EcatErrorList& errors, const EcatSlave& slave, std::uint8_t& counter,
                 const MasterTimings& timings)
    : port_(port), errors_(errors), slave_(slave), counter_(counter), timings_(timings)
{}

bool Mailbox::IsFull(int syncManager, bool& known)
{
    std::uint8_t status = 0;
    known = port_.Read(Command::FPRD, PhysicalAddress(slave_.station, StatusRegister(syncManager)), &status, 1) > 0;
    return (status & syncm::StatusMailboxFull) != 0;
}

bool Mailbox::Send(std::uint8_t type, const std::vector<std::uint8_t>& payload)
{
    const std::size_t size = slave_.mailboxOut.length;
    if (!slave_.HasMailbox() || payload.size() + mbx::HeaderSize > size)
        return false;

    // The slave takes a new mailbox only once it has read the last one.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + timings_.mailboxWriteTimeout;
    for (bool known = false; IsFull(0, known) || !known;) {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(timings_.pollInterval);
    }

    counter_ = counter_ >= kMaxCounter ? 1 : counter_ + 1;
    std::vector<std::uint8_t> box(size, 0);
    PutLe16(box.data(), static_cast<std::uint16_t>(payload.size()));
    box[5] = static_cast<std::uint8_t>((type & mbx::TypeMask) | (counter_ << mbx::CounterShift));
    std::copy(payload.begin(), payload.end(), box.begin() + mbx::HeaderSize);
    return port_.Transact(Command::FPWR, PhysicalAddress(slave_.station, slave_.mailboxOut.start), box.data(),
                          static_cast<std::uint16_t>(size)) > 0;
}

Mailbox::Answer Mailbox::Receive(std::vector<std::uint8_t>& payload, std::chrono::microseconds timeout)
{
    // The master refuses such mailboxes when it sets the slave up; a mailbox
    // without room for its header could not even be read.
    if (!slave_.HasMailbox() || slave_.mailboxIn.length < mbx::HeaderSize)
        return Answer::Refused;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + timeout;
    std::vector<std::uint8_t> box(slave_.mailboxIn.length, 0);
    for (;;) {
        bool known = false;
        if (IsFull(1, known) && port_.Transact(Command::FPRD, PhysicalAddress(slave_.station, slave_.mailboxIn.start),
                                               box.data(), static_cast<std::uint16_t>(box.size())) > 0) {
            const std::size_t length = std::min<std::size_t>(GetLe16(box.data()), box.size() - mbx::HeaderSize);
            const std::uint8_t type = box[5] & mbx::TypeMask;
            payload.assign(box.begin() + mbx::HeaderSize, box.begin() + mbx::HeaderSize + length);
            if (type == mbx::TypeError) {
                const std::uint16_t detail = payload.size() >= 4 ? GetLe16(payload.data() + 2) : 0;
                errors_.Push({Clock::now(), slave_.position, 0, 0, EcatError::Kind::Mailbox, detail});
                return Answer::Refused;
            }
            const bool emergency = type == mbx::TypeCoe && payload.size() >= coe::HeaderSize + 2 &&
                                   (GetLe16(payload.data()) >> coe::ServiceShift) == coe::ServiceEmergency;
            if (!emergency)
                return Answer::Received;
            errors_.Push({Clock::now(), slave_.position, 0, 0, EcatError::Kind::Emergency,
                          GetLe16(payload.data() + coe::HeaderSize)});
        }
        if (Clock::now() >= deadline)
            return Answer::TimedOut;
        std::this_thread::sleep_for(timings_.pollInterval);
    }
}

void Mailbox::Drain()
{
    std::vector<std::uint8_t> stale;
    Receive(stale, std::chrono::microseconds(0));
}

}  // namespace jov::motion::fieldbus::ecatlink
