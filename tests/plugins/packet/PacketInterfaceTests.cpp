/*
 * Runs the packet link against a simulated drive in the same process and checks what callers, the
 * log and the drive each see when requests succeed, are refused, get lost or come late. Most tests
 * use a fixture whose SimulatedLink holds the link, its transport, the drive with its object
 * store, and the logger. A test typically opens the link, sets faults on the line, calls Read or
 * Write, and then compares the result with the drive's request counter, the stored values and the
 * logged errors. Opening itself sends requests, so faults are set and counters sampled after it,
 * except where the opening is what is tested.
 */
#include "channel/IProcessSource.h"
#include "channel/StatusClass.h"
#include "comm/StatusTexts.h"
#include "plugins/packet/PacketFrame.h"
#include "plugins/packet/SimulatedLink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

namespace jov::motion::fieldbus {
namespace {

using drivesim::FaultSettings;
using drivesim::FaultTarget;
using drivesim::ObjectAccess;
using drivesim::ObjectAddress;
using ::testing::ElementsAre;
using testing::ProtocolSource;
using testing::SimulatedLink;
using Bytes = std::vector<std::uint8_t>;
using std::chrono::milliseconds;
namespace sc = status_class;

constexpr ObjectAddress kValue{0x2100, 1};
constexpr ObjectAddress kReadOnly{0x2100, 2};
// The link gives writes to these two addresses a long window instead of sending them again, so the
// slow-write test depends on these exact numbers.
constexpr ObjectAddress kConfigStore{0x200A, 1};
constexpr ObjectAddress kFirmwareBlock{0x2210, 6};

// The size of the vector is the length asked for, so a vector of the wrong size is how a test
// provokes a size mismatch. Each call also checks the reported count: 4 for a 4-byte read that
// succeeds, 0 for one that fails in whatever way.
int Read(SimulatedLink& sim, ObjectAddress address, Bytes& value)
{
    // Starts at a value that is never a right answer, so a link that leaves the count untouched on
    // failure is caught.
    int received = -1;
    const int result =
        sim.link->ReadObject(address.index, address.subIndex, value.data(), static_cast<int>(value.size()), &received);
    EXPECT_EQ(received, result == sc::Success ? static_cast<int>(value.size()) : 0);
    return result;
}

// Sends as many bytes as the vector holds; two bytes for the 4-byte kValue are refused by the
// drive.
int Write(SimulatedLink& sim, ObjectAddress address, const Bytes& value)
{
    return sim.link->WriteObject(address.index, address.subIndex, value.data(), static_cast<int>(value.size()));
}

class PacketInterfaceTest : public ::testing::Test {
protected:
    // Fills the store but does not open the link, so that each test can add objects, or spoil the
    // opening, before it calls Open.
    explicit PacketInterfaceTest(const FaultSettings& faults = {}) : sim_(faults)
    {
        sim_.store.Add(kValue, 4, ObjectAccess::ReadWrite, {1, 2, 3, 4});
        sim_.store.Add(kReadOnly, 2, ObjectAccess::ReadOnly, {5, 0});
    }

