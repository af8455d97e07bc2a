#include "transfer/StorageRecordHost.h"

#include "config/units/UnitIds.h"
#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "storage/StorageCacheForms.h"
#include "transfer/UnitCodes.h"
#include "transfer/application/UserParametersTransfer.h"
#include "transfer/DriveTransferFactory.h"
#include "transfer/TransferSet.h"
#include "transfer/application/WorkingUnitsTransfer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace jov::motion::drive::transfer {
namespace {

namespace U = config::UnitIds;
namespace storage = host::FileTransfer;
using testing::CatalogueTransferHost;
using testing::StorageRecordHost;
using units::CatalogueUnit;

class ApplicationTransferTest : public ::testing::TestWithParam<int> {
protected:
    ~ApplicationTransferTest() override { model::ReleaseAllDriveModels(); }

    model::Application& Application(int copy) { return model::GetDriveModel(drive, copy)->GetApplication(); }
    // Reads what the drive holds into the cache, as an upload does.
    void Upload(ClassTransfer& transfer)
    {
        if (GetParam() < 15) {
            ASSERT_TRUE(transfer.TransferObject(29, kDirectionRead, true));
            ASSERT_TRUE(transfer.TransferObject(37, kDirectionRead, true));
        } else {
            ASSERT_TRUE(transfer.TransferParameter(147, 0, kDirectionRead, true));
        }
    }
    // Another value in the cache, so that a load shows what came back from the drive.
    void ScrambleCache()
    {
        if (GetParam() < 15) {
            host.editor.setValue<unsigned short>(29, 0, 0);
            host.editor.setValue<double>(29, 19, 9.0);
            host.editor.setValue<std::string>(29, 17, "");
            host.editor.setValue<std::string>(37, 0, "x");
        } else if (GetParam() < 26) {
            storage::SetUserStorage(host.editor, storage::QORDataStorage_User_DataStruct{});
        } else {
            storage::SetPrivateStorage(host.editor, storage::QORPrivateStorage_DataStruct{});
            storage::SetSharedStorage(host.editor, storage::QORSharedStorage_DataStruct{});
        }
    }

    StorageRecordHost host{GetParam()};
    DriveController* drive = reinterpret_cast<DriveController*>(0x5600);
};

using WorkingUnitsTransferTest = ApplicationTransferTest;

// Units, ratios, labels, scaling, load and temperature units are stored where the version keeps
// them, reach the drive and come back equal.
TEST_P(WorkingUnitsTransferTest, WorkingUnitsRoundTripThroughTheDrive)
{
    ASSERT_TRUE(host.opened);
    application::WorkingUnitsTransfer transfer{drive, &host};
    Upload(transfer);
    transfer.FromCache(0);
    transfer.Sync();

    model::WorkingUnitsSelection& selection = Application(1).workingUnits;
    model::WorkingUnits& units = selection.CreateWorkingUnits(1);
    units.RebuildUnits(0, 0, &CatalogueUnit(U::Centimetre));
    units.RebuildUnits(0, 1, &CatalogueUnit(U::MillimetresPerSecond));
    units.SetUnitRatio(0, 2.0, 3.0);
    units.SetUnitRatio(1, 5.0, 7.0);
    units.SetUserRatio(0, "  wheel turns", 4.0, 9.0);
    units.SetUserRatio(1, "a label of more than sixteen bytes", 6.0, 8.0);
    units.SetUserScalingOn(true);
    selection.SetTemperatureUnit(CatalogueUnit(U::DegreeFahrenheit));
    selection.SetTorqueUnit(&CatalogueUnit(U::PoundInch));
    ASSERT_TRUE(transfer.ToCache(false, true));
    EXPECT_EQ(*host.failures, 0);

    ScrambleCache();
    Upload(transfer);
    transfer.FromCache(0);
    const model::WorkingUnits* loaded = Application(0).workingUnits.GetWorkingUnits();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetLinear(), 1u);
    ASSERT_NE(loaded->GetUnit(0, 0), nullptr);
    EXPECT_TRUE(*loaded->GetUnit(0, 0) == CatalogueUnit(U::Centimetre));
    ASSERT_NE(loaded->GetUnit(0, 1), nullptr);
    EXPECT_TRUE(*loaded->GetUnit(0, 1) == CatalogueUnit(U::Millimetre).Divide(CatalogueUnit(U::Second)));
    double a = 0.0;
    double b = 0.0;
    loaded->GetUnitRatio(1, a, b);
    EXPECT_EQ(a, 5.0);
    EXPECT_EQ(b, 7.0);
    std::string label;
    loaded->GetUserRatio(0, label, a, b);
    EXPECT_EQ(label, "wheel turns");
    EXPECT_EQ(a, 4.0);
    EXPECT_EQ(b, 9.0);
    loaded->GetUserRatio(1, label, a, b);
    EXPECT_EQ(label, "a label of more");  // cut to 16 bytes, the trailing blank trimmed
    EXPECT_TRUE(loaded->GetUserScalingOn());
    EXPECT_TRUE(Application(0).workingUnits.GetTemperatureUnit() == CatalogueUnit(U::DegreeFahrenheit));
    ASSERT_NE(Application(0).workingUnits.GetTorqueUnit(), nullptr);
    EXPECT_TRUE(*Application(0).workingUnits.GetTorqueUnit() == CatalogueUnit(U::PoundInch));
}

