// The catalogues that follow the program's current drive: the event catalogue and the scope signal
// catalogue, refreshed when a session is attached and when a project group changes, and the signal
// menus filled from them. Against simulated drives over UDP, and a project without a drive.

#include "AppFixture.h"

#include "app/controls/SignalCategoryMenu.h"
#include "app/frame/EventCategories.h"
#include "app/session/CUserUnitsTranslation.h"
#include "app/session/HostDriveSession.h"
#include "app/session/SessionOperations.h"
#include "channel/EthernetChannel.h"
#include "control/controller/DriveController.h"
#include "daq/categories/SignalCategories.h"
#include "drivesim/CatalogueDrive.h"
#include "drivesim/RunningDrive.h"
#include "model/DriveModel.h"
#include "transfer/TransferSet.h"

#include <QMenu>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace {

using jov::mfcext::mvc::DriveSession;
using jov::motion::drive::model::DriveModel;
using jov::motion::drive::model::Functionality;
using jov::setup::qor::EventCategories;
using jov::setup::qor::SignalCategories;
using jov::setup::qor::drive::HostDriveSession;
namespace drivesim = jov::motion::drivesim;

// A simulated drive of a protocol version on a UDP port of its own, and the channel to it (which
// the session's link keeps using).
struct ServedDrive {
    // Port 0 lets the system pick a free port, so several drives can run side by side in one test
    // without colliding.
    explicit ServedDrive(int protocol) : catalogue(Settings(protocol), log), served(catalogue.Store(), "127.0.0.1", 0)
    {
        channel.SetAddress(0x7F000001);
        // The port is known only once the server has been opened, so it is read back from the
        // server instead of being chosen here.
        channel.SetPort(served.server.Port());
    }
    // Static because it runs in the constructor's initialiser list, before the members exist.
    static drivesim::CatalogueDriveSettings Settings(int protocol)
    {
        drivesim::CatalogueDriveSettings settings;
        settings.protocolIndex = protocol;
        return settings;
    }
    // The order of these members matters: they are built from top to bottom, the catalogue takes
    // the log and the server takes the catalogue's store. On destruction the server goes before
    // the store it serves.
    drivesim::SimulatorLog log;
    drivesim::CatalogueDrive catalogue;
    drivesim::RunningUdpDrive served;
    jov::motion::fieldbus::EthernetChannel channel;
};

// A test connects a session, attaches it, changes the model copies directly and refreshes a
// catalogue to see what it makes of them. The catalogues are reached through static functions and
// outlive a single session, so each check relies on the refresh just before it and not on a fresh
// catalogue.
class DriveCataloguesTest : public qortest::AppFixture {
protected:
    static constexpr int kNewest = 42;

    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(Start());
        Settle();
    }
    void TearDown() override
    {
        // The main window lets go of the session before the base fixture's TearDown runs.
        Frame().SetSession(nullptr);
        AppFixture::TearDown();
    }

    // A session connected to a new simulated drive, its configuration uploaded.
    std::unique_ptr<HostDriveSession> Connect(int protocol)
    {
        // The drive is stored before the session connects, because the link goes on using its
        // channel after this method has returned.
        drives_.push_back(std::make_unique<ServedDrive>(protocol));
        auto session = std::make_unique<HostDriveSession>(app_.MakeSessionEnvironment());
        session->InitPresence();
        std::string error;
        // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not compile
        // in a function that returns a session. After a failure the session is therefore still
        // handed back.
        EXPECT_TRUE(session->ConnectDrive(drives_.back()->channel, 1, error)) << error;
        EXPECT_TRUE(session->UploadFromDrive());
        return session;
    }
    // Makes the session the program's current one and attaches it.
    void Attach(std::unique_ptr<HostDriveSession> session)
    {
        app_.Sessions().SetSession(std::move(session));
        std::string error;
        // A failing ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(app_.AttachSession(error)) << error;
    }
    DriveSession& Session() { return *app_.CurrentSession(); }
    jov::motion::host::DriveController* Drive() { return Session().GetDriveController(); }
    // Model 0 is the reference copy and model 1 the working copy, and a change has to go to the
    // copy a refresh reads. The event cases change model 0. For the signals, the motor kind and
    // the sources' quantities are changed in model 1, features and recordability in model 0.
    DriveModel& Reference() { return *Session().GetDriveModel0(); }
    DriveModel& Working() { return *Session().GetDriveModel1(); }
    static SignalCategories& Signals() { return SignalCategories::Instance(); }

    // Held by pointer so that a drive keeps its address when the vector grows; a session's link
    // refers to the channel inside it.
    std::vector<std::unique_ptr<ServedDrive>> drives_;
};