    SimulatedLink sim_;
};

TEST_F(PacketInterfaceTest, OpenProbesTheDriveThenReadsAndWritesItsObjects)
{
    ASSERT_EQ(sim_.Open(), open_result::Opened);
    EXPECT_TRUE(sim_.link->IsOpen());
    Bytes value(4);
    EXPECT_EQ(Read(sim_, kValue, value), sc::Success);
    EXPECT_THAT(value, ElementsAre(1, 2, 3, 4));
    EXPECT_EQ(Write(sim_, kValue, {9, 8, 7, 6}), sc::Success);
    EXPECT_THAT(sim_.store.Value(kValue), ElementsAre(9, 8, 7, 6));
    EXPECT_TRUE(sim_.logger.Errors().empty());
    EXPECT_TRUE(sim_.logger.Blocks().empty()) << "nothing forced while all goes well";

    // Without verbose logging the read and write above left no blocks. With it, one good exchange
    // leaves exactly two, the request first and then its reply.
    sim_.logger.SetVerbose(true);
    EXPECT_EQ(Read(sim_, kValue, value), sc::Success);
    const auto blocks = sim_.logger.Blocks();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_TRUE(blocks[0].sent);
    EXPECT_EQ(blocks[0].bytes.size(), 10u);
    EXPECT_FALSE(blocks[1].sent);
    EXPECT_EQ(blocks[1].bytes.size(), 16u);
}

// Walks through the opening stage by stage: node address, channel, binding, configuration,
// initialisation, probe. Each setting is put right before the next is spoiled, so that a result
// can only come from the stage under test.
TEST_F(PacketInterfaceTest, OpenFailuresAnswerTheirCodeAndLeaveNothingBound)
{
    sim_.link->SetNodeAddress(0);
    EXPECT_EQ(sim_.Open(), open_result::NodeAddressNotSet);
    // The address is checked before the transport is touched, so nothing has been bound yet.
    EXPECT_EQ(sim_.transport->BindCount(), 0);
    sim_.link->SetNodeAddress(1);
    EXPECT_EQ(sim_.link->Open(nullptr), open_result::WrongChannel);

    sim_.transport->SetBindResult(open_result::InUse);
    EXPECT_EQ(sim_.Open(), open_result::InUse);
    sim_.transport->SetBindResult(0);

    sim_.transport->SetConfigureResult(1);
    EXPECT_EQ(sim_.Open(), open_result::ConfigureFailed);
    // By this stage the binding had succeeded, so a later failure has to undo it; otherwise the
    // channel would stay occupied after a failed Open.
    EXPECT_FALSE(sim_.transport->IsBound());
    sim_.transport->SetConfigureResult(0);

    sim_.transport->SetInitResult(false);
    EXPECT_EQ(sim_.Open(), open_result::ConfigureFailed);
    EXPECT_FALSE(sim_.transport->IsBound());
    sim_.transport->SetInitResult(true);

    // The transport works and only the drive stays mute, which takes the opening as far as its
    // probe.
    sim_.drive.Faults().SetSilent(true);
    EXPECT_EQ(sim_.Open(), open_result::NotReached);
    EXPECT_FALSE(sim_.transport->IsBound());
    EXPECT_FALSE(sim_.link->IsOpen());
    // Closing a link that never opened counts as success.
    EXPECT_TRUE(sim_.link->Close());
    // The count covers the whole test, so the failures before the probe logged no error of their
    // own.
    EXPECT_EQ(sim_.logger.ErrorCount(), 2u) << "both probe reads are reported";
}

// The opening must not insist on one particular object: a drive that refuses the mode control
// object still counts as reached.
TEST(PacketInterfaceOpenTest, DriveThatOnlyHasTheOperationModeObjectOpens)
{
    SimulatedLink sim;
    sim.store.Add({0x2081, 7}, 2, ObjectAccess::ReadOnly);  // the index exists, the probed sub-index does not
    sim.store.Add({0x2088, 0}, 2, ObjectAccess::ReadOnly, {2, 0});
    // The fixture's mode control object is replaced by one the probe cannot read.
    sim.store.Add(SimulatedLink::kModeControl, 2, ObjectAccess::WriteOnly);
    EXPECT_EQ(sim.Open(), open_result::Opened);
}

TEST_F(PacketInterfaceTest, ClosedLinkAndImpossibleLengthsNeverTouchTheLine)
{
    Bytes value(4);
    EXPECT_EQ(Read(sim_, kValue, value), sc::LineFailure);
    EXPECT_EQ(Write(sim_, kValue, value), sc::LineFailure);
    ASSERT_EQ(sim_.Open(), open_result::Opened);
    // Sampled after the opening, whose probe has already raised the counter.
    const int requestsAfterOpen = sim_.drive.Server().Counters().requests;
    int received = 0;
    // A negative length, a null buffer with a positive length and a payload one byte over the
    // limit are all turned away before a frame goes out, which the unchanged request counter below
    // confirms.
    EXPECT_EQ(sim_.link->ReadObject(0x2100, 1, value.data(), -1, &received), sc::DataWrongSize);
    EXPECT_EQ(sim_.link->ReadObject(0x2100, 1, nullptr, 4, &received), sc::DataWrongSize);
    Bytes huge(packet_frame::kMaxPayloadLength + 1);
    EXPECT_EQ(sim_.link->WriteObject(0x2100, 1, huge.data(), static_cast<int>(huge.size())), sc::DataWrongSize);
    EXPECT_EQ(sim_.drive.Server().Counters().requests, requestsAfterOpen);
    // Three errors for the three bad lengths: the read and write on the closed link at the top
    // returned LineFailure without logging anything.
    EXPECT_EQ(sim_.logger.ErrorCount(), 3u);
    EXPECT_TRUE(sim_.link->Close());
    EXPECT_EQ(Read(sim_, kValue, value), sc::LineFailure);
}

// A drive's refusal reaches the caller as its class, and the log line names it with the program's texts.
TEST_F(PacketInterfaceTest, RefusalsMapToClassesWithTheirTexts)
{
    using host::comm::DescribeStatusDetail;
    using host::comm::SdoStatusTexts;
    ASSERT_EQ(sim_.Open(), open_result::Opened);
    Bytes two(2);
    Bytes four(4);

    struct Case {
        const char* name;
        // Held as a function so that the request runs inside the loop, after the error count was
        // taken, and not while the table is being built.
        std::function<int()> request;
        int statusClass;
        std::string detailText;
    };
    const Case cases[] = {
        {"unknown object",
         [&] {
             return Read(sim_, {0x3000, 0}, two);
         },
         sc::CommandError, "Command Index not supported"},
        {"unknown sub-index",
         [&] {
             return Read(sim_, {0x2100, 9}, two);
         },
         sc::CommandError, "Sub-Index not supported"},
        {"wrong size", [&] { return Read(sim_, kValue, two); }, sc::CommandError, "Sub-Index Data size mismatch"},
        {"read-only", [&] { return Write(sim_, kReadOnly, two); }, sc::ApplicationError,
         "Parameter Verification or Process Error: Write Access Error"},
        {"wrong size written", [&] { return Write(sim_, kValue, two); }, sc::CommandError,
         "Sub-Index Data size mismatch"},
    };
    for (const Case& c : cases) {
        // A refused write is attempted several times and may log more than one error, so the test
        // asks only for growth and then looks at the newest entry.
        const std::size_t before = sim_.logger.ErrorCount();
        EXPECT_EQ(c.request(), c.statusClass) << c.name;
        const auto errors = sim_.logger.Errors();
        ASSERT_GT(errors.size(), before) << c.name;
        EXPECT_EQ(errors.back().statusClass, c.statusClass) << c.name;
        // The detail code is turned into text together with its class, so both must have reached
        // the log unchanged.
        EXPECT_EQ(DescribeStatusDetail(errors.back().statusClass, errors.back().detail), c.detailText) << c.name;
    }
    EXPECT_EQ(SdoStatusTexts[sc::CommandError], "Command Error");
    EXPECT_EQ(SdoStatusTexts[sc::ApplicationError], "Application Error");
    // The refused write in the table must have left the drive's value alone.
    EXPECT_THAT(sim_.store.Value(kReadOnly), ElementsAre(5, 0));

    // Every failure is logged with its request and reply, forced.
    const auto blocks = sim_.logger.Blocks();
    // The first two blocks belong to the first case, the read of an unknown object: request, then
    // reply. Verbose logging is off here, so they are present only because the failure forced
    // them.
    ASSERT_GE(blocks.size(), 2u);
    EXPECT_TRUE(blocks[0].forced && blocks[0].sent);
    EXPECT_TRUE(blocks[1].forced && !blocks[1].sent);
}

// A lost reply has a different class for reads and writes, LineFailure against NoReply, while a
// damaged one is CrcCheckFailed for both.
TEST(PacketInterfaceLineTest, LineFaultsMapToTheirClasses)
{
    struct Case {
        const char* name;
        FaultSettings faults;
        bool write;
        int statusClass;
    };
    FaultSettings silent;
    silent.dropFraction = 1.0;
    // The drive still receives every request; only what it sends back suffers.
    silent.target = FaultTarget::RepliesOnly;
    // Copied to keep the target, then switched from losing every reply to damaging every reply.
    FaultSettings garbled = silent;
    garbled.dropFraction = 0.0;
    garbled.garbleFraction = 1.0;
    const Case cases[] = {
        {"read without reply", silent, false, sc::LineFailure},
        {"write without acknowledgement", silent, true, sc::NoReply},
        {"read with a damaged reply", garbled, false, sc::CrcCheckFailed},
        {"write with a damaged acknowledgement", garbled, true, sc::CrcCheckFailed},
    };
    for (const Case& c : cases) {
        // A new link for each case, because a link remembers that its drive fell silent and would
        // treat the next case differently.
        SimulatedLink sim;
        sim.store.Add(kValue, 4, ObjectAccess::ReadWrite);
        ASSERT_EQ(sim.Open(), open_result::Opened);
        sim.drive.Faults().SetSettings(c.faults);
        Bytes value(4);
        EXPECT_EQ(c.write ? Write(sim, kValue, value) : Read(sim, kValue, value), c.statusClass) << c.name;
        EXPECT_EQ(sim.logger.Errors().back().statusClass, c.statusClass) << c.name;
        // The class doubles as the index into the table of texts, so the order of that table has
        // to follow the class values.
        EXPECT_EQ(host::comm::SdoStatusTexts[static_cast<std::size_t>(c.statusClass)],
                  c.statusClass == sc::LineFailure ? "Line failure"
                  : c.statusClass == sc::NoReply   ? "No reply"
                                                   : "CRC check failed")
            << c.name;
    }
}

// A read changes nothing on the drive: one whose request or reply the line
// lost or damaged is sent again, five times at most; a refusal is not.
TEST_F(PacketInterfaceTest, ReadsAreSentAgainWhileTheLineLosesOrDamagesThem)
{
    ASSERT_EQ(sim_.Open(), open_result::Opened);
    Bytes value(4);
    int before = sim_.drive.Server().Counters().requests;
    EXPECT_EQ(Read(sim_, {0x3FFF, 0}, value), sc::CommandError);
    EXPECT_EQ(sim_.drive.Server().Counters().requests - before, 1) << "a refusal is the drive's answer";

    FaultSettings lostReplies;
    lostReplies.dropFraction = 1.0;
    // With only replies lost, each attempt still reaches the drive and shows up in its request
    // counter.
    lostReplies.target = FaultTarget::RepliesOnly;
    sim_.drive.Faults().SetSettings(lostReplies);
    before = sim_.drive.Server().Counters().requests;
    EXPECT_EQ(Read(sim_, kValue, value), sc::LineFailure);
    // One call from the caller, five requests at the drive.
    EXPECT_EQ(sim_.drive.Server().Counters().requests - before, 5);
}

// A drive that left five attempts in a row unanswered has stopped answering: the exchanges after
// it are tried once, and reads that follow at once are not sent at all, so that a poll of many
// requests fails in the time of one. A read after a pause still asks, and an answer ends it.
TEST_F(PacketInterfaceTest, ADriveSilentForFiveAttemptsIsAskedOnceMoreNotFiveTimes)
{
    ASSERT_EQ(sim_.Open(), open_result::Opened);
    FaultSettings lostReplies;
    lostReplies.dropFraction = 1.0;
    lostReplies.target = FaultTarget::RepliesOnly;
    sim_.drive.Faults().SetSettings(lostReplies);
    const auto requests = [this] { return sim_.drive.Server().Counters().requests; };
    Bytes value(4);
    int before = requests();
    // This write does double duty: it checks the five attempts and leaves the link regarding the
    // drive as silent, which the steps below rely on.
    EXPECT_EQ(Write(sim_, kValue, {1, 1, 1, 1}), sc::NoReply);
    EXPECT_EQ(requests() - before, 5) << "the write that finds the drive silent is given its five attempts";

    before = requests();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Read(sim_, kValue, value), sc::LineFailure);
    EXPECT_EQ(requests() - before, 0) << "a poll's reads right after are not sent";
    // A single read that waited for its reply would use up this whole time-out, so ten reads
    // finishing sooner cannot have waited at all.
    EXPECT_LT(std::chrono::steady_clock::now() - start, testing::FastTimings().readTimeout);
    EXPECT_EQ(sim_.logger.Errors().back().statusClass, sc::LineFailure) << "and each is logged";

