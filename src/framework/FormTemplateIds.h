#pragma once

namespace jov::mfcext::mvc {

// Template ids of the program's forms, by the form. The program's form table, its commands and
// each form's view name a form by these, so that a form is never named by a number of its own.
namespace form {
enum : int {
    Help = 672,
    UserUnits = 654,
    Scope = 131,
    HiResScope = 881,
    DriveSettings = 652,
    PowerUp = 638,
    CommandSource0 = 347,
    CommandSource1 = 349,
    Feedback = 150,
    CurrentLoop = 160,
    AutoTuneLimitsAndSetup = 373,
    CurrentLoopAutoTune = 376,
    VelocityLoopAutoTune = 380,
    PositionAroundVelocityAutoTune = 615,
    PositionAroundCurrentAutoTune = 616,
    GainSet0 = 350,
    GainSet1 = 351,
    AdvancedLoopConfiguration = 346,
    LoopFilterConfiguration = 352,
    BiquadFilters0 = 318,
    BiquadFilters1 = 319,
    Voltage = 631,
    Current = 632,
    Velocity = 633,
    Position = 634,
    Temperature = 635,
    ThermalRegulation = 661,
    Thermistor = 636,
    Stop = 637,
    AnalogInputs = 639,
    AnalogOutputs = 640,
    DigitalInputs = 641,
    DigitalOutputs = 642,
    ProgrammableLimitSwitch = 314,
    BasicEventConfiguration = 614,
    EventConfiguration = 613,
    NetworkStationSettings = 362,
    CanRpdoMapping = 643,
    CanTpdoMapping = 644,
    EtherCatRpdoMapping = 646,
    EtherCatTpdoMapping = 647,
    CanTpdoEvents = 645,
    Home = 657,
    PhaseDetect = 629,
    Jog = 667,
    MotionEngineSettings = 670,
    Indexing = 669,
    Sequencing = 142,
    Motor = 612,
    ManualComm = 679,
    ManualComm2 = 683,
    ManualCommAbs = 1059,
    AdvancedCommutation = 680,
    AutoComm2 = 4162,
    AutoComm = 337,
    MotorDiagnostics = 129,
    // A developer page: opened from the Commutation menu while the hidden features are on.
    CommutationCommanderTestPage = 4217,
};
// A developer's page with no row in the form table, opened by its command (cmd::CurrentLoopTest).
inline constexpr int kCurrentLoopTestPage = 4227;
}  // namespace form

}  // namespace jov::mfcext::mvc
