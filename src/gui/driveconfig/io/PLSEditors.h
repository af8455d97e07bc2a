#pragma once

#include "gui/driveconfig/units/DriveValueEditor.h"

namespace jov::motion::drive::model {
class ProgLimitSwitch;
class PulseGenerator;
}  // namespace jov::motion::drive::model

namespace jov::setup::qor {

// The programmable limit switch's common settings (group 41): 0 the source signal (0 disabled,
// 1 position measured, 2 position demand), 1 rollover (1 on), 2 the rollover distance in the
// user's position unit. Applying writes the whole group, the two patterns included.
class ProgLimitSwitchEditor : public DriveValueEditor {
public:
    enum Param : int { Source = 0, Mode = 1, Rollover = 2 };
    explicit ProgLimitSwitchEditor(mfcext::mvc::IFormSession& session);

    bool initialize() override;
    bool apply() override { return ApplyGroup(GetTransferIndex(0), true); }
    void revertChanges() override;
    int GetTransferIndex(int) override;
    bool requiresParameter(int id) override;
    bool getLabel(int id, QString& text) override;
    bool getUnits(int id, QString& text) override;
    bool getEnumEntries(int id, EnumEntries& entries) override;
    bool getEnumParam(int id, int& value) override;
    bool acceptEnumParam(int id, int value) override;
    bool acceptDoubleParam(int id, double value) override;
    double toDisplayUnits(int id, double value) override;
    double fromDisplayUnits(int id, double value) override;
    // With rollover on, both patterns' edges and repeat deltas lie within the rollover distance.
    bool isValid() override;

    // The source choices' texts for signals 1 and 2 (the signal catalogue's names); empty texts
    // keep "Position Measured" and "Position Demand".
    void SetSourceNames(const QString& measured, const QString& demand);

private:
    motion::drive::model::ProgLimitSwitch* Switch() const;
    QString measured_;
    QString demand_;
};

// One pattern of the switch (group 41, pattern 0 or 1): 0 enable, 1 level (0 active high, 1
// active low), 2 direction, 3 width type (0 position window, 1 timed pulse), 4 and 5 the lower and
// upper edge, 6 the pulse width (s), 7 infinite repeats, 8 repeats (0 to 255), 9 repeat delta.
// A timed pulse in one direction has one edge: both edges move together.
class PLSPatternEditor : public DriveValueEditor {
public:
    enum Param : int {
        Enable = 0,
        Level = 1,
        Direction = 2,
        Width = 3,
        Lower = 4,
        Upper = 5,
        Pulse = 6,
        Infinite = 7,
        Repeats = 8,
        Delta = 9
    };
    PLSPatternEditor(mfcext::mvc::IFormSession& session, int pattern = 0);

    bool initialize() override;
    // The common editor writes the group.
    bool apply() override { return true; }
    int GetTransferIndex(int) override;
    bool requiresParameter(int id) override;
    bool getLabel(int id, QString& text) override;
    bool getUnits(int id, QString& text) override;
    bool getEnumEntries(int id, EnumEntries& entries) override;
    bool getEnumParam(int id, int& value) override;
    bool acceptEnumParam(int id, int value) override;
    bool getIntParam(int id, int& value) override;
    bool acceptIntParam(int id, int value) override;
    bool validateIntParam(int id) override;
    bool acceptDoubleParam(int id, double value) override;
    double toDisplayUnits(int id, double value) override;
    double fromDisplayUnits(int id, double value) override;

    int Pattern() const { return pattern_; }

private:
    motion::drive::model::PulseGenerator* Generator() const;
    bool SourceEnabled() const;
    int pattern_;
};

}  // namespace jov::setup::qor
