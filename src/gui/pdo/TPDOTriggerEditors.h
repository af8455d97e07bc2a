#pragma once

#include "framework/editors/TransferEditor.h"

#include <QString>

#include <cstdint>

class QWidget;

namespace jov::motion::drive::model::protocol {
class TPDOTrigger;
class TPDOTimer;
class TPDOObjectCondition;
}  // namespace jov::motion::drive::model::protocol

namespace jov::setup::qor {

// One transmit-PDO trigger of the session's working model and the transmit PDOs it fires. Adding
// and removing a PDO marks the notify window's form modified.
class TriggerRef {
public:
    TriggerRef(mfcext::mvc::IFormSession& session, std::size_t trigger, QWidget* notify = nullptr);

    // The trigger in the working model, or null without one.
    motion::drive::model::protocol::TPDOTrigger* Trigger() const;
    void SetNotifyWindow(QWidget* window) { notify_ = window; }
    // Makes sure the process-data group exists (the assignment lists its transmit PDOs).
    void EnsureProcessData();
    bool HasTpdo(std::int32_t number) const;
    void AddTpdo(std::int32_t number);
    void RemoveTpdo(std::int32_t number);
    // The trigger's PDO numbers in list order joined by ", ".
    QString GetTpdoListText() const;
    mfcext::mvc::IFormSession& Session() const { return *session_; }

private:
    void NotifyModified();

    mfcext::mvc::IFormSession* session_;
    std::size_t trigger_;
    QWidget* notify_;
};

// The cycle time of timer trigger 0 or 1, shown and entered in whole milliseconds.
class TPDOTimerEditor : public mfcext::mvc::TransferEditor {
public:
    TPDOTimerEditor(mfcext::mvc::IFormSession& session, std::size_t trigger);

    bool initialize() override;
    bool apply() override;
    int GetTransferIndex(int) override { return 7; }
    bool requiresParameter(int) override { return true; }
    bool getLabel(int id, QString& text) override;
    bool getUnits(int id, QString& text) override;
    bool getIntParam(int id, int& value) override;
    bool acceptIntParam(int id, int value) override;
    bool validateIntParam(int) override { return true; }

private:
    motion::drive::model::protocol::TPDOTimer* Timer() const;
    std::size_t trigger_;
};

// The watched object (parameter 0, a choice of the catalogue's entries on the trigger's list) of
// an object condition, triggers 2 to 5. The conditions' edits reach the cache with the form.
class TPDOObjCondEditor : public mfcext::mvc::TransferEditor {
public:
    bool initialize() override;
    bool apply() override { return true; }
    int GetTransferIndex(int) override { return 7; }
    bool requiresParameter(int id) override { return id == 0; }
    bool getEnumParam(int id, int& value) override;
    bool acceptEnumParam(int id, int value) override;
    bool getEnumEntries(int id, EnumEntries& entries) override;
    std::size_t TriggerIndex() const { return trigger_; }

protected:
    TPDOObjCondEditor(mfcext::mvc::IFormSession& session, std::size_t trigger, int mappingSet);
    motion::drive::model::protocol::TPDOObjectCondition* Condition() const;
    // The units of the watched object's catalogue entry ("Unit" without one).
    QString WatchedUnits() const;

private:
    std::size_t trigger_;
    int mappingSet_;
};

// Bit-change triggers 2 and 3: parameter 1 the 16-bit mask.
class BitChangeEditor : public TPDOObjCondEditor {
public:
    BitChangeEditor(mfcext::mvc::IFormSession& session, std::size_t trigger);
    bool getIntParam(int id, int& value) override;
    bool acceptIntParam(int id, int value) override;
    bool validateIntParam(int) override { return true; }
};

// Value-change trigger 4: parameter 1 the change amount, in the watched object's units.
class ValueChangeEditor : public TPDOObjCondEditor {
public:
    explicit ValueChangeEditor(mfcext::mvc::IFormSession& session);
    bool getLabel(int id, QString& text) override;
    bool getUnits(int id, QString& text) override;
    bool getDoubleParam(int id, double& value) override;
    bool acceptDoubleParam(int id, double value) override;
    bool validateDoubleParam(int) override { return true; }
};

// Value-reached trigger 5: parameter 1 the level, parameter 2 the slope (0 positive, 1 negative).
class ValueReachedEditor : public TPDOObjCondEditor {
public:
    explicit ValueReachedEditor(mfcext::mvc::IFormSession& session);
    bool getLabel(int id, QString& text) override;
    bool getUnits(int id, QString& text) override;
    bool getDoubleParam(int id, double& value) override;
    bool acceptDoubleParam(int id, double value) override;
    bool getIntParam(int id, int& value) override;
    bool acceptIntParam(int id, int value) override;
    bool validateDoubleParam(int) override { return true; }
    bool validateIntParam(int) override { return true; }
};

}  // namespace jov::setup::qor