    before = requests();
    EXPECT_EQ(Write(sim_, kValue, {2, 2, 2, 2}), sc::NoReply);
    EXPECT_EQ(requests() - before, 1) << "a write still goes out, once";
    // One read time-out is pause enough for the link to ask again.
    std::this_thread::sleep_for(testing::FastTimings().readTimeout);
    before = requests();
    EXPECT_EQ(Read(sim_, kValue, value), sc::LineFailure);
    EXPECT_EQ(requests() - before, 1) << "after a pause a read asks once";

    sim_.drive.Faults().SetSettings({});
    // The drive answers again, but a read sent too soon after the last failure would not go out,
    // so the pause is needed here too.
    std::this_thread::sleep_for(testing::FastTimings().readTimeout);
    EXPECT_EQ(Read(sim_, kValue, value), sc::Success);
    // The good read above wiped out the memory of the silence, so the drive falling mute again is
    // met with the full five attempts.
    sim_.drive.Faults().SetSettings(lostReplies);
    before = requests();
    EXPECT_EQ(Read(sim_, kValue, value), sc::LineFailure);
    EXPECT_EQ(requests() - before, 5) << "an answer ended the silence";
}

// The drive receives and applies the first frame, but its acknowledgement never arrives. The four
// frames that follow are recognised as repeats, so retrying cannot carry out a write twice. The
// caller still sees NoReply although the value has changed, so a failed write does not mean an
// unchanged drive.
TEST_F(PacketInterfaceTest, LostAcknowledgementsMakeFiveAttemptsOfOneWriteAppliedOnce)
{
    ASSERT_EQ(sim_.Open(), open_result::Opened);
    FaultSettings lostReplies;
    lostReplies.dropFraction = 1.0;
    lostReplies.target = FaultTarget::RepliesOnly;
    sim_.drive.Faults().SetSettings(lostReplies);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Write(sim_, kValue, {4, 3, 2, 1}), sc::NoReply);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const auto timings = testing::FastTimings();
    // Pauses lie between attempts, so five attempts have four of them; only a lower bound is
    // tested, as a busy machine can always be slower.
    EXPECT_GE(elapsed, 5 * timings.readTimeout + 4 * timings.retryPause);

