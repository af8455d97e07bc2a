#include "app/frame/HelpTopics.h"

namespace jov::setup::qor {

namespace {

struct TopicRow {
    int level;
    const char* text;
    int key;
    const char* page;
};

// Row 71's text is formed from the program's name.
constexpr int kProgramHelpRow = 71;
constexpr int kPdoRow = 108;

constexpr TopicRow kRows[] = {
    {0, "Help", 0, ""},
    {1, "Getting Started", 0, ""},
    {2, "Connecting to a Drive", 691, "afxc97se.htm"},
    {2, "Steps Before Operating the Drive", 737, "Steps.htm"},
    {3, "Drive Paramter Configuration", 738, "Drive_Parameter_Configuration.htm"},
    {4, "User Units", 723, "UserUnits.htm"},
    {4, "Motor Data/Feedback", 720, "afxc2ilh.htm"},
    {4, "Drive Configuration", 728, "afxc9yk4.htm"},
    {3, "Tuning and Commutation", 739, "afxc1w11.htm"},
    {4, "Current Loop Tuning", 740, "CL_Tuning.htm"},
    {4, "Commutation", 741, "Commutation.htm"},
    {5, "Autocommutation", 742, "afxc6qlq.htm"},
    {5, "Manual Commutation", 743, "Manual_Commutation.htm"},
    {4, "Velocity Loop Tuning", 744, "VL_Tuning.htm"},
    {4, "Position Loop Tuning", 745, "PL_Tuning.htm"},
    {3, "Command Input and Scaling", 746, "Command_Input_and_Scaling.htm"},
    {4, "Command Limiter", 747, "afxc8jhq.htm"},
    {4, "Command Source", 748, "afxc0ijo.htm"},
    {4, "I/O Configuration", 724, "afxc3dta.htm"},
    {2, "Using the Oscilloscope", 700, "afxc8ulh.htm"},
    {3, "Signal Definitions", 749, "Signal_Definitions.htm"},
    {3, "Using the Waveform Generator", 703, "afxc4yng.htm"},
    {1, "Event Trouble Shooting", 687, "Event_Troubleshooting.htm"},
    {1, "Menu Bar", 0, ""},
    {2, "File", 0, ""},
    {3, "Open Project", 696, "File_Open.htm"},
    {3, "Save Project", 697, "File_Save.htm"},
    {3, "Save Project As", 698, "afxc30hf.htm"},
    {3, "Apply Changes", 804, "File_apply.htm"},
    {3, "Auto Apply", 806, "File_autosave.htm"},
    {3, "Exit", 699, "afxc7d4k.htm"},
    {2, "Drive", 0, ""},
    {3, "Enable Drive", 688, "Command_Toolbar.htm"},
    {3, "Disable Drive", 688, "Command_Toolbar.htm"},
    {3, "Motion Ready", 688, "Command_Toolbar.htm"},
    {3, "Stop Motion", 688, "Command_Toolbar.htm"},
    {3, "Switch Configurations", 688, "Command_Toolbar.htm"},
    {3, "Switch Gains", 688, "Command_Toolbar.htm"},
    {3, "Connect", 691, "afxc97se.htm"},
    {3, "Disconnect", 692, "afxc5xda.htm"},
    {3, "Store to Drive", 693, "afxc8ehx.htm"},
    {3, "Restore from Drive", 694, "afxc12w5.htm"},
    {3, "Firmware Download", 695, "afxc6pyd.htm"},
    {3, "About Drive", 796, "afxc0001.htm"},
    {2, "Motion Engine", 0, ""},
    {3, "Motion Engine Run", 816, "motion_engine_run.htm"},
    {2, "Tools", 0, ""},
    {3, "Scope / Tuning", 700, "afxc8ulh.htm"},
    {3, "Multimeter", 771, "MultiMeter.htm"},
    {3, "Motion Panel", 799, "motionpanel.htm"},
    {3, "Motor", 0, ""},
    {4, "Diagnostics", 7, "motor_diagnostics.htm"},
    {4, "Manage database", 6, "manage_motor_database.htm"},
    {3, "Commutation", 0, ""},
    {4, "ManualComm", 814, "man_commutation.htm"},
    {4, "Advanced Settings", 812, "adv_commutation.htm"},
    {2, "Settings", 0, ""},
    {3, "Hot Key Settings", 704, "afxc7pyr.htm"},
    {3, "User Units", 723, "UserUnits.htm"},
    {2, "View", 0, ""},
    {3, "System Browser", 719, "systemsetup.htm"},
    {3, "Status Panel", 707, "afxc2elo.htm"},
    {3, "Caption Bar", 709, "Caption_Bar.htm"},
    {3, "Toolbars", 689, "Toolbar.htm"},
    {3, "Theme", 803, "View_themes.htm"},
    {2, "Window", 0, ""},
    {3, "New Horizontal Tab Group", 710, "window_tabs.htm"},
    {3, "New Vertical Tab Group", 710, "window_tabs.htm"},
    {3, "Close All Windows", 713, "window_close_all.htm"},
    {3, "Reset Window Loayout", 714, "window_resetlayout.htm"},
    {2, "Help", 0, ""},
    {3, "", 715, "afxc181c.htm"},
    {3, "About QOR", 718, "afxc9vp0.htm"},
    {1, "Toolbar", 0, ""},
    {2, "Toolbar Items", 689, "Toolbar.htm"},
    {2, "Command Toolbar", 688, "Command_Toolbar.htm"},
    {1, "Configuration Information", 0, ""},
    {2, "Status Bar", 690, "Status_Bar.htm"},
    {1, "System Browser", 719, "systemsetup.htm"},
    {2, "Drive", 712, "drive.htm"},
    {3, "Settings", 705, "afxc2hwn.htm"},
    {3, "Configuration", 733, "controlconfig.htm"},
    {3, "Loop Feedback", 752, "feedbackdata.htm"},
    {4, "Aux Feedback", 722, "auxfeedback.htm"},
    {3, "Encoder Output", 779, "encoder_out.htm"},
    {3, "Power-Up", 768, "powerup.htm"},
    {2, "Motor", 720, "afxc2ilh.htm"},
    {3, "Parameters", 751, "motordata.htm"},
    {3, "Phase Detect", 753, "Phase_Detect.htm"},
    {2, "Input/Outputs", 724, "afxc3dta.htm"},
    {3, "Analog Inputs", 764, "IO_analogin.htm"},
    {3, "Analog Outputs", 765, "IO_analogout.htm"},
    {3, "Digital Inputs", 766, "IO_digitalin.htm"},
    {3, "Digital Outputs", 767, "IO_digitalout.htm"},
    {3, "Programmable Limit Switch", 808, "prog_lim_switch.htm"},
    {3, "Extended I/O", 810, "dxio.htm"},
    {2, "Limits", 728, "afxc9yk4.htm"},
    {3, "Current", 773, "lim_cur.htm"},
    {3, "Velocity", 774, "lim_vel.htm"},
    {3, "Position", 775, "lim_pos.htm"},
    {3, "Voltage", 776, "lim_vol.htm"},
    {3, "Stop", 777, "lim_stop.htm"},
    {3, "Temperature", 778, "lim_temp.htm"},
    {2, "Events", 730, "afxc27ub.htm"},
    {3, "Basic", 759, "ev_basic.htm"},
    {3, "Advanced", 760, "ev_advanced.htm"},
    {2, "Network", 726, "hostsettings.htm"},
    {3, "Settings", 781, "Network_Settings.htm"},
    {3, "PDOs", 789, "pdo_PDOEC.htm"},
    {3, "RPDO", 786, "pdo_RPDOCAN.htm"},
    {3, "TPDO", 787, "pdo_TPDOCAN.htm"},
    {3, "Events", 788, "pdo_TPDOEvents.htm"},
    {2, "Tuning", 780, "motiontuning.htm"},
    {3, "Auto-Tuning", 892, "afxc3hf2.htm"},
    {4, "Limits and Setup", 891, "Auto_Tuning.htm"},
    {4, "Current Loop", 894, "Current_Loop_Auto_Tuning.htm"},
    {4, "AutoComm", 742, "afxc6qlq.htm"},
    {4, "Velocity Loop", 895, "Velocity_Loop_Auto-Tuning.htm"},
    {3, "Current", 770, "afxc3hf1.htm"},
    {3, "Gain Set", 840, "gainset.htm"},
    {3, "Filters", 701, "filters.htm"},
    {3, "Advanced Settings", 794, "adsettings.htm"},
    {2, "Base Motion", 783, "motionbase.htm"},
    {3, "Home", 735, "homing.htm"},
    {3, "Jogs", 872, "jogs.htm"},
    {2, "Motion Engine", 784, "motionengine.htm"},
    {3, "Settings", 793, "motionsettings.htm"},
    {3, "Indexes", 873, "indexing.htm"},
    {3, "Sequences", 736, "sequences.htm"},
};

}  // namespace

std::vector<HelpTopic> BuildHelpTopics(const QString& product)
{
    std::vector<HelpTopic> topics;
    topics.reserve(std::size(kRows));
    for (const TopicRow& row : kRows) {
        topics.push_back({row.level, QString::fromLatin1(row.text), row.key, QString::fromLatin1(row.page)});
    }
    topics[kProgramHelpRow].text = product + QStringLiteral(" Help");
    topics[kPdoRow].enabled = false;
    return topics;
}

QString HelpPageOf(const std::vector<HelpTopic>& topics, int key)
{
    for (const HelpTopic& topic : topics) {
        if (topic.key == key && key != 0) {
            return topic.page;
        }
    }
    return {};
}

QString PageNameOf(const QString& address)
{
    QString rest = address;
    if (const qsizetype hash = rest.lastIndexOf(QLatin1Char('#')); hash >= 0) {
        rest.truncate(hash);
    }
    const qsizetype slash = std::max(rest.lastIndexOf(QLatin1Char('/')), rest.lastIndexOf(QLatin1Char('\\')));
    return slash >= 0 ? rest.mid(slash + 1) : rest;
}

}  // namespace jov::setup::qor
