#pragma once

// A velocity square wave started from the waveform generator pane as a user does, and the rising
// edges of a wave a scope drew: the scopes' tests watch the motor follow the wave.

#include "gui/FormDriveFixture.h"
#include "control/commanders/DriveCommander.h"
#include "control/modes/BridgeControllers.h"
#include "control/modes/ModeControllers.h"
#include "framework/ControlId.h"
#include "gui/scope/CWaveFormGeneratorPane.h"
#include "gui/scope/WaveFormGeneratorEditor.h"
#include "model/DriveModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace jov::setup::qor::guitest {

// The drive model's configuration 0 runs the velocity loop; the waves stay within the factory's
// over-speed limit.
template <class Session>
void RunTheVelocityLoop(Session& session)
{
    session.GetDriveModel0()->GetControl().driveConfiguration.GetConfiguration(0).SetMode(2);
}

// The target and type given, the frequency and the amplitude (in the pane's display units) typed,
// the bridge on, and On/Off clicked once the pane allows a start; returns when the drive runs its
// test mode. Call it in ASSERT_NO_FATAL_FAILURE.
inline void StartWave(CWaveFormGeneratorPane& pane, motion::host::control::WaveformCommander& commander,
                      const QString& target, const QString& type, double hertz, double displayAmplitude)
{
    using mfcext::mvc::FindControl;
    pane.OnDriveConfigurationStored();
    Choose(FindControl<QComboBox>(&pane, CWaveFormGeneratorPane::IdTarget), target);
    Choose(FindControl<QComboBox>(&pane, CWaveFormGeneratorPane::IdType), type);
    WaveFormGeneratorEditor& editor = *pane.editor();
    ASSERT_TRUE(editor.setDoubleParam(WaveFormGeneratorEditor::Frequency, hertz));
    ASSERT_TRUE(editor.setDoubleParam(WaveFormGeneratorEditor::Amplitude, displayAmplitude));
    ASSERT_TRUE(commander.GetBridgeController()->SetEnable(true));
    ASSERT_TRUE(QTest::qWaitFor([&pane] { return pane.ticks() >= 2; }, 5000));
    FindControl<QCheckBox>(&pane, CWaveFormGeneratorPane::IdOnOff)->click();
    ASSERT_TRUE(pane.isOn());
    ASSERT_TRUE(QTest::qWaitFor([&commander] {
        commander.GetModeController()->RefreshSupervisor();
        return commander.IsSupervisorInMode1Or6();
    }));
}

// Target "Velocity Loop", type "Square", the frequency and the amplitude (counts a second, typed in
// the user's units) given. Call it in ASSERT_NO_FATAL_FAILURE.
inline void StartVelocitySquareWave(CWaveFormGeneratorPane& pane, motion::host::control::WaveformCommander& commander,
                                    double hertz, double countsPerSecond)
{
    pane.OnDriveConfigurationStored();
    Choose(mfcext::mvc::FindControl<QComboBox>(&pane, CWaveFormGeneratorPane::IdTarget), "Velocity Loop");
    const double amplitude = pane.editor()->toDisplayUnits(WaveFormGeneratorEditor::Amplitude, countsPerSecond);
    StartWave(pane, commander, "Velocity Loop", "Square", hertz, amplitude);
}

// The x of each rising crossing of the middle of the swing. A rising edge needs the value in the
// lower quarter of its swing first: the measured velocity ripples, and a ripple across the middle
// is no edge.
inline std::vector<double> RisingEdges(const std::vector<double>& xs, const std::vector<double>& ys)
{
    if (ys.empty() || xs.size() != ys.size())
        return {};
    const auto [low, high] = std::minmax_element(ys.begin(), ys.end());
    const double swing = *high - *low;
    const double middle = *low + swing / 2.0;
    std::vector<double> edges;
    bool wasLow = false;
    for (std::size_t i = 1; i < ys.size(); ++i) {
        wasLow = wasLow || ys[i - 1] < *low + swing / 4.0;
        if (wasLow && ys[i - 1] < middle && ys[i] >= middle) {
            edges.push_back(xs[i]);
            wasLow = false;
        }
    }
    return edges;
}

}  // namespace jov::setup::qor::guitest
