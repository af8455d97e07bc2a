#pragma once

#include "framework/editors/TransferEditor.h"
#include "framework/views/CJOVEditPane.h"

#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace jov::motion::drive::model::protocol {
class CANPDO_R;
class CANPDO_T;
}  // namespace jov::motion::drive::model::protocol

namespace jov::setup::qor {

// The communication settings of one CANopen receive PDO in the working model: enabled, COB-ID
// and transmission type ("Async" or "Sync"). Parameters 0 enabled, 1 COB-ID, 2 type.
class RPDOTransmitEditor : public mfcext::mvc::TransferEditor {
public:
    enum Param : int { Enabled = 0, CobId = 1, Mode = 2 };
    RPDOTransmitEditor(mfcext::mvc::IFormSession& session, std::int32_t number);

    bool initialize() override;
    bool apply() override;
    int GetTransferIndex(int) override { return 40; }
    bool requiresParameter(int) override { return true; }
    bool getLabel(int id, QString& text) override;
    bool getEnumParam(int id, int& value) override;
    bool getIntParam(int id, int& value) override;
    bool acceptEnumParam(int id, int value) override;
    bool acceptIntParam(int id, int value) override;
    bool getEnumEntries(int id, EnumEntries& entries) override;
    bool validateIntParam(int) override { return true; }

private:
    motion::drive::model::protocol::CANPDO_R* Pdo() const;
    std::int32_t number_;
};

// The communication settings of one CANopen transmit PDO: enabled, RTR allowed, COB-ID, the
// transmission type and the sync period, which goes with "Sync Cyclic" only.
class TPDOTransmitEditor : public mfcext::mvc::TransferEditor {
public:
    enum Param : int { Enabled = 0, Rtr = 1, CobId = 2, Mode = 3, Period = 4 };
    TPDOTransmitEditor(mfcext::mvc::IFormSession& session, std::int32_t number);

    bool initialize() override;
    bool apply() override;
    int GetTransferIndex(int) override { return 40; }
    // The period applies only to "Sync Cyclic".
    bool requiresParameter(int id) override;
    bool getLabel(int id, QString& text) override;
    bool getEnumParam(int id, int& value) override;
    bool getIntParam(int id, int& value) override;
    bool acceptEnumParam(int id, int value) override;
    bool acceptIntParam(int id, int value) override;
    bool getEnumEntries(int id, EnumEntries& entries) override;
    bool validateIntParam(int) override { return true; }

private:
    motion::drive::model::protocol::CANPDO_T* Pdo() const;
    std::int32_t number_;
};

// The COB-ID range both editors take.
inline constexpr int kFirstCobId = 0x181;
inline constexpr int kLastCobId = 0x57F;

// The pane below a CANopen mapping view's list that edits the selected PDO's communication
// settings. Each change goes into the working model at once and is announced to the parent view
// (kPaneChangedEvent), which refreshes the PDO's row.
class CPDOTransmitPane : public mfcext::mvc::CJOVEditPane {
    Q_OBJECT
public:
    enum ControlIds : int {
        IdRtr = 3336,
        IdEnabled = 3337,
        IdCobId = 3339,
        IdModeLabel = 3340,
        IdMode = 3341,
        IdCobIdLabel = 1027,
        IdPeriodLabel = 3342,
        IdPeriod = 3343,
        IdPulses = 3344,
    };

    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    bool Validate() override { return true; }
    // The view applies the process-data group as a whole.
    bool Apply() override { return true; }
    std::int32_t Number() const { return number_; }

protected:
    CPDOTransmitPane(mfcext::mvc::IFormSession& session, std::int32_t number, bool transmit, QWidget* parent);
    void NotifyParent();
    void OnEnabledClicked(int param);

    mfcext::mvc::IFormSession& session_;
    std::int32_t number_;
    QCheckBox* enabled_;
    QLineEdit* cobId_;
    QComboBox* mode_;
    QCheckBox* rtr_ = nullptr;
    QLineEdit* period_ = nullptr;
};

class CRPDOTransmitPane : public CPDOTransmitPane {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1363;
    CRPDOTransmitPane(mfcext::mvc::IFormSession& session, std::int32_t number, mfcext::mvc::IEditTracker* tracker,
                      QWidget* parent = nullptr);
    int GetTemplateId() const override { return kTemplateId; }
    void InitControls() override;
    void UpdateControls() override;
};

class CTPDOTransmitPane : public CPDOTransmitPane {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1365;
    CTPDOTransmitPane(mfcext::mvc::IFormSession& session, std::int32_t number, mfcext::mvc::IEditTracker* tracker,
                      QWidget* parent = nullptr);
    int GetTemplateId() const override { return kTemplateId; }
    void InitControls() override;
    void UpdateControls() override;

private:
    void EnablePeriod();
};

}  // namespace jov::setup::qor