    EXPECT_EQ(sim_.drive.Server().Counters().writesRepeated, 4) << "the same frame sent five times";
    EXPECT_EQ(sim_.store.AppliedWrites(kValue), 1);
    EXPECT_THAT(sim_.store.Value(kValue), ElementsAre(4, 3, 2, 1));
    EXPECT_EQ(sim_.logger.ErrorCount(), 5u) << "each attempt is reported";
}

TEST_F(PacketInterfaceTest, EncoderMemoryAndCommutationWritesPauseLongerBetweenAttempts)
{
    constexpr ObjectAddress kEncoderMemory{0x207A, 1};
    constexpr ObjectAddress kCommutation{0x20F0, 3};
    sim_.store.Add(kEncoderMemory, 2, ObjectAccess::ReadWrite);
    sim_.store.Add(kCommutation, 2, ObjectAccess::ReadWrite);
    ASSERT_EQ(sim_.Open(), open_result::Opened);
    // With these times an ordinary failing write needs about 5 * 10 + 4 * 5 = 70 ms. The encoder
    // memory pauses alone make 200 ms and the long commutation pauses 1600 ms, so the elapsed time
    // shows which pause was used.
    PacketTimings timings = testing::FastTimings();
    timings.readTimeout = milliseconds(10);
    timings.retryPause = milliseconds(5);
    timings.encoderMemoryRetryPause = milliseconds(50);
    // Far longer than the others, so that a busy machine's delays never blur which pause was taken.
    timings.commutationRetryPause = milliseconds(400);
    sim_.link->SetTimings(timings);
    FaultSettings lostReplies;
    lostReplies.dropFraction = 1.0;
    lostReplies.target = FaultTarget::RepliesOnly;
    sim_.drive.Faults().SetSettings(lostReplies);

    // Returns how long a write takes to fail after its five attempts. It uses EXPECT because an
    // ASSERT returns without a value, which a function with a result does not allow.
    const auto timeWrite = [&](ObjectAddress address) {
        // Each write meets a drive just fallen silent: one the link took for silent would be tried once.
        sim_.drive.Faults().SetSettings({});
        // A successful exchange clears the link's record of a silent drive left by the previous
        // timing.
        EXPECT_EQ(Write(sim_, kValue, {1, 2, 3, 4}), sc::Success);
        sim_.drive.Faults().SetSettings(lostReplies);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Write(sim_, address, {1, 2}), sc::NoReply);
        return std::chrono::steady_clock::now() - start;
    };
    EXPECT_GE(timeWrite(kEncoderMemory), 4 * timings.encoderMemoryRetryPause);
    // The commutation commander pauses longer only while error detail is logged.
    EXPECT_LT(timeWrite(kCommutation), 4 * timings.commutationRetryPause);
    // The same address is timed twice, and this second argument is the only thing that differs
    // between the runs.
    sim_.link->SetLogger(&sim_.logger, true);
    EXPECT_GE(timeWrite(kCommutation), 4 * timings.commutationRetryPause);
}

