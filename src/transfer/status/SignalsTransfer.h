#pragma once

#include "transfer/ClassTransfer.h"
#include "transfer/ISignalUnits.h"
#include "transfer/status/TraceInterfaces.h"
#include "transfer/status/SignalTable.h"

#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <span>

namespace jov::motion::drive::model {
class DriveModel;
class ScopeSignalTable;
namespace electrical {
class Calibration_Linear;
}
}  // namespace jov::motion::drive::model

namespace jov::motion::drive::transfer {
class TransferSet;
}

namespace jov::motion::drive::transfer::status {

// The drive signals the trace can record: which of them this drive offers, how wide and signed
// each is, in which unit it is shown, and how a raw sample becomes a value in user units. It
// publishes the signals into the signal table of the model's status part and reads their current
// values from the drive on request.
//
// The signal entries keep the definition in their general fields: the size code is the width in
// words, the definition word the unit (a quantity index of the unit catalogue), the attribute 1
// for signed values; a signal is read by Exchange while some view uses it.
//
// The scope acquisition converts samples on its own thread while the user-interface thread may
// reload the table: the drive's table copy is guarded by a lock of its own, always taken after the
// transfer set's.
class SignalsTransfer : public ClassTransfer, public ISignalUnits, public ISignalConverter {
public:
    // A transfer that converts raw signal samples with the drive's signals transfer; the transfer
    // set hands it that transfer when it creates it.
    class SignalConverter {
    public:
        virtual ~SignalConverter() = default;
        virtual void SetSignalsTransfer(SignalsTransfer* signals) = 0;
    };

    SignalsTransfer(DriveController* drive, ITransferHost* host);

    // The transfer set that created this transfer; without one nothing is scaled.
    void SetTransferSet(TransferSet* set) { transferSet_ = set; }

    std::span<const int> GetDependencies() const override;
    bool ToCache(bool, bool) override { return false; }
    // Rebuilds the drive's table copy and the signal entries; true when the copies now differ.
    bool FromCache(int model) override;
    // Reads the current values of the signals in use; always true.
    bool Exchange(bool wait) override;
    // The two halves of Exchange, for a reader that waits for the drive on a thread of its own:
    // the signals' values from the drive into the cache (any thread; touches no model), then,
    // on the thread that owns the model, the values of the signals in use from the cache into
    // the reference model.
    void ReadSignalValues(std::span<const int> ids, bool wait);
    void TakeSignalValues();
    // The first half as a read for a thread of its own, with a request handle of its own
    // (`LiveRead`); made on the thread that uses this transfer.
    LiveRead PrepareSignalRead(std::span<const int> ids) const;
    void Sync() override;
    double GetScale(int objectId, int parameter) override;

    // A raw sample of the signal in user units; raw unchanged when nothing scales the signal.
    double ConvertToUserUnits(int signalId, double raw) override;
    // The signal's own factor of that conversion (1 for most signals).
    double GetExtraFactor(int signalId) override;
    // The first signal whose lower-word code is code; 0 when none.
    int FindSignalId(int code) const;
    static std::uint32_t GetSignalSelector(int signalId) { return SignalTable::GetSignalSelector(signalId); }
    // The calibration behind the signal's values; null when none.
    const model::electrical::Calibration_Linear* GetSignalCalibration(int signalId);
    // The position of the signal's unit in the unit catalogue; -1 when it has none.
    int GetSignalUnitIndex(int signalId);
    // Reads the DC bus voltage and stores it, in volts, into the power-bridge status.
    void RefreshBusVoltage();

    // The drive's table copy as it stands now.
    SignalTable GetTable() const;
    // The kind of the signal's values as the drive's table copy has it, before the calibration
    // named its unit: 4 a current, 8 / 9 in the unit of drive-level source 3 / 4 (positions,
    // velocities), else the table's unit column. The loop and filter-stage signals take the kind
    // of the loop or place they follow. -1 outside the table.
    int UnitKindOf(int signalId) const;

private:
    model::ScopeSignalTable& Signals(int copy) const;
    // The active command configuration (field 0 of object 112, parameter 0); 0 when unreadable.
    int ActiveConfiguration() const;
    // Row L: the loop row of the active configuration's mode.
    int LoopRow(const model::DriveModel& model) const;
    int CalibrationUnitIndex(int driveSource) const;
    // The stage count of the active configuration's filter locations.
    int FilterStageCount() const;
    // Refreshes the bus voltage once the refresh interval has passed since the last refresh.
    void RefreshBusVoltageWhenDue();
    double ScaleOf(const SignalTable::Row& row);
    static bool IsReadable(const SignalTable::Row& row);
    bool ReadCachedValue(const SignalTable::Row& row, double& value) const;
    // The signal of the capture input that feeds signals 99 to 101; -1 when none.
    int CapturedSignal(int signalId) const;

    TransferSet* transferSet_ = nullptr;
    mutable std::mutex tableLock_;
    SignalTable table_;
    std::array<int, SignalTable::kSignalCount> unitKinds_ = BaseUnitKinds();
    static std::array<int, SignalTable::kSignalCount> BaseUnitKinds();
    std::atomic<std::int64_t> lastBusVoltageRefresh_{0};
    static constexpr std::chrono::seconds kBusVoltageInterval{1};
};

}  // namespace jov::motion::drive::transfer::status
