#pragma once

#include "gui/driveconfig/thermal/TemperatureViews.h"

#include <vector>

class QGroupBox;
class QLabel;

namespace jov::setup::qor {

class ThermalPlot;

// The form "Thermal Regulation": the temperatures at which the drive starts to limit the motor
// current, cuts it off and re-enables it, the thermal time constant, the regulation option and the
// temperature input, with the resulting current-versus-temperature curve whose markers can be
// dragged. Below them the thermistor settings, where the drive has the thermistor feature.
class ConfThermalView : public TemperatureInputView {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::ThermalRegulation;
    static constexpr int kDialogId = 169;
    enum ControlIds : int {
        IdStartLimitUnits = 2388,
        IdActiveWarning = 2439,
        IdInactiveWarning = 2441,
        IdChart = 4579,
        IdStartLimit = 4580,
        IdThermistorGroup = 4581,
        IdOption = 4585,
        IdTimeConstant = 4589,
        IdTimeConstantUnits = 4590,
    };

    explicit ConfThermalView(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);
    ~ConfThermalView() override;

    void InitView() override;
    void UpdateTitleAndControls() override;
    bool Validate() override;
    void Apply() override;

    ThermalPlot* Chart() const { return chart_; }
    ThermistorConfPane* Thermistor() const { return thermistor_; }
    // Whether an edit is painted as out of the board's order.
    bool IsHighlighted(int control) const;

protected:
    bool IsControlEditable(int id) override;
    // The thermistor's settings do not depend on the regulation option.
    bool IsPaneEditable(mfcext::mvc::CJOVSetupPane* pane) override;
    void OnSourceTypeChanged() override;
    void OnSourcePaneChanged() override;

private:
    void OnOptionChanged();
    void OnMarkerMoved(int marker, double temperature);
    // Asks whether the board's limits are to be taken, and takes them on Yes.
    void OfferBoardLimits();
    void ShowValues();
    void ShowTimeConstant();
    // The chart drawn while it means something (the lesser-of-both option, or an assigned external
    // input), else hidden.
    void UpdateChart();
    void DrawChart(bool skipWhenUnchanged);
    void UpdateHighlight();
    void Highlight(int control, bool on);
    // The parameter a control edits.
    bool AcceptTemperature(int id, int control, double value);

    ThermalPlot* chart_;
    QGroupBox* thermistorGroup_;
    ThermistorConfPane* thermistor_ = nullptr;
    std::vector<QWidget*> maxima_;  // the maxima, their units and the signs before them
    std::vector<int> highlighted_;
};

}  // namespace jov::setup::qor
