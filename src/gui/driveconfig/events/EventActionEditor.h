#pragma once

#include "framework/editors/TransferEditor.h"

namespace jov::motion::drive::model {
class EventAction;
class EventActions;
}  // namespace jov::motion::drive::model

namespace jov::setup::qor {

// What the drive does when one event occurs (group 21): 0 the action, 2 the delay, 3 the no-repeat
// window, 4 the recovery time (whole milliseconds, kept in seconds) and 5 the maximum number of
// recoveries. Parameter 1 applies to no event. The editor edits the working copy, so an apply
// writes what changed and a discard drops it.
class EventActionEditor : public mfcext::mvc::TransferEditor {
public:
    enum Param : int { Action = 0, Options = 1, Delay = 2, NoRepeat = 3, Recovery = 4, Recoveries = 5 };
    // The last action the editor accepts; 12 ("Deprecated") is listed where allowed, never taken.
    static constexpr int kLastAction = 11;
    static constexpr int kDeprecatedAction = 12;
    static constexpr int kLongestTime = 32767;  // ms
    static constexpr int kUnlimited = 65535;
    // The phase-detect error recovers at most this often, never without a limit.
    static constexpr int kPhaseDetectEvent = 53;
    static constexpr int kPhaseDetectRecoveries = 10;

    explicit EventActionEditor(mfcext::mvc::IFormSession& session);

    // Points the editor at the event's entry (0..79); another number leaves it without one.
    void selectEvent(int event);
    int Event() const { return event_; }

    // Reads the group from the cache into the reference and copies it over the working copy.
    bool initialize() override;
    // Writes the group parameter by parameter.
    bool apply() override;
    void revertChanges() override;
    int GetTransferIndex(int) override;
    int GetParamClassId(int) override { return kNoClass; }
    bool requiresParameter(int id) override;
    bool getLabel(int id, QString& text) override;
    bool getUnits(int id, QString& text) override;
    bool getEnumParam(int id, int& value) override;
    bool getIntParam(int id, int& value) override;
    bool acceptEnumParam(int id, int value) override;
    bool acceptIntParam(int id, int value) override;
    bool getEnumEntries(int id, EnumEntries& entries) override;

    // The text of an action code, empty beyond the table.
    static QString ActionText(int action);

private:
    motion::drive::model::EventActions* Actions() const;
    motion::drive::model::EventAction* Entry() const;

    int event_ = -1;
};

}  // namespace jov::setup::qor