// One flag of a catalogue entry as a case expects it.
struct EntryFlag {
    const char* what;
    // A function and not a pointer, so the entry is looked up when it is checked, after the
    // refresh of its case.
    std::function<const EventCategories::EventInfo*()> entry;
    // A pointer to member lets one loop check different flags, for example available in one row
    // and outputSource in the next.
    bool EventCategories::EventInfo::*flag;
    bool expected;
};

const EventCategories::EventInfo* Event(int number)
{
    return EventCategories::getEvent(number);
}
const EventCategories::EventInfo* Input(int number)
{
    return EventCategories::getFunction(EventCategories::kInputSelector, number);
}
const EventCategories::EventInfo* Output(int number)
{
    return EventCategories::getFunction(14, number);
}

constexpr auto kAvailable = &EventCategories::EventInfo::available;
constexpr auto kAdvanced = &EventCategories::EventInfo::inAdvancedView;
constexpr auto kOutputSource = &EventCategories::EventInfo::outputSource;

void ExpectFlags(const char* name, const std::vector<EntryFlag>& flags)
{
    for (const EntryFlag& expectation : flags) {
        const auto* entry = expectation.entry();
        // A missing entry ends the checks of this case only; the loop of the calling test goes on
        // with the next case.
        ASSERT_NE(entry, nullptr) << name << ": " << expectation.what;
        EXPECT_EQ(entry->*expectation.flag, expectation.expected) << name << ": " << expectation.what;
    }
}

TEST(EventCatalogueTest, LooksEntriesUpByKindAndNumber)
{
    // A number without an entry gives null, whether it lies outside the range, as 0 and 128 do for
    // events, or is a gap within it, as input 2 is.
    EXPECT_EQ(Event(0), nullptr);
    EXPECT_EQ(Event(128), nullptr);
    EXPECT_EQ(Input(2), nullptr);
    EXPECT_EQ(Input(29), nullptr);
    EXPECT_EQ(Output(18), nullptr);
    EXPECT_STREQ(Event(66)->name, "Short Circuit");
    EXPECT_STREQ(Input(13)->name, "Motion Engine Reset");
    EXPECT_STREQ(Output(17)->name, "User Bit 15");
    // This compares addresses: both lookups have to reach the same entry, so that a flag changed
    // by a refresh is seen whichever way the entry is found.
    EXPECT_EQ(EventCategories::getEventOfKind(EventCategories::InputFunction, 24), Input(24));
    EXPECT_EQ(EventCategories::getEventOfKind(EventCategories::HighSpeedCapture, 7),
              EventCategories::getCaptureEvent());
    EXPECT_STREQ(EventCategories::getCaptureEvent()->name, "High Speed Capture");
    EXPECT_EQ(EventCategories::getEventOfKind(4, 1), nullptr);
    // Event 61 is a status event and an input function's name at once; input 13 is the reset.
    EXPECT_TRUE(Event(61)->inputFunction);
    EXPECT_EQ(EventCategories::Categories()[14].events.size(), 16u);
}