// Unlike a refused read, which is sent once, a refused write is sent again. Each attempt is
// refused in turn, and the stored value stays at 5, 0.
TEST_F(PacketInterfaceTest, RefusedWriteIsTriedFiveTimesAndNeverApplied)
{
    ASSERT_EQ(sim_.Open(), open_result::Opened);
    const int requestsBefore = sim_.drive.Server().Counters().requests;
    EXPECT_EQ(Write(sim_, kReadOnly, {1, 1}), sc::ApplicationError);
    EXPECT_EQ(sim_.drive.Server().Counters().requests - requestsBefore, 5);
    EXPECT_THAT(sim_.store.Value(kReadOnly), ElementsAre(5, 0));
}

// A transport that damages one byte of every acknowledgement on its way to the host.
class DamagingTransport : public IPacketTransport {
public:
    // Takes ownership of the inner transport and passes every call on to it. The byte position
    // must be between 0 and 9, since it is used on frames of 10 bytes.
    DamagingTransport(std::unique_ptr<IPacketTransport> inner, int damagedByte)
        : inner_(std::move(inner)), damagedByte_(damagedByte)
    {}
    const Channel* CastChannel(const Channel* channel) override { return inner_->CastChannel(channel); }
    int Bind(const Channel* channel) override { return inner_->Bind(channel); }
    int Configure(const Channel* channel) override { return inner_->Configure(channel); }
    bool InitTransport(const Channel* channel) override { return inner_->InitTransport(channel); }
    bool IsOpen() override { return inner_->IsOpen(); }
    bool SetTimeouts(bool r, int rm, bool w, int wm) override { return inner_->SetTimeouts(r, rm, w, wm); }
    bool WriteBuffer(const std::uint8_t* frame, int length) override { return inner_->WriteBuffer(frame, length); }
    bool ReadBuffer(std::uint8_t* buffer, int capacity, int* received) override
    {
        // The damage is done after the inner read, so the drive and its store know nothing of it;
        // only the host's copy of the frame changes.
        const bool ok = inner_->ReadBuffer(buffer, capacity, received);
        // An acknowledgement is recognised by its length alone. Longer frames, such as the 16-byte
        // reply to a 4-byte read, pass through untouched. The count is looked at only after a
        // successful read.
        if (ok && *received == 10)
            buffer[damagedByte_] = 0;
        return ok;
    }
    void PurgeTransport() override { inner_->PurgeTransport(); }
    bool CloseTransport() override { return inner_->CloseTransport(); }

private:
    std::unique_ptr<IPacketTransport> inner_;
    int damagedByte_;
};

