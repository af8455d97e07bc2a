/*
 * Lets many drive objects work through one EtherCAT master that the process holds once, behind a
 * static lock. Open starts the master or joins the running one, and the last Close tears it down.
 * In between, SDO transfers, state requests and the set-up of the cyclic exchange take the lock,
 * find this object's slave by its station address and pass the work to the shared record. The
 * exchange and OPERATIONAL concern the whole network, so those calls record what one drive wants
 * and act once all drives agree. Failures end up in the object's logger, which has a lock of its
 * own.
 */
#include "plugins/ecatlink/EcatLink.h"

#include "channel/EtherCATChannel.h"
#include "channel/ICommLogger.h"
#include "channel/IProcessSource.h"
#include "channel/PluginDebugLog.h"
#include "channel/StatusClass.h"
#include "plugins/ecatlink/EcatLinkSettings.h"
#include "plugins/ecatlink/MasterRecord.h"
#include "plugins/ecatlink/master/EcatWire.h"
#include "plugins/ecatlink/master/RawSocketLink.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace jov::motion::fieldbus::ecatlink {

namespace {

// The one master of the process and the objects that hold it open.
struct SharedMaster {
    // Guards the record, the count and the node address, cycle time and attachment of each
    // EcatLink. Where an instance lock is needed too, this one is taken first; the opposite order
    // could deadlock.
    std::mutex lock;
    std::unique_ptr<MasterRecord> record;
    // Above zero exactly while record is set, seen from outside the lock.
    int openObjects = 0;
};

// The static is built on the first call, which C++ guards against concurrent callers, so the order
// of static initialisation does not matter.
SharedMaster& TheMaster()
{
    static SharedMaster shared;
    return shared;
}

// Block kind and error kinds of the communication log.
constexpr std::int32_t kSdoKind = log_kind::Sdo;
constexpr std::int32_t kNetworkFailureKind = log_kind::Network;
// The same value as kSdoKind: a failed transfer is filed under the kind of the blocks it belongs
// to.
constexpr std::int32_t kStatusClassKind = log_kind::Sdo;
// A network-failure reason without a text: a state RequestState has no index for.
constexpr std::int32_t kOtherState = 0xFF;

// RequestState's index to AL state.
std::uint16_t StateOfIndex(int stateIndex)
{
    switch (stateIndex) {
        case 0: return al_state::SafeOp;
        case 1: return al_state::Operational;
        case 2: return al_state::PreOp;
        // None marks an unknown index; RequestState then returns false before it touches the
        // network.
        default: return al_state::None;
    }
}

// AL state to RequestState's index, as the communication log names network states.
std::int32_t IndexOfState(std::uint16_t state)
{
    // Must stay the inverse of StateOfIndex, or the log would name another state than the one
    // requested.
    switch (state) {
        case al_state::SafeOp: return 0;
        case al_state::Operational: return 1;
        case al_state::PreOp: return 2;
        default: return kOtherState;
    }
}

// What happens before a logger can tell goes to the program's debug log.
void DebugLog(const std::string& text)
{
    PluginDebugLog("EcatLink: " + text + "\n");
}

}  // namespace

EcatLink::~EcatLink()
{
    // In a destructor the virtual call resolves to this class's own Close. It takes the master
    // lock, so the thread that destroys the object must not hold it.
    Close();
}

void EcatLink::SetLogger(ICommLogger* logger, bool errorDetail)
{
    // The logger is used only under this lock. Once a call with null or another logger returns,
    // this object no longer uses the previous one.
    std::lock_guard<std::mutex> guard(instanceLock_);
    logger_ = logger;
    if (logger_ != nullptr)
        logger_->SetErrorDetail(errorDetail);
}

ICommLogger* EcatLink::GetLogger()
{
    std::lock_guard<std::mutex> guard(instanceLock_);
    return logger_;
}

void EcatLink::SetNodeAddress(int node)
{
    // Transfers look the slave up by node_ under the master lock, so a change waits for a running
    // transfer. Changing it on an open object redirects later calls only; a source or mark set
    // before stays with the former slave.
    std::lock_guard<std::mutex> guard(TheMaster().lock);
    node_ = node;
}

MasterRecord* EcatLink::Record() const
{
    // An attached object is counted in openObjects, so the record exists as long as attached_ is
    // true.
    return attached_ ? TheMaster().record.get() : nullptr;
}

int EcatLink::Position(MasterRecord& record) const
{
    // Station addresses have 16 bits. Without the range check node 65537 (0x10001) would be cut to
    // 1 and reach another drive.
    return node_ > 0 && node_ <= 0xFFFF ? record.Master().FindSlave(static_cast<std::uint16_t>(node_)) : 0;
}

