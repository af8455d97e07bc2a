#pragma once

#include "transfer/ClassTransfer.h"

#include <array>
#include <memory>

namespace jov::motion::drive::model {
class WorkingUnits;
class WorkingUnitsSelection;
}  // namespace jov::motion::drive::model

namespace jov::motion::drive::transfer::application {

class UnitFields;

// The units in which the user sees positions, velocities, loads and temperatures, the ratios of
// the position and velocity unit sets and the optional user scaling. The drive keeps them in
// object 29 below protocol index 15, in the user storage record up to 25 and in the private
// storage record from 26.
class WorkingUnitsTransfer : public ClassTransfer {
public:
    WorkingUnitsTransfer(DriveController* drive, ITransferHost* host);

    std::span<const int> GetDependencies() const override { return dependencies_; }
    // Throws std::invalid_argument "scale is not a Number." when the position unit ratio is not a
    // number.
    bool FromCache(int model) override;
    bool ToCache(bool writeEachParameter, bool wait) override;
    // The values travel with object 29 or the storage records: the drive is not asked; only the
    // storage area's record 1069 is looked up, and without it copy 0 gets the default units.
    bool Exchange(bool wait) override;
    // The record the drive's storage area keeps for this group; the group never writes it.
    static constexpr int kStoredUnitsKey = 1069;
    void Sync() override;
    // Units read with another calibration than the feedback has now (read before it had one, or
    // before it changed) are read again with the present one.
    void FollowCountSize() override;

    // The units of a drive that keeps none: counts and rpm, ratios 1, degrees Celsius, N-m, user
    // scaling off; into the selected copy.
    void SetDefaultWorkingUnits();

protected:
    void NoStoredData(int key, int index) override;

private:
    // The drive configuration, which the feedback calibrations come from.
    static constexpr std::array<int, 1> dependencies_{18};

    model::WorkingUnitsSelection& Selection(int copy) const;
    // Whether a copy's working units convert with another calibration than its feedback's.
    bool CalibrationStale(int copy) const;
    std::unique_ptr<UnitFields> OpenFields();
    bool LoadFromStorage(UnitFields& fields);
    bool LoadWorkingUnits(UnitFields& fields, int unitChoice);
    void LoadLoadAndTemperature(UnitFields& fields);
    bool SaveWorkingUnits(UnitFields& fields, const model::WorkingUnits& units);
    bool SaveSelectionUnits(UnitFields& fields, const model::WorkingUnitsSelection& selection,
                            const model::WorkingUnits& units);
    // Whether the set's feedback calibration is linear; the unit choice without a calibration.
    bool IsLinearSet(int set, int unitChoice) const;
};

}  // namespace jov::motion::drive::transfer::application