TEST(PacketInterfaceLineTest, DamagedAcknowledgementNeverTurnsARefusalIntoSuccess)
{
    // Supplies the drive, store and channel only; the link under test is a second one, built by
    // hand over its own transport.
    SimulatedLink sim;
    sim.store.Add(kReadOnly, 2, ObjectAccess::ReadOnly, {5, 0});
    // The application error code of the refusal is wiped out on the line.
    JOVPacketInterface_Serial link(
        std::make_unique<DamagingTransport>(std::make_unique<drivesim::InProcessTransport>(sim.drive), 5));
    // This link was not set up by SimulatedLink, so times and node address have to be given here;
    // without an address Open would answer NodeAddressNotSet.
    link.SetTimings(testing::FastTimings());
    link.SetNodeAddress(1);
    ASSERT_EQ(link.Open(&sim.channel), open_result::Opened);
    const Bytes value = {1, 1};
    // With its error code wiped the refusal reads like an acknowledgement of success, and only the
    // checksum tells them apart. The checksum therefore has to be verified before the error code
    // is believed.
    EXPECT_EQ(link.WriteObject(kReadOnly.index, kReadOnly.subIndex, value.data(), 2), sc::CrcCheckFailed);
    EXPECT_THAT(sim.store.Value(kReadOnly), ElementsAre(5, 0));
}