EcatLink::Attachment EcatLink::Attached() const
{
    // A position other than 0 implies a record that is not null, so callers need to test only the
    // position before using both.
    MasterRecord* record = Record();
    return {record, record != nullptr ? Position(*record) : 0};
}

bool EcatLink::IsOpen()
{
    std::lock_guard<std::mutex> guard(TheMaster().lock);
    // Being attached is not enough: after a successful Open this is still false when no slave has
    // the node address.
    return Attached().position != 0;
}

int EcatLink::Open(const Channel* channel)
{
    // A null channel fails the cast too and is answered as a wrong channel.
    const auto* ethercat = dynamic_cast<const EtherCATChannel*>(channel);
    if (ethercat == nullptr || ethercat->GetType() != channel_type::EtherCAT)
        return open_result::WrongChannel;
    std::string adapter;
    ethercat->GetAddressText(adapter);

    SharedMaster& shared = TheMaster();
    std::lock_guard<std::mutex> guard(shared.lock);
    // The description holds seconds; a cycle shorter than a millisecond would
    // leave the cyclic thread no pause at all.
    cycleMilliseconds_ = std::max(1, static_cast<int>(std::lround(ethercat->GetCycleTime() * 1000.0)));
    if (shared.record != nullptr) {
        // There is one master and it serves one adapter, so a second adapter is refused until all
        // objects have closed.
        if (shared.record->Adapter() != adapter)
            return open_result::InUse;
    } else {
        // Settings are read only when a master is started; an object that joins a running one gets
        // the settings already in use.
        EcatLinkSettings settings = CurrentEcatLinkSettings();
        std::string error;
        std::unique_ptr<IFrameLink> link =
            settings.openLink ? settings.openLink(adapter, error) : RawSocketLink::Open(adapter, error);
        if (link == nullptr) {
            DebugLog(error);
            return open_result::NotReached;
        }
        // The master must take its part of the settings here, before the next statement moves them
        // into the record.
        auto master = std::make_unique<EcatMaster>(std::move(link), settings.master);
        auto record = std::make_unique<MasterRecord>(std::move(master), adapter, std::move(settings));
        if (!record->Start()) {
            const std::string& why = record->Master().ConfigError();
            DebugLog("no EtherCAT slave could be set up on adapter " + adapter + ": " +
                     (why.empty() ? std::string("the network did not reach PRE-OP") : why));
            // The record is still local, so returning destroys it and leaves the shared state
            // empty; the next Open starts afresh.
            return open_result::NotReached;
        }
        shared.record = std::move(record);
    }
    if (!attached_) {
        attached_ = true;
        ++shared.openObjects;
    }
    return open_result::Opened;
}

int EcatLink::Configure(const Channel*)
{
    return 0;
}

bool EcatLink::CloseTransport()
{
    // Leaves the master and this object's hold on it untouched; only Close lets go of them.
    return true;
}

bool EcatLink::RequestState(int stateIndex)
{
    const std::uint16_t state = StateOfIndex(stateIndex);
    if (state == al_state::None)
        return false;
    std::lock_guard<std::mutex> guard(TheMaster().lock);
    MasterRecord* record = Record();
    if (record == nullptr)
        return false;
    // A node that is not on the network addresses the network as a whole.
    const int position = Position(*record);
    if (record->RequestState(position, state))
        return true;
    LogStateFailure(*record, position, state);
    return false;
}

bool EcatLink::ReservedQuery()
{
    return false;
}

int EcatLink::ReadObject(std::uint16_t index, std::uint8_t subIndex, void* buffer, int length, int* received)
{
    // Held for the whole transfer, so the drives' SDOs take turns and a slow slave delays the
    // other objects' calls.
    std::lock_guard<std::mutex> guard(TheMaster().lock);
    const auto [record, position] = Attached();
    if (position != 0 && buffer != nullptr && length >= 0) {
        // Goes in as the buffer's capacity and comes back as the number of bytes read. On failure
        // received is left as it was.
        int size = length;
        if (record->Master().SdoRead(position, index, subIndex, size, buffer, record->Settings().sdoTimeout) > 0) {
            if (received != nullptr)
                *received = size;
            LogBlock(false, index, subIndex, buffer, size);
            return status_class::Success;
        }
    }
    // Bad arguments and a missing slave end here as well, and are logged and returned like a
    // failed transfer.
    LogTransferFailure(record != nullptr ? &record->Master() : nullptr);
    return status_class::LineFailure;
}

