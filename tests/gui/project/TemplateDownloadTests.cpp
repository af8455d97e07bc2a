// Every template File > New Project offers, downloaded into the simulated drive as it leaves the
// factory (the family's network, the model's protocol version, its motor with the incremental
// encoder the templates keep as the loops' feedback): the drive takes each whole configuration and
// runs no parameter fault, neither at once nor after it stored one and restarted.

#include "app/controls/CTreeCtrlCheckBoxEx.h"
#include "channel/EthernetChannel.h"
#include "comm/IDriveConnector.h"
#include "config/cache/ConfigVersion.h"
#include "control/ControlTestSupport.h"
#include "control/controller/DriveController.h"
#include "drivesim/RestartingDrive.h"
#include "drivesim/RunningDrive.h"
#include "drivesim/motion/MotionSimulation.h"
#include "drivesim/motion/MovingDrive.h"
#include "drivesim/motion/SimulationClock.h"
#include "framework/FormTestSupport.h"
#include "gui/project/COpenTemplateDlg.h"

#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace jov::setup::qor {
namespace {

namespace drivesim = motion::drivesim;

// The network each family of the shipped list was made for, by the interface id its drive reports.
const std::map<std::string, std::uint16_t> kFamilyInterfaces{
    {"USB", 0}, {"Serial", 1}, {"CANopen", 2}, {"EtherCAT", 3}};

// The fault the drive runs: its error code, 0 when none.
std::uint16_t DriveFault(drivesim::RestartingDrive& drive)
{
    return drive.With([](drivesim::CatalogueDrive&, drivesim::MovingDrive* moving) {
        if (moving == nullptr)
            return std::uint16_t{0xFFFF};
        return moving->Motion().With(
            [](drivesim::MotionSimulation& simulation) { return simulation.PowerState().ErrorCode(); });
    });
}

class TemplateDownload : public ::testing::Test {
protected:
    QApplication& qtApp = qortest::EnsureApplication();
    qortest::RecordingApp app;
};

TEST_F(TemplateDownload, EveryShippedTemplateRunsOnTheDriveItWasMadeFor)
{
    COpenTemplateDlg listed;
    ASSERT_TRUE(listed.LoadError().isEmpty()) << listed.LoadError().toStdString();
    const std::string list = listed.TemplateListPath().toStdString();
    const QTreeWidget* tree = listed.Tree();
    ASSERT_GT(tree->topLevelItemCount(), 0);
    for (int family = 0; family < tree->topLevelItemCount(); ++family) {
        const std::string familyText = tree->topLevelItem(family)->text(0).toStdString();
        ASSERT_TRUE(kFamilyInterfaces.contains(familyText)) << familyText;
        for (int model = 0; model < tree->topLevelItem(family)->childCount(); ++model) {
            const QTreeWidgetItem* modelItem = tree->topLevelItem(family)->child(model);
            const std::string modelText = modelItem->text(0).toStdString();
            SCOPED_TRACE(familyText + " / " + modelText);
            std::vector<motion::persist::TemplateSelection> selections;
            for (int kind = 0; kind < modelItem->childCount(); ++kind)
                selections.push_back({{"", familyText},
                                      {familyText, modelText},
                                      {modelText, modelItem->child(kind)->text(0).toStdString()}});
            if (selections.empty())
                selections.push_back({{"", familyText}, {familyText, modelText}});

            // The drive of the family's network and the model's protocol version.
            motion::host::testing::RecordingReporter reporter;
            motion::host::DriveController first;
            first.SetReporter(&reporter);
            ASSERT_TRUE(first.LoadProjectTemplate(list, selections[0])) << ::testing::PrintToString(reporter.Reports());
            const auto* version = first.GetHostResources().GetConfigVersion();
            ASSERT_NE(version, nullptr);
            motion::host::testing::TemporaryFile memory("qor-template-download");
            drivesim::CatalogueDriveSettings settings;
            settings.protocolIndex = version->GetProtocolIndex();
            settings.identity.interfaceId = kFamilyInterfaces.at(familyText);
            settings.memory.file = memory.Path();
            settings.memory.storeTime = std::chrono::milliseconds(20);
            drivesim::WallClock clock;
            drivesim::SimulatorLog log;
            drivesim::RestartingDrive drive(settings, drivesim::ShippedMotor(), clock, log);
            drivesim::RunningUdpDrive served(drive, "127.0.0.1", 0);
            motion::fieldbus::EthernetChannel channel;
            channel.SetAddress(0x7F000001);
            channel.SetPort(served.server.Port());
            ASSERT_EQ(DriveFault(drive), 0);

            for (const motion::persist::TemplateSelection& selection : selections) {
                SCOPED_TRACE(selection.back().second);
                // New Project, then a connect with the new project open, and its download.
                motion::host::DriveController controller;
                controller.SetReporter(&reporter);
                ASSERT_TRUE(controller.LoadProjectTemplate(list, selection));
                motion::drive::IDriveConnector& connector = *controller.GetConnector(0);
                connector.SetChannel(&channel);
                connector.SetNodeAddress(1);
                ASSERT_TRUE(connector.PrepareLink({}));
                ASSERT_TRUE(connector.Connect());
                ASSERT_EQ(controller.Restore(false), 1) << ::testing::PrintToString(reporter.Reports());
                EXPECT_EQ(DriveFault(drive), 0) << "downloaded";
                if (&selection == &selections.back()) {
                    ASSERT_TRUE(controller.StoreConfiguration());
                }
                connector.Disconnect();
            }
            drive.PowerCycle();
            ASSERT_TRUE(QTest::qWaitFor([&] { return drive.Answering(); }, 20000));
            EXPECT_EQ(DriveFault(drive), 0) << "restarted from what it stored";
        }
    }
}

}  // namespace
}  // namespace jov::setup::qor