TEST_F(PacketInterfaceTest, LateAcknowledgementDoesNotFailTheRequestsAfterIt)
{
    ASSERT_EQ(sim_.Open(), open_result::Opened);
    const auto timings = testing::FastTimings();
    // The first acknowledgement comes after the link gave up on it; the
    // second attempt is acknowledged at once as a repeat.
    sim_.store.SetWriteBusyTime(kValue, timings.readTimeout + milliseconds(30));
    EXPECT_EQ(Write(sim_, kValue, {7, 7, 7, 7}), sc::Success);
    // The drive was busy with the first frame when the second arrived, yet the value was applied
    // once.
    EXPECT_EQ(sim_.store.AppliedWrites(kValue), 1);
    // Lets the late acknowledgement arrive while nobody is waiting, so that it lies in the
    // transport when the next read starts.
    std::this_thread::sleep_for(milliseconds(60));

    Bytes value(4);
    EXPECT_EQ(Read(sim_, kValue, value), sc::Success);
    EXPECT_THAT(value, ElementsAre(7, 7, 7, 7));
    // Exactly one stale frame was thrown away: the late acknowledgement, which would otherwise
    // have been taken for the reply to the read.
    EXPECT_EQ(sim_.transport->PurgedFrames(), 1);
    EXPECT_EQ(Read(sim_, kValue, value), sc::Success);
}

TEST_F(PacketInterfaceTest, ALateReplyThatComesAfterTheRequestsRetrySucceededFailsNoRequestAfterIt)
{
    ASSERT_EQ(sim_.Open(), open_result::Opened);
    const auto timings = testing::FastTimings();
    // Every reply takes a few milliseconds, as on a loaded host: a retry's
    // purge finds nothing yet. The first acknowledgement of the write comes
    // after the link gave up on it, and after its repeat was acknowledged.
    FaultSettings slowLine;
    // The delay keeps the late frame from being there already when the link purges, so the link
    // has to recognise it as stale while waiting for a reply.
    slowLine.replyLatency = milliseconds(5);
    sim_.drive.Faults().SetSettings(slowLine);
    sim_.store.SetWriteBusyTime(kValue, timings.readTimeout + milliseconds(30));
    ASSERT_EQ(Write(sim_, kValue, {7, 7, 7, 7}), sc::Success);
    // Only the first write is meant to be slow; the writes in the loop must be acknowledged
    // promptly.
    sim_.store.SetWriteBusyTime(kValue, milliseconds(0));

    // The late acknowledgement lands among the reads and writes that follow;
    // each of them is answered by its own reply and sent once.
    const int before = sim_.drive.Server().Counters().requests;
    Bytes value(4);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Read(sim_, kValue, value), sc::Success);
        EXPECT_THAT(value, ElementsAre(7, 7, 7, 7));
        EXPECT_EQ(Write(sim_, kValue, {7, 7, 7, 7}), sc::Success);
    }
    // Ten reads and ten writes make 20 requests; a higher number would mean that the late frame
    // had cost one of them a retry.
    EXPECT_EQ(sim_.drive.Server().Counters().requests - before, 20);
    EXPECT_EQ(sim_.logger.ErrorCount(), 1u) << "only the write that timed out";
}