int EcatLink::WriteObject(std::uint16_t index, std::uint8_t subIndex, const void* data, int length)
{
    std::lock_guard<std::mutex> guard(TheMaster().lock);
    const auto [record, position] = Attached();
    if (position != 0 && (data != nullptr || length == 0) && length >= 0) {
        // Logged before the transfer, so that the log shows the request even when it fails; a read
        // has no data to show until it has succeeded.
        LogBlock(true, index, subIndex, data, length);
        if (record->Master().SdoWrite(position, index, subIndex, length, data, record->Settings().sdoTimeout) > 0)
            return status_class::Success;
    }
    LogTransferFailure(record != nullptr ? &record->Master() : nullptr);
    return status_class::LineFailure;
}

void EcatLink::LogBlock(bool sent, std::uint16_t index, std::uint8_t subIndex, const void* data, int length)
{
    // Callers hold the master lock, which node_ below needs, and have checked that length is not
    // negative.
    std::lock_guard<std::mutex> guard(instanceLock_);
    if (logger_ == nullptr)
        return;
    // The index goes low byte first: writing the bytes 0F 00 to index 0x6040, sub-index 0, logs 40
    // 60 00 0F 00.
    block_.resize(3 + static_cast<std::size_t>(length));
    block_[0] = static_cast<std::uint8_t>(index);
    block_[1] = static_cast<std::uint8_t>(index >> 8);
    block_[2] = subIndex;
    if (length > 0)
        std::memcpy(block_.data() + 3, data, static_cast<std::size_t>(length));
    logger_->LogBlock(sent, node_, kSdoKind, block_.data(), static_cast<std::uint32_t>(block_.size()), false);
}

bool EcatLink::LogMasterErrors(EcatMaster* master)
{
    // The list is emptied even without a logger, so that no later failure
    // reports errors that are not its own.
    bool logged = false;
    while (master != nullptr) {
        const std::optional<EcatError> error = master->PopError();
        if (!error)
            break;
        logged = true;
        if (logger_ == nullptr)
            continue;
        const auto code = static_cast<std::int32_t>(error->code);
        switch (error->kind) {
            case EcatError::Kind::SdoAbort:
            case EcatError::Kind::Protocol: logger_->LogError(node_, kStatusClassKind, code, 0); break;
            case EcatError::Kind::Mailbox: logger_->LogError(node_, log_kind::Mailbox, code, 0); break;
            case EcatError::Kind::Emergency: logger_->LogError(node_, log_kind::Emergency, code, 0); break;
            case EcatError::Kind::AlStatus:
                // A refusal names the slave that refused, which may be another drive's.
                logger_->LogError(master->Slave(error->slave).station, kNetworkFailureKind, IndexOfState(error->index),
                                  code);
                break;
        }
    }
    return logged;
}

void EcatLink::LogTransferFailure(EcatMaster* master)
{
    std::lock_guard<std::mutex> guard(instanceLock_);
    // The list is emptied first, whether or not there is a logger; the general line failure is
    // logged only if the list held nothing.
    if (!LogMasterErrors(master) && logger_ != nullptr)
        logger_->LogError(node_, kStatusClassKind, status_class::LineFailure, 0);
}

void EcatLink::LogStateFailure(MasterRecord& record, int position, std::uint16_t state)
{
    // The slaves that refused the state say why in their AL status code.
    const int refusals = record.Master().FileRefusals(position, state);
    // Refusals were filed above, before the list is emptied, so they are logged with this failure
    // and not with a later one.
    std::lock_guard<std::mutex> guard(instanceLock_);
    LogMasterErrors(&record.Master());
    // The number of refusals decides, not whether something was logged: a leftover mailbox error
    // alone does not explain the failed state change.
    if (refusals == 0 && logger_ != nullptr)
        logger_->LogError(node_, kNetworkFailureKind, IndexOfState(state), 0);
}

bool EcatLink::SetProcessSource(IProcessSource* source)
{
    std::lock_guard<std::mutex> guard(TheMaster().lock);
    const auto [record, position] = Attached();
    if (position == 0)
        return false;
    // Clearing is always allowed, also while the cyclic thread runs: the
    // program may delete a source it has taken back.
    if (source == nullptr) {
        record->SetSource(position, nullptr);
        return true;
    }
    // A new source is refused while the cyclic thread runs.
    if (record->IsCycleRunning())
        return false;
    const EcatSlave& slave = record->Master().Slave(position);
    // Both sizes must match exactly. For a slave with 8 output and 6 input bytes a source of 8 and
    // 6 is taken; one of 8 and 4 is refused, and the slave's earlier source is removed as well.
    const bool fits = source->GetDataSize(0) == slave.outputBytes && source->GetDataSize(1) == slave.inputBytes;
    record->SetSource(position, fits ? source : nullptr);
    return fits;
}