TEST_F(DriveCataloguesTest, AttachingASessionRefreshesBothCataloguesForItsDrive)
{
    Attach(Connect(kNewest));
    EXPECT_EQ(Signals().protocolIndex(), kNewest);
    EXPECT_EQ(Signals().findSignal(31)->name, "Torque Measured");
    EXPECT_TRUE(Signals().isCategoryInScopeMenus(17)) << "a drive of protocol 18 or above";
    EXPECT_TRUE(Event(59)->outputSource);

    // Attached again while the main window watches it: nothing is refreshed.
    Reference().GetElectrical().GetMotor().commutated = 0;
    // A refresh would now make event 50 unavailable (commutated is 0) and rename signal 31 to
    // Force Measured (linear is 1). That both stay as they were below shows that the second attach
    // refreshed neither catalogue.
    Working().GetElectrical().GetMotor().linear = 1;
    std::string error;
    ASSERT_TRUE(app_.AttachSession(error));
    EXPECT_TRUE(Event(50)->available);
    EXPECT_EQ(Signals().findSignal(31)->name, "Torque Measured");

    // A rebind drops the drive's objects and attaches anew: the catalogues read the drive again
    // and subscribe to its new transfer set.
    ASSERT_TRUE(app_.RebindSession(error)) << error;
    EXPECT_EQ(Frame().GetSession(), &Session());
    // The linear flag set above lived only in the old working copy and is gone with it; had it
    // survived, the refresh would have named this signal Force Measured.
    EXPECT_EQ(Signals().findSignal(31)->name, "Torque Measured") << "the models were read again from the cache";

    // The motor group read again from the cache (it differs from the reference copy): both
    // catalogues refresh, the event catalogue from the reloaded reference copy.
    Reference().GetElectrical().GetMotor().commutated = 0;
    Working().GetElectrical().GetMotor().linear = 1;
    // Event 50 is made unavailable on purpose, so that its return after the transfer can only come
    // from a refresh. This call does not touch the signal catalogue, which still says Torque.
    EventCategories::refresh(Drive());
    ASSERT_FALSE(Event(50)->available);
    // The transfer reloads model 0 only. Its commutated flag comes back from the cache and makes
    // event 50 available again, while model 1 keeps linear at 1, so the refreshed signal catalogue
    // switches to Force.
    ASSERT_TRUE(Session().GetTransferSet()->TransferFromCache(jov::motion::drive::transfer::kMotorGroup, 0));
    EXPECT_TRUE(Event(50)->available);
    EXPECT_EQ(Signals().categories()[9].name, "Force");
    EXPECT_EQ(Signals().findSignal(31)->name, "Force Measured");
}

