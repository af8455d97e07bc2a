#pragma once

#include "framework/IFormSession.h"
#include "framework/views/CJOVSetupPane.h"
#include "gui/motion/MoveSource.h"

#include <memory>
#include <vector>

class QComboBox;
class QGridLayout;
class QGroupBox;

namespace jov::motion::drive::programs {
class Jog;
}
namespace jov::motion::drive::transfer {
class ITransferSubscriber;
}

namespace jov::setup::qor::indexing {

class JogEditor;
class MoveEditor;

// The base of the panes that show the fields of a move's editor: rows of label, field and units
// label by parameter, only those the editor requires shown. An accepted edit publishes the move
// (the pane is a move source); a change someone else published of the same move is shown again.
class MoveFieldsPane : public mfcext::mvc::CJOVSetupPane, public MoveSource, public IMoveSubscriber {
    Q_OBJECT
public:
    // What the units label of a row shows.
    enum class UnitKind { None, Position, Velocity, PerSecond, PerSecondSquared, Seconds };
    struct Row {
        int param;
        int label;
        int field;  // an edit, or a drop-down list for an enumerated parameter
        int units;
        const char* title;
        UnitKind unitKind;
    };

    MoveFieldsPane(const QString& title, int groupId, QWidget* parent);

    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    bool Validate() override { return true; }
    void CollectGroups(std::vector<int>& /*groups*/) override {}
    bool Apply() override { return true; }
    void UpdateControls() override;
    void SetEnabled(bool enabled) override;

    IMoveSubscriber* GetOwnSubscriber() override { return this; }
    void OnMoveChanged(MoveSource* source, Move* move) override;

    // The editor to show (not owned; null for none).
    virtual void SetEditor(MoveEditor* editor);
    MoveEditor* Editor() const { return editor_; }
    void SetUnits(const QString& position, const QString& velocity);
    // Shows the rows the editor requires and their values.
    void ShowRows();
    virtual void ShowValues();

protected:
    void AddRows(const std::vector<Row>& rows);
    const std::vector<Row>& Rows() const { return rows_; }
    QGroupBox* Group() const { return group_; }
    // The editor's value in the field, or an empty field when the editor cannot give it back.
    void ShowField(const Row& row);
    void ShowFieldMuted(const Row& row);
    // Commits the edited field: true when it now holds an accepted value.
    bool ApplyField(int param, int field);
    // The entry of an enumerated parameter chosen in its list.
    void ChooseEntry(int param, int field);
    virtual void OnFieldApplied(int /*param*/) {}
    // Whether a stored 0 the editor would not take (an index's velocity not given yet) shows as an
    // empty field; otherwise it shows as 0.
    virtual bool ZeroShowsEmpty() const { return true; }

private:
    QGroupBox* group_;
    QGridLayout* grid_;
    std::vector<Row> rows_;
    MoveEditor* editor_ = nullptr;
    QString positionUnits_ = QStringLiteral("cts");
    QString velocityUnits_ = QStringLiteral("cts/s");
};

// The "Motion" box of an index or a move: position, distance, direction, velocity, acceleration,
// deceleration, jerk and dwell. Acceleration, deceleration and jerk are relative to a velocity,
// so they stay disabled while the velocity is 0.
class CDynMoveEditPane : public MoveFieldsPane {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 852;
    enum ControlIds : int {
        IdGroup = 1116,
        IdPosition = 2756,
        IdDistance = 1029,
        IdDirection = 1189,
        IdVelocity = 2757,
        IdAcceleration = 1042,
        IdDeceleration = 1052,
        IdJerk = 1067,
        IdDwell = 1098,
        IdPositionUnits = 1025,
        IdDistanceUnits = 1032,
        IdVelocityUnits = 1038,
        IdAccelerationUnits = 1046,
        IdDecelerationUnits = 1055,
        IdJerkUnits = 1074,
        IdDwellUnits = 1102,
    };

    explicit CDynMoveEditPane(QWidget* parent = nullptr);
    int GetTemplateId() const override { return kTemplateId; }
    void ShowValues() override;

protected:
    void OnFieldApplied(int param) override;
};

// The "Registration" box of a registration index: its window, offset and capture input. Making
// the window's start and end equal switches the window off, making them differ switches it on.
class CRegWndwEditPane : public MoveFieldsPane {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 854;
    enum ControlIds : int {
        IdGroup = 1164,
        IdCapture = 1108,
        IdOffset = 1090,
        IdEnd = 1134,
        IdStart = 1126,
        IdOffsetUnits = 1104,
        IdEndUnits = 1138,
        IdStartUnits = 1128,
    };

    explicit CRegWndwEditPane(QWidget* parent = nullptr);
    int GetTemplateId() const override { return kTemplateId; }
    void ShowValues() override;

protected:
    void OnFieldApplied(int param) override;

private:
    void WindowStatus();
};

// The jog's speeds, acceleration and deceleration on the jog form: the editor works on a jog of
// its own, loaded from the drive model's working copy; Apply writes it to the drive (its jog
// group) and keeps the preview's plot time in the drive's storage area 0. Leaving the form
// without applying puts the working copy back to the drive's values.
class CJogEditPane : public MoveFieldsPane {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 851;
    enum ControlIds : int {
        IdGroup = 1116,
        IdSpeed0 = 3742,
        IdSpeed1 = 3751,
        IdSpeed2 = 3759,
        IdSpeed3 = 3761,
        IdAcceleration = 1042,
        IdDeceleration = 1052,
        IdJerk = 1067,
    };

    CJogEditPane(mfcext::mvc::IFormSession& session, QWidget* parent = nullptr);
    ~CJogEditPane() override;

    int GetTemplateId() const override { return kTemplateId; }
    void InitControls() override;
    bool Validate() override;
    void CollectGroups(std::vector<int>& groups) override;
    bool Apply() override;
    QString TakeApplyFailure() override;
    void OnDetached() override;
    void ShowValues() override;
    JogEditor* Jogs() const { return editor_.get(); }

protected:
    void OnFieldApplied(int param) override;
    // The drive's jog settings may hold 0 (a speed not set up): it shows as the 0 it is.
    bool ZeroShowsEmpty() const override { return false; }

private:
    class JogUpdateSubscriber;
    void Reload();

    mfcext::mvc::IFormSession& session_;
    std::unique_ptr<motion::drive::programs::Jog> jog_;
    std::unique_ptr<JogEditor> editor_;
    std::unique_ptr<JogUpdateSubscriber> subscriber_;
    bool detached_ = false;
    QString applyFailure_;  // why the last apply failed
};

}  // namespace jov::setup::qor::indexing