void EcatLink::RemoveProcessSource()
{
    std::lock_guard<std::mutex> guard(TheMaster().lock);
    if (const auto [record, position] = Attached(); position != 0)
        record->SetSource(position, nullptr);
}

bool EcatLink::SetProcessTracker(IProcessTracker* tracker)
{
    std::lock_guard<std::mutex> guard(TheMaster().lock);
    const auto [record, position] = Attached();
    if (position == 0)
        return false;
    // Unlike a new source, a tracker is passed on even while the cycle runs.
    record->SetTracker(position, tracker);
    return true;
}

bool EcatLink::StartProcessExchange()
{
    std::lock_guard<std::mutex> guard(TheMaster().lock);
    const auto [record, position] = Attached();
    // True does not mean that the exchange runs. With two drives, the first call returns true and
    // starts nothing while the second drive has no source.
    if (position == 0 || !record->HasSource(position) || !record->HasTracker(position))
        return false;
    // The last drive to get a source starts the exchange; once it runs, the
    // network stays in the states it has reached.
    if (!record->AllSourcesSet() || record->IsCycleRunning())
        return true;
    // The cycle time is that of the object whose call starts the exchange; the values of the
    // others are not used.
    return record->SetAllStates(al_state::PreOp) && record->StartCycle(cycleMilliseconds_);
}

bool EcatLink::StopProcessExchange()
{
    // The exchange serves the whole network, so it goes on running for the other drives.
    return true;
}

bool EcatLink::ResumeProcessExchange()
{
    // As stopping leaves the cycle running, this usually finds it running and just returns true.
    return StartProcessExchange();
}

bool EcatLink::IsOperational()
{
    std::lock_guard<std::mutex> guard(TheMaster().lock);
    MasterRecord* record = Record();
    // Position 0 asks for the network's state, so the answer is the same for all attached objects.
    return record != nullptr && record->Master().State(0) == al_state::Operational;
}

bool EcatLink::RequestOperation()
{
    std::lock_guard<std::mutex> guard(TheMaster().lock);
    const auto [record, position] = Attached();
    if (position == 0)
        return false;
    // The mark stays when the change of state fails. A true result may only mean that other drives
    // have yet to ask; IsOperational tells whether the network got there.
    record->MarkOperation(position);
    // The network goes OPERATIONAL once every drive wants it; a failure to get
    // there is reported and logged, and the next request tries again.
    if (!record->AllWantOperation())
        return true;
    // Slaves go OPERATIONAL only from SAFE-OP with process data flowing, which
    // the cyclic thread brings about after the exchange has started.
    if (record->IsCycleRunning())
        record->WaitForExchange();
    if (record->SetAllStates(al_state::Operational))
        return true;
    LogStateFailure(*record, 0, al_state::Operational);
    return false;
}

bool EcatLink::SetReady()
{
    std::lock_guard<std::mutex> guard(TheMaster().lock);
    const auto [record, position] = Attached();
    if (position == 0)
        return false;
    record->MarkReady(position);
    return true;
}

bool EcatLink::ReleaseOperation()
{
    std::lock_guard<std::mutex> guard(TheMaster().lock);
    const auto [record, position] = Attached();
    if (position == 0)
        return false;
    // Must be read before this drive's mark is cleared. With three drives wanting operation, the
    // first release takes the network to SAFE-OP; the other two only clear their marks.
    const bool wasAll = record->AllWantOperation();
    if (record->ClearOperation(position) && wasAll)
        record->SetAllStates(al_state::SafeOp);
    return true;
}

bool EcatLink::Close()
{
    SharedMaster& shared = TheMaster();
    std::lock_guard<std::mutex> guard(shared.lock);
    MasterRecord* record = Record();
    // A repeated Close ends here, so the count goes down once per object.
    if (record == nullptr)
        return true;
    // Done while the record still exists and for this slave only, since other objects may go on
    // using the master.
    if (const int position = Position(*record); position != 0)
        record->ForgetSlave(position);
    attached_ = false;
    // With two objects open, the first Close leaves 1 and the master running; the second reaches 0
    // and tears it down. The lock is held throughout, so no Open can join a master that is
    // shutting down.
    if (--shared.openObjects == 0) {
        record->Shutdown();
        shared.record.reset();
    }
    return true;
}

IRetrySequenceValidator* EcatLink::GetRetrySequenceValidator()
{
    return nullptr;
}

}  // namespace jov::motion::fieldbus::ecatlink