TEST_F(DriveCataloguesTest, EventRefreshRecomputesAvailabilityForTheDrive)
{
    Attach(Connect(kNewest));
    // Kept to undo each case's changes. It cannot undo changes to the board's signals, which are
    // shared between the copies, so these are reset by hand in the loop.
    DriveModel baseline;
    baseline = Reference();
    using Change = std::function<void(DriveModel&)>;
    // The simulated drive's firmware lacks the motion engine and the limit switch: the cases start
    // from a firmware that has every feature.
    auto engine = [](bool off, int recoveries) {
        // Captures by value, because the change runs long after this call and its parameters have
        // ended.
        return [=](DriveModel& model) {
            model.GetDigital().GetFunctionality() = Functionality();
            if (off)
                model.GetDigital().GetFunctionality().Disable(12);
            // Event 61 and input 13 need the recoveries as well as the engine: with 1 both are
            // available, with 0 neither is. Event 60 needs only the engine and with 0 merely
            // leaves the advanced view.
            model.GetStatus().eventActions.GetActions()[60].SetActionByte(5, static_cast<std::uint8_t>(recoveries));
        };
    };
    // The board's signals are shared by both model copies: a case takes a capture input away by
    // its kind, and every case starts with inputs A and B (added where the board lacks them).
    auto& board = Reference().GetDigital().GetSignalSet();
    // Without this the shared lookups below could return null on a board that has no such inputs,
    // and the test would stop there.
    for (int input : {0, 1})
        if (board.FindSignal(2, input) == nullptr)
            board.AddSignal(std::make_unique<jov::motion::drive::model::digital::ControlSignal>(2, input));
    // The signals are held by pointer, since a lookup by kind 2 no longer finds one once a case
    // has given it kind 15.
    const auto captureA = board.FindSharedSignal(2, 0);
    const auto captureB = board.FindSharedSignal(2, 1);
    ASSERT_TRUE(captureA && captureB);
    // Each input decides its own events and functions, while the general capture event needs at
    // least one of them: it is available with A alone and unavailable with none. Input function
    // 27, for capture C, depends on neither.
    auto captures = [&](bool a, bool b) {
        return [=](DriveModel&) {
            captureA->SetKind(a ? 2 : 15);
            captureB->SetKind(b ? 2 : 15);
        };
    };
    struct Case {
        const char* name;
        Change change;
        std::vector<EntryFlag> flags;
    };
    // Most rows come in pairs that differ in one property, so an entry that is simply stuck at one
    // value fails in one of the two. The brushed motor row also holds event 54, which has to stay
    // available, to show that not every feedback event goes.
    const std::vector<Case> cases{
        {"brushed motor",
         [](DriveModel& model) { model.GetElectrical().GetMotor().commutated = 0; },
         {{"Hall State Error", [] { return Event(50); }, kAvailable, false},
          {"Non-Sinusoidal Commutation", [] { return Event(10); }, kAvailable, false},
          {"Phase Sync Error", [] { return Event(51); }, kAvailable, false},
          {"Feedback Sensor Error", [] { return Event(54); }, kAvailable, true}}},
        {"commutated motor",
         [](DriveModel& model) { model.GetElectrical().GetMotor().commutated = 1; },
         {{"Hall State Error", [] { return Event(50); }, kAvailable, true},
          {"Phase Detect Done", [] { return Event(15); }, kAvailable, true}}},
        {"motion engine with recoveries",
         engine(false, 1),
         {{"Motion Engine Error", [] { return Event(60); }, kAvailable, true},
          {"Motion Engine Error", [] { return Event(60); }, kAdvanced, true},
          {"Motion Engine Abort", [] { return Event(61); }, kAvailable, true},
          {"Motion Engine Reset", [] { return Input(13); }, kAvailable, true},
          {"Index Done", [] { return Event(117); }, kAvailable, true}}},
        {"motion engine without recoveries",
         engine(false, 0),
         {{"Motion Engine Error", [] { return Event(60); }, kAvailable, true},
          {"Motion Engine Error", [] { return Event(60); }, kAdvanced, false},
          {"Motion Engine Abort", [] { return Event(61); }, kAvailable, false},
          {"Motion Engine Reset", [] { return Input(13); }, kAvailable, false}}},
        {"motion engine disabled",
         engine(true, 1),
         {{"Motion Engine Error", [] { return Event(60); }, kAvailable, false},
          {"Motion Engine Abort", [] { return Event(61); }, kAvailable, false},
          {"Motion Engine Reset", [] { return Input(13); }, kAvailable, false},
          {"Index Active", [] { return Event(114); }, kAvailable, false},
          {"Active Index Error", [] { return Event(119); }, kAvailable, false}}},
        {"limit switch disabled",
         [](DriveModel& model) {
             // Starting from the full feature set makes feature 13 the only one missing, so the
             // loss of both pulses can be put down to it.
             model.GetDigital().GetFunctionality() = Functionality();
             model.GetDigital().GetFunctionality().Disable(13);
         },
         {{"Pulse 1", [] { return Output(0); }, kAvailable, false},
          {"Pulse 2", [] { return Output(1); }, kAvailable, false}}},
        {"limit switch",
         [](DriveModel& model) { model.GetDigital().GetFunctionality() = Functionality(); },
         {{"Pulse 1", [] { return Output(0); }, kAvailable, true}}},
        {"capture input A only",
         captures(true, false),
         {{"Capture A Complete", [] { return Event(40); }, kAvailable, true},
          {"Capture B Complete", [] { return Event(41); }, kAvailable, false},
          {"Set/Reset Capture A", [] { return Input(25); }, kAvailable, true},
          {"Set/Reset Capture B", [] { return Input(26); }, kAvailable, false},
          {"High Speed Capture", [] { return EventCategories::getCaptureEvent(); }, kAvailable, true}}},
        {"no capture inputs",
         captures(false, false),
         {{"Capture A Complete", [] { return Event(40); }, kAvailable, false},
          {"High Speed Capture", [] { return EventCategories::getCaptureEvent(); }, kAvailable, false},
          {"Set/Reset Capture C", [] { return Input(27); }, kAvailable, true}}},
        {"no shunt",
         [](DriveModel& model) { model.GetElectrical().GetPowerBoard().SetShuntType(0); },
         {{"Shunt Regulator Active", [] { return Event(14); }, kOutputSource, false}}},
        {"internal shunt",
         [](DriveModel& model) { model.GetElectrical().GetPowerBoard().SetShuntType(1); },
         {{"Shunt Regulator Active", [] { return Event(14); }, kOutputSource, true}}},
    };
    for (const Case& c : cases) {
        // The order matters: first the model is restored, then the shared inputs, then the case
        // makes its change, and only then does the refresh read the result. Without the restore a
        // case would inherit the changes of the one before.
        Reference() = baseline;
        captureA->SetKind(2);
        captureB->SetKind(2);
        c.change(Reference());
        EventCategories::refresh(Drive());
        ExpectFlags(c.name, c.flags);
    }
    captureA->SetKind(2);
    captureB->SetKind(2);
}