TEST_F(PacketInterfaceTest, SlowWritesAreWaitedForWithoutSendingThemAgain)
{
    sim_.store.Add(kConfigStore, 2, ObjectAccess::ReadWrite);
    sim_.store.Add(kFirmwareBlock, 64, ObjectAccess::WriteOnly);
    ASSERT_EQ(sim_.Open(), open_result::Opened);
    const auto timings = testing::FastTimings();

    // Both addresses are covered because they differ in size and access: one is a 2-byte object
    // that can be read back, the other a 64-byte block that can only be written.
    for (const ObjectAddress slow : {kConfigStore, kFirmwareBlock}) {
        // Several read time-outs long, well inside the window.
        sim_.store.SetWriteBusyTime(slow, timings.longWriteWindow / 2);
        const int requestsBefore = sim_.drive.Server().Counters().requests;
        // The length must match the stored object, or the drive would refuse the write for its
        // size and no waiting would take place.
        const Bytes value(static_cast<std::size_t>(slow == kConfigStore ? 2 : 64), 0x3C);
        EXPECT_EQ(Write(sim_, slow, value), sc::Success) << drivesim::FormatAddress(slow);
        EXPECT_EQ(sim_.drive.Server().Counters().requests - requestsBefore, 1) << drivesim::FormatAddress(slow);
        EXPECT_EQ(sim_.store.AppliedWrites(slow), 1);
    }
    EXPECT_TRUE(sim_.logger.Errors().empty()) << "waiting is no failure";

    // A store that takes longer than the window is reported once as No reply.
    sim_.store.SetWriteBusyTime(kConfigStore, timings.longWriteWindow + milliseconds(200));
    const int requestsBefore = sim_.drive.Server().Counters().requests;
    EXPECT_EQ(Write(sim_, kConfigStore, {1, 2}), sc::NoReply);
    // Even after the window has run out the write is not sent again, unlike an ordinary write with
    // its five attempts.
    EXPECT_EQ(sim_.drive.Server().Counters().requests - requestsBefore, 1);
    const auto errors = sim_.logger.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].statusClass, sc::NoReply);
}

// The process source decides which form is written. The older one is a 16-byte block to 0x2047
// with 6 in byte 12 for a request, and 1 in byte 12 with 16 in byte 14 for a release. The newer
// one is a 2-byte command to 0x2049, 5 for a request and 1 for a release.
TEST_F(PacketInterfaceTest, PvtCommandsTakeTheFormOfTheDrivesGeneration)
{
    constexpr ObjectAddress kPvtBlock{0x2047, 1};
    constexpr ObjectAddress kPvtCommand{0x2049, 1};
    sim_.store.Add(kPvtBlock, 16, ObjectAccess::WriteOnly);
    sim_.store.Add(kPvtCommand, 2, ObjectAccess::WriteOnly);
    ASSERT_EQ(sim_.Open(), open_result::Opened);
    // The link is open, so the refusal comes from the missing source alone.
    EXPECT_FALSE(sim_.link->RequestOperation()) << "no source";
    EXPECT_FALSE(sim_.link->ReleaseOperation());

    ProtocolSource older(true);
    ASSERT_TRUE(sim_.link->SetProcessSource(&older));
    EXPECT_TRUE(sim_.link->RequestOperation());
    EXPECT_THAT(sim_.store.Value(kPvtBlock), ElementsAre(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 0, 0, 0));
    EXPECT_TRUE(sim_.link->ReleaseOperation());
    EXPECT_THAT(sim_.store.Value(kPvtBlock), ElementsAre(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 16, 0));

    ProtocolSource newer(false);
    // The source can be exchanged on an open link, and the next command already takes the new
    // form.
    ASSERT_TRUE(sim_.link->SetProcessSource(&newer));
    EXPECT_TRUE(sim_.link->RequestOperation());
    EXPECT_THAT(sim_.store.Value(kPvtCommand), ElementsAre(5, 0));
    EXPECT_TRUE(sim_.link->ReleaseOperation());
    EXPECT_THAT(sim_.store.Value(kPvtCommand), ElementsAre(1, 0));

    // A running stream is not told again.
    newer.active = true;
    const int writes = sim_.store.AppliedWrites(kPvtCommand);
    EXPECT_TRUE(sim_.link->IsOperational());
    EXPECT_TRUE(sim_.link->RequestOperation());
    EXPECT_TRUE(sim_.link->SetReady());
    EXPECT_EQ(sim_.store.AppliedWrites(kPvtCommand), writes);

    // Both sources are locals that are gone before the fixture destroys its link, so it matters
    // that closing lets go of them.
    EXPECT_TRUE(sim_.link->Close());
    EXPECT_FALSE(sim_.link->IsOperational()) << "a closed link forgets its source";
    // A source is accepted only while the link is open, so it has to be set again after each Open.
    EXPECT_FALSE(sim_.link->SetProcessSource(&newer));
}

}  // namespace
}  // namespace jov::motion::fieldbus