// A position unit ratio that is not a number is refused with the specified exception; the velocity
// ratio is passed on to the model, which keeps its own.
TEST_P(WorkingUnitsTransferTest, PositionRatioThatIsNotANumberThrows)
{
    application::WorkingUnitsTransfer transfer{drive, &host};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (GetParam() < 15) {
        host.editor.setValue<double>(29, 24, nan);
    } else if (GetParam() < 26) {
        storage::ModifyUserStorage(host.editor, [&](auto& record) { return (record.PosScaling = nan, true); });
    } else {
        storage::ModifyPrivateStorage(host.editor, [&](auto& record) { return (record.PosScaling = nan, true); });
    }
    EXPECT_THROW(transfer.FromCache(0), std::invalid_argument);
}

INSTANTIATE_TEST_SUITE_P(ProtocolVersions, WorkingUnitsTransferTest, ::testing::Values(13, 20, 26));

// The defaults of a drive that keeps no working units.
TEST(WorkingUnitsDefaults, CountsRpmCelsiusNewtonMetre)
{
    CatalogueTransferHost host{26};
    DriveController* drive = reinterpret_cast<DriveController*>(0x5700);
    application::WorkingUnitsTransfer transfer{drive, &host};
    transfer.SelectModel(0);
    transfer.SetDefaultWorkingUnits();
    const model::WorkingUnitsSelection& selection = model::GetDriveModel(drive, 0)->GetApplication().workingUnits;
    ASSERT_NE(selection.GetWorkingUnits(), nullptr);
    EXPECT_TRUE(*selection.GetWorkingUnits()->GetUnit(0, 0) == CatalogueUnit(U::Count));
    EXPECT_TRUE(*selection.GetWorkingUnits()->GetUnit(0, 1) == CatalogueUnit(U::RevolutionsPerMinute));
    EXPECT_TRUE(selection.GetTemperatureUnit() == CatalogueUnit(U::DegreeCelsius));
    EXPECT_TRUE(*selection.GetTorqueUnit() == CatalogueUnit(U::NewtonMetre));
    EXPECT_FALSE(selection.GetWorkingUnits()->GetUserScalingOn());
    model::ReleaseAllDriveModels();
}

// A drive whose storage area keeps no record 1069 gets the default units in copy 0 on a refresh;
// the user parameters of a drive without record 1075 are named "Drive Name".
TEST(StoredRecordAbsence, RefreshGivesTheDefaults)
{
    CatalogueTransferHost host{26};
    DriveController* drive = reinterpret_cast<DriveController*>(0x5701);
    application::WorkingUnitsTransfer units{drive, &host};
    model::GetDriveModel(drive, 0)->GetApplication().workingUnits = model::WorkingUnitsSelection{};
    EXPECT_TRUE(units.Exchange(true));
    const model::WorkingUnitsSelection& selection = model::GetDriveModel(drive, 0)->GetApplication().workingUnits;
    ASSERT_NE(selection.GetWorkingUnits(), nullptr);
    EXPECT_TRUE(*selection.GetWorkingUnits()->GetUnit(0, 1) == CatalogueUnit(U::RevolutionsPerMinute));

    application::UserParametersTransfer names{drive, &host};
    names.SelectModel(1);
    names.LoadStoredData(application::UserParametersTransfer::kStoredNameKey, 0);
    EXPECT_EQ(model::GetDriveModel(drive, 1)->GetApplication().userParameters.driveName, "Drive Name");
    model::ReleaseAllDriveModels();
}