// The drive's protocol version decides which events a digital output may follow and whether
// the scopes offer the version-gated categories; a project without a drive keeps its version.
TEST_F(DriveCataloguesTest, ProtocolVersionDecidesOutputSourcesAlsoForAProjectWithoutADrive)
{
    QTemporaryDir folder;
    const std::string project = folder.filePath(QStringLiteral("old.qxf")).toStdString();
    {
        // The session lives only in this block and is gone before the project is loaded, so the
        // protocol version found later can only come from the file.
        auto old = Connect(16);
        ASSERT_TRUE(old->GetDriveController()->SaveProject(project));
    }
    // This session is never connected; its drive model is filled by LoadProject alone.
    auto offline = std::make_unique<HostDriveSession>(app_.MakeSessionEnvironment());
    ASSERT_TRUE(offline->GetDriveController()->LoadProject(project));
    ASSERT_FALSE(offline->IsConnected());

    struct Case {
        const char* name;
        // A function, so that each drive is connected only when its turn comes. The last row moves
        // the offline session out, so it can be called only once.
        std::function<std::unique_ptr<HostDriveSession>()> session;
        int protocol;
        bool newOutputs;  // the output sources the digital-output object has from version 23 on
    };
    const Case cases[] = {
        {"newest drive", [&] { return Connect(kNewest); }, kNewest, true},
        {"drive of protocol 16", [&] { return Connect(16); }, 16, false},
        {"project of protocol 16 without a drive", [&] { return std::move(offline); }, 16, false},
    };
    for (const Case& c : cases) {
        // The main window stops watching the old session before Attach replaces it.
        Frame().SetSession(nullptr);
        Attach(c.session());
        EXPECT_EQ(Signals().protocolIndex(), c.protocol) << c.name;
        // Category 19 is offered from version 18 on. The versions used, 16 and 42, lie on either
        // side of this limit and of the limit of 23 for the new output sources.
        EXPECT_EQ(Signals().isCategoryInScopeMenus(19), c.protocol >= 18) << c.name;
        // Events 59 and 47 change with the version. Events 29 and 99 are output sources in every
        // row and show that the refresh does not switch all of them off for an old drive.
        ExpectFlags(c.name, {{"PWM and Direction Broken Wire", [] { return Event(59); }, kOutputSource, c.newOutputs},
                             {"High Current Indicator", [] { return Event(47); }, kOutputSource, c.newOutputs},
                             {"Safe Torque Off", [] { return Event(29); }, kOutputSource, true},
                             {"Jog Active", [] { return Event(99); }, kOutputSource, true}});
        // What the drive cannot record is unavailable, whatever the project says.
        EXPECT_EQ(Signals().findSignal(94)->available, Reference().GetStatus().signalTable.At(94).GetAvailable() != 0)
            << c.name;
    }
}

