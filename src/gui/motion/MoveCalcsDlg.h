#pragma once

#include "framework/views/CJOVSetupPane.h"
#include "gui/motion/MoveCalculators.h"
#include "gui/motion/MoveSource.h"

#include <memory>

class QLabel;
class QGroupBox;
class QTableWidget;
class QVBoxLayout;

namespace jov::mfcext::mvc {
class IFormSession;
}
namespace jov::setup::qor {
class BaseQORChart;
}

namespace jov::setup::qor::indexing {

// A small form beside the preview in which the user sets an input of the calculation that is no
// part of the move (where an absolute move starts, how long a jog runs, where a registration
// captures). A changed input is published to the preview.
class CMoveConditionForm : public mfcext::mvc::CJOVSetupPane, public CalcSource {
    Q_OBJECT
public:
    CMoveConditionForm(int templateId, const QString& caption, const QString& title, int editId, int unitsId,
                       QWidget* parent);

    int GetTemplateId() const override { return templateId_; }
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    bool Validate() override { return true; }
    void CollectGroups(std::vector<int>& /*groups*/) override {}
    bool Apply() override { return true; }
    void UpdateControls() override { Show(); }

    // Takes the preview's calculator (not owned), shows its input and publishes.
    void SetCalculator(MoveCalculator* calculator);
    virtual void SetUnits(const QString& position, const QString& /*velocity*/);
    // Before a plot: the input as the calculator now holds it.
    void RefreshBeforePlot() { Show(); }
    int EditId() const { return editId_; }

protected:
    MoveCalculator* Calculator() const { return calculator_; }
    // The input in the user's units; false when the calculator holds no such input.
    virtual bool Value(double& value) const = 0;
    // Takes a new input; false, with the balloon shown, when it is refused.
    virtual bool TakeValue(double value) = 0;
    void Show();

private:
    void InputChanged();

    int templateId_;
    int editId_;
    int unitsId_;
    MoveCalculator* calculator_ = nullptr;
};

// The preview of the move being edited: its velocity over time for each profile of its
// calculator, the stages of the first profile (distance and time of acceleration, constant
// velocity and deceleration), its peak velocity, and the condition form of the calculation.
class CMoveCalcsDlg : public mfcext::mvc::CJOVSetupPane, public IMoveSubscriber, public ICalcSubscriber {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 133;
    enum ControlIds : int {
        IdPlot = 1274,
        IdDetails = 1325,
        IdMaxVelocity = 1288,
        IdVelocityUnits = 1264,
        IdPlotParameters = 1320,
        IdConditionPlace = 1338,
    };
    // Rows of the stage table.
    enum Stage : int { Accel = 0, Velocity = 1, Decel = 2, Dwell = 3, Total = 4, StageCount = 5 };

    explicit CMoveCalcsDlg(mfcext::mvc::IFormSession* session, QWidget* parent = nullptr);
    ~CMoveCalcsDlg() override;

    int GetTemplateId() const override { return kTemplateId; }
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    bool Validate() override { return true; }
    void CollectGroups(std::vector<int>& /*groups*/) override {}
    bool Apply() override { return true; }
    void UpdateControls() override { Refresh(); }
    void OnDetached() override;

    void OnMoveChanged(MoveSource* source, Move* move) override;
    void OnCalcChanged() override;
    void SetUnits(const QString& position, const QString& velocity);

    BaseQORChart* Chart() const { return chart_; }
    QTableWidget* Details() const { return details_; }
    MoveCalculator* Calculator() const { return calculator_.get(); }
    CMoveConditionForm* ConditionForm() const { return form_.get(); }
    QString StageText(int stage, int column) const;
    QString MaxVelocityText() const;
    // The axes' ranges as the last plot set them.
    double XSpan() const { return xSpan_; }
    double YMinimum() const { return yMin_; }
    double YSpan() const { return ySpan_; }

private:
    bool UpdateCalculator();
    void DropConditionForm();
    void Reset();
    void Plot();
    void PlotProfiles();
    void PlotCurves();
    // The stage table of one profile.
    void FillStages(const path::Path& profile);
    void Refresh();
    void SetCell(int stage, int column, const QString& text);

    mfcext::mvc::IFormSession* session_;
    QString positionUnits_ = QStringLiteral("ct");
    QString velocityUnits_;
    Move* move_ = nullptr;
    std::unique_ptr<MoveCalculator> calculator_;
    std::unique_ptr<CMoveConditionForm> form_;
    BaseQORChart* chart_;
    QTableWidget* details_;
    QLabel* maxVelocity_;
    QGroupBox* parameters_;
    QVBoxLayout* formPlace_;
    double xSpan_ = 0.0;
    double yMin_ = 0.0;
    double ySpan_ = 0.0;
};

}  // namespace jov::setup::qor::indexing