// Codes outside the tables give the defaults; units save to the codes the drive knows.
TEST(UnitCodes, TablesAndReverseLookups)
{
    model::GetDriveModel(reinterpret_cast<DriveController*>(0x5800), 0);  // registers the catalogue
    EXPECT_TRUE(units::DistanceUnitOf(true, 2) == CatalogueUnit(U::Centimetre));
    EXPECT_TRUE(units::DistanceUnitOf(true, 4) == CatalogueUnit(U::Metre));
    EXPECT_TRUE(units::DistanceUnitOf(false, 8) == CatalogueUnit(U::Revolution));
    EXPECT_TRUE(units::DistanceUnitOf(false, 5) == CatalogueUnit(U::Revolution));
    EXPECT_TRUE(units::TimeUnitOf(3) == CatalogueUnit(U::Second));
    EXPECT_TRUE(units::TemperatureUnitOf(4) == CatalogueUnit(U::DegreeCelsius));
    EXPECT_EQ(units::TemperatureCodeOf(CatalogueUnit(U::Kelvin)), 3);
    EXPECT_TRUE(units::LoadUnitOf(false, 2, 5) == CatalogueUnit(U::PoundFoot));
    EXPECT_TRUE(units::LoadUnitOf(false, 2, 7) == CatalogueUnit(U::NewtonMetre));
    EXPECT_TRUE(units::LoadUnitOf(true, 3, 0) == CatalogueUnit(U::Ounce));
    EXPECT_EQ(units::LoadCodesOf(CatalogueUnit(U::Ounce)), (std::pair<std::uint16_t, std::uint16_t>{3, 6}));
    EXPECT_EQ(units::FindVelocityCodes(false, CatalogueUnit(U::RevolutionsPerMinute)),
              (std::pair<std::uint16_t, std::uint16_t>{2, 1}));
    EXPECT_EQ(units::FindVelocityCodes(true, CatalogueUnit(U::MillimetresPerSecond)),
              (std::pair<std::uint16_t, std::uint16_t>{3, 2}));
    EXPECT_EQ(units::FindPositionCode(false, CatalogueUnit(U::Radian)), 3);
    model::ReleaseAllDriveModels();
}

using UserParametersTransferTest = ApplicationTransferTest;

// The names reach the drive and come back; the user record keeps ASCII only.
TEST_P(UserParametersTransferTest, NamesRoundTripThroughTheDrive)
{
    application::UserParametersTransfer transfer{drive, &host};
    Upload(transfer);
    transfer.FromCache(0);
    transfer.Sync();
    Application(1).userParameters.driveName = "Axis \xC3\xA9 1";  // "Axis é 1"
    Application(1).userParameters.firmwareName = "fw";
    ASSERT_TRUE(transfer.ToCache(true, true));
    EXPECT_EQ(*host.failures, 0);
    const std::string expected = GetParam() >= 26 ? "Axis \xC3\xA9 1" : "Axis  1";
    if (GetParam() < 26) {
        EXPECT_EQ(Application(0).userParameters.driveName, expected);
    }
    ScrambleCache();
    if (GetParam() >= 26) {
        ASSERT_TRUE(transfer.TransferParameter(147, 2, kDirectionRead, true));
    } else {
        Upload(transfer);
    }
    transfer.FromCache(0);
    EXPECT_EQ(Application(0).userParameters.driveName, expected);
    EXPECT_EQ(Application(0).userParameters.firmwareName, "fw");
}

// A name too long for the record is refused; nothing reaches cache, drive or copy 0.
class UserParametersRecordTest : public ApplicationTransferTest {};

TEST_P(UserParametersRecordTest, NameTooLongIsRefused)
{
    application::UserParametersTransfer transfer{drive, &host};
    Application(1).userParameters.driveName = "fits";
    Application(1).userParameters.firmwareName = std::string(70, 'f');
    EXPECT_FALSE(transfer.ToCache(false, true));
    EXPECT_EQ(host.recordWrites, 0);
    EXPECT_EQ(Application(0).userParameters.driveName, "");
}

INSTANTIATE_TEST_SUITE_P(ProtocolVersions, UserParametersTransferTest, ::testing::Values(13, 20, 26));
// Object 37 cuts a long text to its length; the records refuse it.
INSTANTIATE_TEST_SUITE_P(ProtocolVersions, UserParametersRecordTest, ::testing::Values(20, 26));

// The program's factory makes these groups; the set creates them with their dependencies and
// loads them from a fresh cache without a failure.
TEST(DriveTransferFactoryTest, MakesTheSettingsAndMotorGroups)
{
    for (int version : {13, 20, 26}) {
        StorageRecordHost host{version};
        const DriveTransferFactory factory;
        TransferSet::SetEnvironment(&host, &factory);
        auto* drive = reinterpret_cast<DriveController*>(0x5B00);
        TransferSet* set = TransferSet::Get(drive);
        for (int group : {4, 5, 9, 13, 30, 46, 51, 57, 61})
            EXPECT_NE(set->GetTransfer(group), nullptr) << group << " at " << version;
        EXPECT_NE(dynamic_cast<application::WorkingUnitsTransfer*>(set->GetTransfer(57)), nullptr);
        TransferSet::Remove(nullptr);
        TransferSet::SetEnvironment(nullptr, nullptr);
        model::ReleaseAllDriveModels();
    }
}

}  // namespace
}  // namespace jov::motion::drive::transfer