TEST_F(DriveCataloguesTest, SignalRefreshAdaptsUnitsNamesAndAvailabilityToTheDrive)
{
    Attach(Connect(kNewest));
    // With the hidden features on, the lists hold every available signal, so one missing from a
    // list below is missing because it is unavailable.
    app_.SetHiddenFeatures(1);
    DriveModel reference;
    reference = Reference();
    DriveModel working;
    working = Working();
    using Change = std::function<void(DriveModel & reference, DriveModel & working)>;
    using Check = std::function<void(const char* name)>;
    // The definition word of a signal says which quantity its source delivers. It is changed in
    // the working copy: with 9 signal 1 becomes a velocity, with 8 a position.
    auto source = [](int id, int quantity) {
        return [=](DriveModel&, DriveModel& w) {
            w.GetStatus().signalTable.At(std::size_t(id)).SetDefinitionWord(quantity);
        };
    };
    // The unit is passed as a function because it is asked for at check time, after the refresh.
    // The kind is checked twice, in the entry itself and through the call that worker threads use,
    // since the two have to agree.
    auto takes = [](int id, std::function<std::string()> unit, int kind) {
        return [=](const char* name) {
            EXPECT_EQ(Signals().findSignal(id)->unit, unit()) << name;
            EXPECT_EQ(Signals().findSignal(id)->quantityKind, kind) << name;
            EXPECT_EQ(Signals().quantityKindOf(id), kind) << name << ": what workers are told";
        };
    };
    auto position = [] { return Signals().positionUnit(); };
    auto velocity = [] { return Signals().velocityUnit(); };
    struct Case {
        const char* name;
        Change change;
        Check check;
    };
    const std::vector<Case> cases{
        {"rotary motor", [](DriveModel&, DriveModel& w) { w.GetElectrical().GetMotor().linear = 0; },
         [](const char* name) {
             EXPECT_EQ(Signals().categories()[9].name, "Torque") << name;
             EXPECT_EQ(Signals().findSignal(31)->name, "Torque Measured") << name;
             EXPECT_EQ(Signals().findSignal(31)->quantityKind, SignalCategories::TorqueOrForce) << name;
             EXPECT_TRUE(Signals().isCategoryInMeterMenus(9)) << name;
         }},
        {"linear motor", [](DriveModel&, DriveModel& w) { w.GetElectrical().GetMotor().linear = 1; },
         [](const char* name) {
             // The linear flag renames the whole category and its signals together; the rotary row
             // before it checks the opposite names, so neither set can be left over.
             EXPECT_EQ(Signals().categories()[9].name, "Force") << name;
             EXPECT_EQ(Signals().findSignal(31)->name, "Force Measured") << name;
             EXPECT_EQ(Signals().findSignal(31)->unit, "") << name;
         }},
        {"induction motor", [](DriveModel&, DriveModel& w) { w.GetElectrical().GetMotor().SetMotorType(5); },
         [](const char* name) { EXPECT_FALSE(Signals().isCategoryInMeterMenus(9)) << name; }},
        {"command from a velocity source", source(1, 9), takes(1, velocity, SignalCategories::Velocity)},
        {"command from a position source", source(1, 8), takes(1, position, SignalCategories::Position)},
        {"deadband from a current source", source(2, 4),
         [](const char* name) {
             EXPECT_EQ(Signals().findSignal(2)->unit, "A") << name;
             EXPECT_EQ(Signals().findSignal(2)->quantityKind, SignalCategories::Plain) << name;
         }},
        {"summation from a linear velocity source",
         [](DriveModel& r, DriveModel& w) {
             // Signal 121 belongs to the summation node, which the last cases show to depend on a
             // feature, so this one starts with every feature present.
             r.GetDigital().GetFunctionality() = Functionality();
             w.GetStatus().signalTable.At(121).SetDefinitionWord(15);
         },
         takes(121, velocity, SignalCategories::Velocity)},
        {"phase C not recorded", [](DriveModel& r, DriveModel&) { r.GetStatus().signalTable.At(94).SetAvailable(0); },
         [](const char* name) {
             // Being unavailable has to keep the signal out of the meter list as well as the scope
             // list.
             EXPECT_FALSE(Signals().findSignal(94)->available) << name;
             for (bool forScope : {false, true})
                 for (const auto* signal : Signals().listedSignals(1, forScope, false))
                     EXPECT_NE(signal->id, 94) << name;
         }},
        {"no summation node",
         [](DriveModel& r, DriveModel&) {
             r.GetDigital().GetFunctionality() = Functionality();
             // Feature 5 takes away signal 121 and leaves 123, and the next case does the reverse
             // with feature 4, which shows that the two features are read independently.
             r.GetDigital().GetFunctionality().Disable(5);
         },
         [](const char* name) {
             EXPECT_FALSE(Signals().findSignal(121)->available) << name;
             EXPECT_TRUE(Signals().listedSignals(31, false, false).empty()) << name;
             EXPECT_TRUE(Signals().findSignal(123)->available) << name;
         }},
        {"no gearing",
         [](DriveModel& r, DriveModel&) {
             r.GetDigital().GetFunctionality() = Functionality();
             r.GetDigital().GetFunctionality().Disable(4);
         },
         [](const char* name) {
             EXPECT_TRUE(Signals().findSignal(121)->available) << name;
             EXPECT_FALSE(Signals().findSignal(123)->available) << name;
         }},
    };
    for (const Case& c : cases) {
        // Both copies are restored, because a case may change either of them and the refresh reads
        // both.
        Reference() = reference;
        Working() = working;
        c.change(Reference(), Working());
        Signals().refresh(Drive());
        c.check(c.name);
    }
    // Velocities and positions carry the user's units and every velocity is one.
    for (const auto& signal : Signals().categories()[2].signals) {
        // These checks run on the catalogue as the last case left it: the units of velocities and
        // positions do not depend on the features that case removed.
        EXPECT_EQ(signal.unit, Signals().velocityUnit());
        EXPECT_EQ(signal.quantityKind, SignalCategories::Velocity);
    }
    for (const auto& signal : Signals().categories()[3].signals)
        EXPECT_EQ(signal.unit, Signals().positionUnit());
}

TEST_F(DriveCataloguesTest, WorkersConvertSignalValuesWhileTheCatalogueIsRefreshed)
{
    Attach(Connect(kNewest));
    const auto translation = jov::setup::qor::GetUserUnitsTranslation(&Session());
    ASSERT_NE(translation, nullptr);
    // A velocity (category 2) is one whatever the refresh changes; an input signal's kind follows
    // the command source.
    const std::int32_t velocity = Signals().categories()[2].signals.front().id;
    // Worked out before the worker starts, so the thread has a fixed value to compare with while
    // the catalogue changes.
    const double expected = translation->velocityToUser(1.0);
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::atomic<int> converted{0};
    std::thread worker([&] {
        while (!stop) {
            if (translation->signalToUser(velocity, 1.0) != expected)
                ++wrong;
            // The result is dropped because it cannot be predicted: signal 1 switches between
            // velocity and position during the loop. The call is there to read an entry at the
            // moment a refresh may be rewriting it.
            translation->signalToUser(1, 1.0);
            ++converted;
        }
    });
    // At least 20 refreshes, and more until the worker has converted 100 times. A fixed count
    // alone could be over before the thread has even started, and nothing would have overlapped.
    for (int round = 0; round < 20 || converted < 100; ++round) {
        // Even rounds make signal 1 a velocity and odd rounds a position, so every refresh really
        // changes its kind.
        Working().GetStatus().signalTable.At(1).SetDefinitionWord(round % 2 == 0 ? 9 : 8);
        Signals().refresh(Drive());
    }
    // The flag comes before join(), which would otherwise wait forever. Nothing between the
    // thread's start and its join may leave the test early, as an ASSERT does, because destroying
    // a joinable thread ends the program.
    stop = true;
    worker.join();
    EXPECT_EQ(wrong, 0);
}

TEST_F(DriveCataloguesTest, SignalMenusHoldTheSelectableSignalsBelow150)
{
    Attach(Connect(kNewest));
    // Reads the signal ids in menu order from the actions' data. An action without data gives 0.
    auto ids = [](const QMenu& menu) {
        std::vector<int> result;
        for (const QAction* action : menu.actions())
            result.push_back(action->data().toInt());
        return result;
    };
    // The menu is local, so the ids are copied out before it and its actions are destroyed.
    auto filled = [&](int category, bool forScope, bool highResolution) {
        QMenu menu;
        jov::setup::qor::fillCategoryMenu(menu, Signals(), category, forScope, highResolution);
        return ids(menu);
    };

    // The multimeter's menu of currents, before an item already there, in table order.
    QMenu menu;
    menu.addAction(QStringLiteral("Other"));
    const int count = jov::setup::qor::fillCategoryMenu(menu, Signals(), 1, false, false);
    // The returned count covers the signals only, hence one less than the menu, which also holds
    // the item added first.
    ASSERT_EQ(count, menu.actions().size() - 1);
    EXPECT_EQ(menu.actions().back()->text(), QStringLiteral("Other"));
    EXPECT_EQ(menu.actions().front()->text(), QStringLiteral("Current Target (Iq)"));
    std::vector<int> expected;
    // Without the hidden features a meter menu needs both flags: a signal the drive records but
    // the meter does not list is left out.
    for (const auto& signal : Signals().categories()[1].signals)
        if (signal.available && signal.meterListed)
            expected.push_back(signal.id);
    std::vector<int> shown = ids(menu);
    // Drops the last id, the 0 that stands for the item added by the test itself.
    shown.pop_back();
    EXPECT_EQ(shown, expected);

    // Hidden features: every available signal, still none of 150 or more.
    app_.SetHiddenFeatures(1);
    for (int category = 0; category < SignalCategories::kCategoryCount; ++category)
        for (int id : filled(category, false, false))
            EXPECT_LT(id, 150) << category;
    EXPECT_TRUE(filled(38, true, false).empty()) << "the chirp's signals are 150 and 151";
    EXPECT_TRUE(filled(17, true, false).empty()) << "bit signals only in a high-resolution scope";
    std::size_t recordable = 0;
    for (const auto& signal : Signals().categories()[8].signals)
        recordable += signal.available ? 1 : 0;
    // Keeps the next check from passing with an empty menu and no recordable signal, 0 against 0.
    EXPECT_GT(recordable, 0u);
    EXPECT_EQ(filled(8, false, false).size(), recordable) << "the test signals the drive records";

    // A high-resolution scope offers the digital inputs and outputs the drive has.
    const auto& board = Working().GetDigital().GetSignalSet();
    const int inputs = board.GetSignalCount(jov::motion::drive::model::SignalSet::DigitalInputs);
    const int outputs = board.GetSignalCount(jov::motion::drive::model::SignalSet::DigitalOutputs);
    int listedInputs = 0;
    int listedOutputs = 0;
    for (int id : filled(17, true, true)) {
        // In this category ids up to 1040 are inputs and those above it are outputs.
        listedInputs += id <= 1040 ? 1 : 0;
        listedOutputs += id > 1040 ? 1 : 0;
    }
    // The menu offers as many as the board has but at most 16 of each: 10 inputs give 10 entries,
    // 20 inputs give 16.
    EXPECT_EQ(listedInputs, std::min(inputs, 16));
    EXPECT_EQ(listedOutputs, std::min(outputs, 16));
}

}  // namespace
