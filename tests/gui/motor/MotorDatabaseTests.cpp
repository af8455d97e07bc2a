// The motor database dialogs and records on a simulated drive: saving the drive's motor into the
// user database, finding and taking a motor over, deleting, importing and exporting, with a
// fixture database and the real widgets; the shipped default database on the drives of its motors.

#include "app/controls/CComboCompletion.h"
#include "config/cache/ConfigVersion.h"
#include "control/resources/HostResources.h"
#include "gui/motor/MotorDbDialogs.h"
#include "gui/motor/MotorDbRecords.h"
#include "gui/motor/MotorEditor.h"
#include "gui/motor/MotorFields.h"
#include "model/devices/FeedbackDevices.h"
#include "model/digital/ControlSignal.h"
#include "model/digital/SignalSet.h"
#include "persist/motordb/MotorDatabase.h"
#include "persist/motordb/xml/MotorDBXMLWrapper.h"
#include "persist/motordb/MotorDbPaths.h"
#include "motordbgen/SimulatedMotors.h"

#include "gui/FormDriveFixture.h"
#include "gui/tuning/TunedDriveFixture.h"

#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <unistd.h>

namespace jov::setup::qor {
namespace {

namespace db = persist::motordb::motordbio;
namespace model = motion::drive::model;
namespace electrical = motion::drive::model::electrical;
using mfcext::mvc::FindControl;
using persist::motordb::MotorDatabase;

// The tests rely on what this file holds: two manufacturers, the first with two motors. Changing
// it breaks the counts below. Tests that write do so to copies in their own folder; it is read
// directly only as an import source and for comparison.
const std::filesystem::path kFixture = std::filesystem::path(QOR_MOTOR_FIXTURES) / "motors.xml";

// Every stored field of a motor as "record.field=value" lines, reals at full precision: two
// motors are the same when these are.
class FieldLines : public db::FieldVisitor {
public:
    // A record the motor lacks adds no lines, so a motor with halls and one without give lists of
    // different length and compare unequal. The order is fixed as name, motor, feedback, halls,
    // which lets two lists be compared with a plain equality.
    static std::vector<std::string> Of(const db::MotorEntry& motor)
    {
        FieldLines lines;
        lines.Add("name", motor.name);
        // The class line tells apart two records of different classes whose fields happen to
        // match. The halls record is passed an empty class name.
        const auto visit = [&](const char* record, auto& fields, const char* className) {
            // Set before anything is added, since Add puts the current record name in front of
            // each line.
            lines.record_ = record;
            lines.Add("class", className);
            fields.VisitFields(lines);
        };
        if (motor.motorType)
            visit("motor", *motor.motorType, motor.motorType->ClassName());
        if (motor.feedbackType)
            visit("feedback", *motor.feedbackType, motor.feedbackType->ClassName());
        if (motor.halls)
            visit("halls", *motor.halls, "");
        return lines.lines_;
    }
    void Field(const char* name, std::int32_t& value) override { Add(name, value); }
    // A std::uint8_t is a character type to a stream: without the cast a value of 1 would be
    // written as an unprintable character instead of the digit.
    void Field(const char* name, std::uint8_t& value) override { Add(name, int(value)); }
    void Field(const char* name, double& value) override { Add(name, value); }
    void Field(const char* name, std::string& value) override { Add(name, value); }

private:
    template <class T>
    void Add(const char* name, const T& value)
    {
        std::ostringstream line;
        // 17 significant digits tell any two different doubles apart. At the stream's default of
        // 6, 1.3 and 1.3000001 would give the same line and a lost digit would pass unnoticed.
        line.precision(17);
        line << record_ << '.' << name << '=' << value;
        lines_.push_back(line.str());
    }

    // Holds until the first record is visited, so the motor's name comes out as "entry.name=M1".
    std::string record_ = "entry";
    std::vector<std::string> lines_;
};

// Gives each test a connected simulated drive and its own copy of the fixture as the user
// database. MotorDatabase is one instance shared by the whole process, so it is released before
// and after a test; otherwise lists loaded by one test would be seen by the next. In the drive
// models, copy 0 is the reference of what the drive holds and copy 1 the working copy the dialogs
// change.
class MotorDatabaseDialogs : public guitest::DriveFixture {
protected:
    void SetUp() override
    {
        MotorDatabase::ReleaseInstance();
        Connect();
        userPath = folder.Path() / "user.xml";
        std::filesystem::copy_file(kFixture, userPath);
        // Only the user database is named here; the tests that need the default one set
        // files.defaults themselves.
        files.user = QString::fromStdString(userPath.string());
    }
    void TearDown() override
    {
        MotorDatabase::ReleaseInstance();
        DriveFixture::TearDown();
    }
    // The drive's motor feedback: an incremental encoder on the primary port (both copies).
    void UseIncrementalEncoder()
    {
        MotorEditor editor(*formSession);
        ASSERT_TRUE(editor.initialize());
        // The type is switched to 2 and back to 0 through the editor, and the resulting
        // configuration and feedback device are then taken from the working copy below.
        ASSERT_TRUE(editor.setEnumParam(MotorEditor::kMotorType, 2));
        ASSERT_TRUE(editor.setEnumParam(MotorEditor::kMotorType, 0));
        // The reference copy gets the same configuration and device as the working copy, so that
        // the drive appears to have had this encoder from the start.
        Model(0).GetControl().driveConfiguration = Model(1).GetControl().driveConfiguration;
        // A clone, not the same object: each copy owns its encoder, so a motor taken into the
        // working copy can change its resolution while the reference keeps the old one.
        Model(0).GetElectrical().GetDeviceSet().AddDevice(
            Model(1).GetDevice(6, model::DriveModel::kDriveLevel)->Clone(), model::DriveModel::kDriveLevel);
    }
    void UseBissEncoder()
    {
        // The motor form's groups are loaded first: they bring the drive's signals.
        MotorEditor editor(*formSession);
        ASSERT_TRUE(editor.initialize());
        auto* resources = motion::host::HostResources::Find(formSession->GetDriveController());
        // Both copies get a device of their own, built in turn, so that reference and working copy
        // agree on the feedback without sharing an object.
        for (int copy : {0, 1}) {
            auto device = std::make_unique<model::Device_Feedback_DigitalAbsoluteEncoder_Biss>(
                resources->GetConfigVersion()->GetProtocol());
            // The signal is looked up in the same copy the device will belong to; it must be set
            // before the device is moved away below.
            device->SetPrimarySignal(
                Model(copy).GetDigital().GetSignalSet().FindSharedSignal(model::digital::SignalKind::EncoderInput, 0));
            // The configuration has to name the encoder as source 6 as well as the device set
            // holding it; the selection test on the EnDat drive checks the two together.
            Model(copy).GetControl().driveConfiguration.SetControlSource(6, model::control::ControlSource(4, 0));
            Model(copy).GetElectrical().GetDeviceSet().AddDevice(std::move(device), model::DriveModel::kDriveLevel);
        }
    }
    // Parses the file on its own, past the MotorDatabase instance, so a check on the result shows
    // what was written to disk and not what is merely held in memory.
    std::vector<db::MotorManufacturer> ReadFile(const std::filesystem::path& path)
    {
        return persist::motordb::motordbxmlwrapper::MotorDBXMLWrapper::Instance()->DeserializeXML(path.string());
    }

    std::filesystem::path userPath;
    MotorDbFiles files;
};

TEST_F(MotorDatabaseDialogs, SavingTheSameMotorTwiceUpdatesOneEntry)
{
    UseIncrementalEncoder();
    files.Load();
    // Changed in memory only, to a spelling that differs from the drive's "Acme" in case. Finding
    // "ACME" in the file afterwards shows that the save matched the names without regard to case
    // and kept the list's spelling.
    MotorDatabase::Instance().GetUserList()[0].name = "ACME";
    auto& motor = Motor();
    motor.SetMotorType(electrical::MotorType::Brushless);
    motor.commutated = 1;
    motor.linear = 0;
    // The names match the existing entry "M1" except for case, so the save must update that entry
    // rather than add a third motor.
    motor.manufacturer = "Acme";
    motor.model = "m1";
    motor.poles = 4.0;
    CurrentMotorExporter exporter(*formSession);
    ASSERT_TRUE(exporter.SaveCurrentMotor(userPath.string()));
    // A value changed between the two saves shows that the second one overwrites the entry: 7.0
    // has to be in the file while the motor count stays at two.
    motor.peakCurrent = 7.0;
    ASSERT_TRUE(exporter.SaveCurrentMotor(userPath.string()));

    const auto saved = ReadFile(userPath);
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].name, "ACME");
    ASSERT_EQ(saved[0].motors.size(), 2u);
    EXPECT_EQ(saved[0].motors[0].name, "M1") << "the entry keeps its name as written";
    const auto* record = dynamic_cast<const db::PermanentMagnetBrushless*>(saved[0].motors[0].motorType.get());
    ASSERT_NE(record, nullptr);
    // The model counts pole pairs and the record counts poles, so 4.0 in the model is stored as 8.
    EXPECT_EQ(record->poles, 8);
    EXPECT_DOUBLE_EQ(record->peakCurrent, 7.0);
}

TEST_F(MotorDatabaseDialogs, RecordsTakeTheModelsPolesAndEncoderBits)
{
    UseBissEncoder();
    auto* biss = dynamic_cast<model::Device_Feedback_DigitalAbsoluteEncoder*>(
        Model(1).GetDevice(6, model::DriveModel::kDriveLevel));
    ASSERT_NE(biss, nullptr);
    biss->SetMultiTurnDataWidth(12);
    biss->SetMultiTurnResolution(12);
    biss->SetSingleTurnResolution(17);
    auto& motor = Motor();
    motor.SetMotorType(electrical::MotorType::Stepper);
    motor.commutated = 1;
    motor.linear = 0;
    // 50 pole pairs, the usual count of a 1.8 degree stepper, which the record must hold as 100
    // poles.
    motor.poles = 50.0;
    CurrentMotorExporter exporter(*formSession);
    db::MotorEntry entry = exporter.BuildRecord();
    const auto* stepper = dynamic_cast<const db::Stepper*>(entry.motorType.get());
    ASSERT_NE(stepper, nullptr);
    EXPECT_EQ(stepper->poles, 100);
    const auto* feedback = dynamic_cast<const db::BiSS_C*>(entry.feedbackType.get());
    ASSERT_NE(feedback, nullptr);
    EXPECT_EQ(feedback->turns, 4096) << "12 multi-turn bits count 2^12 turns";
    // The total is the sum of both parts: 17 single-turn bits and 12 multi-turn bits make 29.
    EXPECT_EQ(feedback->totalBits, 29);
    EXPECT_EQ(entry.halls, nullptr);

    motor.SetMotorType(electrical::MotorType::ACInduction);
    motor.poles = 2.0;
    // The type has to be set first, because the dynamics object follows it: a cast to a reference
    // throws std::bad_cast when the object is of another class.
    auto& induction = dynamic_cast<electrical::MotorInductionDynamics&>(motor.GetDynamics());
    motorfields::RatedElectricalSpeed(induction) = 3000.0;
    motorfields::Efficiency(induction) = 0.9;
    // The entry that held the stepper is filled again and must come out with an induction record.
    // The pointers taken from it above may no longer be valid after this and are not used again.
    exporter.FillRecord(entry);
    const auto* ac = dynamic_cast<const db::ACInduction*>(entry.motorType.get());
    ASSERT_NE(ac, nullptr);
    // The model holds the electrical speed and the record the shaft speed: 3000 divided by 2 pole
    // pairs is 1500.
    EXPECT_DOUBLE_EQ(ac->ratedSpeed, 1500.0);
    // The model keeps efficiency as a fraction and the record as a percentage, so 0.9 becomes 90.
    EXPECT_DOUBLE_EQ(ac->efficiency, 90.0);
}

TEST_F(MotorDatabaseDialogs, SelectionCompletesFindsAndTakesAMotorIntoTheWorkingCopy)
{
    UseIncrementalEncoder();
    QWidget parent;
    CSearchSelectDBData dialog(*formSession, files, &parent);
    // Key clicks and focus need a shown, active window.
    qortest::ShowActive(dialog);
    bool selected = false;
    QObject::connect(&dialog, &CSearchSelectDBData::motorSelected, [&] { selected = true; });

    QLineEdit* text = dialog.SearchBox()->lineEdit();
    text->setFocus();
    // Sent as single key presses because completion reacts to typing. The typed letters stay in
    // lower case and only the rest is filled in from the entry, which gives "abC-100".
    QTest::keyClicks(text, QStringLiteral("ab"));
    EXPECT_EQ(text->text(), QStringLiteral("abC-100"));

    // A manufacturer leaves no motor to take over.
    text->setText(QStringLiteral("acme"));
    dialog.OnFindNext();
    // The search did find something, as the tree's current item shows, but that item is a
    // manufacturer, so there is no current motor.
    EXPECT_EQ(dialog.CurrentMotor(), nullptr);
    ASSERT_NE(dialog.Tree()->currentItem(), nullptr);
    EXPECT_EQ(dialog.Tree()->currentItem()->text(0), QStringLiteral("Acme"));

    // An incremental-encoder motor on a drive with one.
    text->setText(QStringLiteral("m1"));
    dialog.OnFindNext();
    ASSERT_NE(dialog.CurrentMotor(), nullptr);
    // Comes to 1 only if the reference copy has a feedback device that can be cloned, and to 0
    // otherwise. The resolution read next needs that device.
    const int before = Model(0).GetDevice(6, model::DriveModel::kDriveLevel) != nullptr
                           ? static_cast<int>(Model(0).GetDevice(6, model::DriveModel::kDriveLevel)->Clone() != nullptr)
                           : 0;
    EXPECT_EQ(before, 1);
    // Read before the selection, to be compared with the same copy afterwards.
    const double referenceResolution =
        dynamic_cast<model::Device_Feedback*>(Model(0).GetDevice(6, model::DriveModel::kDriveLevel))->GetResolution();
    // Clicking the button, rather than calling OnSelect, also tests that the button is connected.
    // The slot runs within the click, so the results can be checked at once.
    FindControl<QPushButton>(&dialog, CSearchSelectDBData::IdSelect)->click();
    EXPECT_TRUE(selected);
    EXPECT_EQ(Motor().manufacturer, "Acme");
    EXPECT_EQ(Motor().model, "M1");
    // Pole pairs again, turned back from the record's pole count.
    EXPECT_DOUBLE_EQ(Motor().poles, 4.0);
    EXPECT_DOUBLE_EQ(Motor().peakCurrent, 12.5);
    auto* encoder =
        dynamic_cast<model::Device_Feedback_Encoder*>(Model(1).GetDevice(6, model::DriveModel::kDriveLevel));
    ASSERT_NE(encoder, nullptr);
    EXPECT_DOUBLE_EQ(encoder->GetResolution(), 2500.0);
    EXPECT_EQ(encoder->GetUseIndex(), 1);
    EXPECT_DOUBLE_EQ(
        dynamic_cast<model::Device_Feedback*>(Model(0).GetDevice(6, model::DriveModel::kDriveLevel))->GetResolution(),
        referenceResolution)
        << "the reference copy stays what the drive holds";
}

TEST_F(MotorDatabaseDialogs, AnIncrementalMotorOnABissDriveIsRefused)
{
    UseBissEncoder();
    CSearchSelectDBData dialog(*formSession, files);
    dialog.SearchBox()->lineEdit()->setText(QStringLiteral("M1"));
    dialog.OnFindNext();
    ASSERT_NE(dialog.CurrentMotor(), nullptr);
    // Remembered before the attempt: a refused motor must leave the working copy's model name as
    // it was.
    const std::string model = Motor().model;
    dialog.OnSelect();
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(app.boxes[0].text, QStringLiteral("The firmware feedback is incompatible with the selected motor."));
    EXPECT_EQ(app.boxes[0].title, QStringLiteral("Incompatible Feedback"));
    EXPECT_EQ(Motor().model, model);
    EXPECT_EQ(Motor().manufacturer, "Acme");
}

TEST_F(MotorDatabaseDialogs, DeletingTheCheckedUserDatabaseWritesAnEmptyOne)
{
    // The dialog loads the databases from these files as it is built, so the tree is filled
    // without a separate call.
    CManageDB dialog(files);
    QTreeWidgetItem* user = dialog.Tree()->DatabaseItem(MotorDBTree::kUser);
    ASSERT_NE(user, nullptr);
    ASSERT_EQ(user->childCount(), 2);
    // A check on the database passes down through its manufacturers to their motors.
    user->setCheckState(0, Qt::Checked);
    EXPECT_EQ(user->child(0)->child(1)->checkState(0), Qt::Checked);
    // Unchecking one motor unchecks its manufacturer and the database.
    user->child(0)->child(1)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(user->child(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(user->checkState(0), Qt::Unchecked);

    // Cancel answers the question OnDelete asks; the file must then still hold both manufacturers.
    app.boxAnswer = QMessageBox::Cancel;
    dialog.OnDelete();
    EXPECT_EQ(ReadFile(userPath).size(), 2u);

    // Needed again, since unchecking the one motor above also cleared its manufacturer and the
    // database.
    user->setCheckState(0, Qt::Checked);
    app.boxAnswer = QMessageBox::Ok;
    dialog.OnDelete();
    EXPECT_TRUE(ReadFile(userPath).empty());
    EXPECT_TRUE(MotorDatabase::Instance().GetUserList().empty());
    // The item is fetched anew instead of reusing the earlier pointer, so the check holds even if
    // deleting rebuilds the tree.
    EXPECT_EQ(dialog.Tree()->DatabaseItem(MotorDBTree::kUser)->childCount(), 0);
}

TEST_F(MotorDatabaseDialogs, ImportAndExportRoundTripAFile)
{
    // An empty user database, the fixture imported into it.
    files.user = QString::fromStdString((folder.Path() / "empty.xml").string());
    // The instance was released in SetUp and nothing has been loaded since, so saving it writes a
    // database without manufacturers.
    ASSERT_TRUE(MotorDatabase::Instance().SaveAs(files.user.toStdString()));
    CManageDB dialog(files);
    const auto exported = folder.Path() / "exported.xml";
    // Stands in for the file dialog: an export is sent to the new file and an import reads the
    // fixture.
    dialog.SetFileChooser(
        [&](bool forExport) { return QString::fromStdString(forExport ? exported.string() : kFixture.string()); });
    dialog.OnImport();
    EXPECT_EQ(ReadFile(files.user.toStdString()).size(), 2u);
    QTreeWidgetItem* user = dialog.Tree()->DatabaseItem(MotorDBTree::kUser);
    ASSERT_EQ(user->childCount(), 2);

    // Export writes what is checked, here the whole database, so the file must match the fixture
    // motor by motor and field by field.
    user->setCheckState(0, Qt::Checked);
    dialog.OnExport();
    const auto written = ReadFile(exported);
    const auto original = ReadFile(kFixture);
    ASSERT_EQ(written.size(), original.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        EXPECT_EQ(written[i].name, original[i].name);
        ASSERT_EQ(written[i].motors.size(), original[i].motors.size());
        for (std::size_t j = 0; j < written[i].motors.size(); ++j)
            EXPECT_EQ(FieldLines::Of(written[i].motors[j]), FieldLines::Of(original[i].motors[j]));
    }

    // Exporting over the file asks first; No leaves it.
    user->child(1)->setCheckState(0, Qt::Unchecked);
    app.boxAnswer = QMessageBox::No;
    dialog.OnExport();
    EXPECT_EQ(ReadFile(exported).size(), 2u);
    app.boxAnswer = QMessageBox::Yes;
    dialog.OnExport();
    // Unchecking the second manufacturer left the first one checked, so the replaced file holds
    // one instead of two.
    EXPECT_EQ(ReadFile(exported).size(), 1u);

    // A folder that cannot be written is reported.
    const auto blocked = folder.Path() / "blocked";
    std::filesystem::create_directory(blocked);
    // Without write permission on the folder no file can be created in it, though the folder can
    // still be entered and listed.
    std::filesystem::permissions(blocked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    dialog.SetFileChooser([&](bool) { return QString::fromStdString((blocked / "out.xml").string()); });
    // The replace questions from the exports above were recorded too; cleared so that exactly the
    // one error message is counted.
    app.boxes.clear();
    dialog.OnExport();
    // Restored before the assertions, since a failing ASSERT leaves the test at once and the
    // folder has to be writable for clean-up.
    std::filesystem::permissions(blocked, std::filesystem::perms::owner_all);
    // Root is not held back by folder permissions: the export succeeds there and there is no
    // message to check.
    if (::geteuid() != 0) {
        ASSERT_EQ(app.boxes.size(), 1u);
        EXPECT_TRUE(app.boxes[0].text.startsWith(QStringLiteral("Could not write the motor database file")));
    }
}

// "Manage Database" on a user database cut off in the middle: it says so and shows the user
// database empty; Import asks before it replaces the file and keeps the damaged one beside it.
TEST_F(MotorDatabaseDialogs, ImportIntoADamagedDatabaseAsksAndKeepsTheDamagedFile)
{
    const auto bytesOf = [](const std::filesystem::path& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    };
    const auto damaged = folder.Path() / "damaged.xml";
    std::filesystem::copy_file(kFixture.parent_path() / "motors-truncated.xml", damaged);
    // Taken before the dialog opens, so a change made by merely opening the damaged file would
    // show as well.
    const std::string damagedBytes = bytesOf(damaged);
    files.Load();  // the good database is open first
    files.user = QString::fromStdString(damaged.string());
    app.boxes.clear();
    // The database already open must give way to the damaged one: an empty user branch shows that
    // none of the motors loaded before are left over.
    CManageDB dialog(files);
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_TRUE(app.boxes[0].text.startsWith(
        QStringLiteral("Motor database file \"%1\" is damaged at line 11").arg(files.user)))
        << app.boxes[0].text.toStdString();
    EXPECT_EQ(dialog.Tree()->DatabaseItem(MotorDBTree::kUser)->childCount(), 0);

    dialog.SetFileChooser([&](bool) { return QString::fromStdString(kFixture.string()); });
    const auto backup = folder.Path() / "damaged.xml.bak";
    struct Case {
        QMessageBox::StandardButton answer;
        bool replaced;
    };
    // No has to come first: after Yes the file is a good database again, and there would be no
    // damaged file left to ask about.
    for (const Case& c : {Case{QMessageBox::No, false}, Case{QMessageBox::Yes, true}}) {
        SCOPED_TRACE(c.replaced);
        app.boxes.clear();
        app.boxAnswer = c.answer;
        dialog.OnImport();
        ASSERT_EQ(app.boxes.size(), 1u);
        EXPECT_EQ(app.boxes[0].buttons, QMessageBox::Yes | QMessageBox::No);
        // The backup may appear only once the file is really replaced; after No neither the backup
        // nor a change to the file is allowed.
        EXPECT_EQ(std::filesystem::exists(backup), c.replaced);
        if (!c.replaced) {
            EXPECT_EQ(bytesOf(damaged), damagedBytes);
            continue;
        }
        EXPECT_EQ(bytesOf(backup), damagedBytes);
        EXPECT_EQ(ReadFile(damaged).size(), 2u);
        EXPECT_EQ(dialog.Tree()->DatabaseItem(MotorDBTree::kUser)->childCount(), 2);
    }
}

// The default motor database the program ships: it holds the simulated drive's motors as
// motordbgen makes them from the drive's motor files, and on a simulated drive started with each
// motor, Select Motor finds that motor and takes it over with its encoder.

const std::filesystem::path kMotorFiles = QOR_SIMULATED_MOTOR_FILES;

// Lists the .motor files in sorted order. A directory iterator gives no fixed order, while the
// test below compares motors by position, so without the sort it could fail on another file
// system.
std::vector<std::filesystem::path> MotorFiles()
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(kMotorFiles)) {
        if (entry.path().extension() == ".motor")
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Compares names, counts, order and fields at full precision. A motor file that is added or
// changed therefore fails this test until the shipped database is generated again.
TEST(ShippedMotorDatabase, HoldsTheSimulatedDrivesMotorsAsMotordbgenMakesThem)
{
    const auto shipped = persist::motordb::motordbxmlwrapper::MotorDBXMLWrapper::Instance()->DeserializeXML(
        persist::motordb::DefaultDatabasePath());
    const auto made = motion::tools::SimulatedMotorDatabase(MotorFiles());
    ASSERT_EQ(shipped.size(), made.size());
    for (std::size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(shipped[i].name, made[i].name);
        ASSERT_EQ(shipped[i].motors.size(), made[i].motors.size()) << "make it again with motordbgen";
        for (std::size_t j = 0; j < made[i].motors.size(); ++j)
            EXPECT_EQ(FieldLines::Of(shipped[i].motors[j]), FieldLines::Of(made[i].motors[j]));
    }
}

// Runs the drive with a motor chosen by the test. SetUp makes no connection: a test first sets
// `simulation` and then calls Connect, which starts the drive with it.
class ShippedMotors : public guitest::TunedDriveFixture {
protected:
    void SetUp() override { MotorDatabase::ReleaseInstance(); }
    void TearDown() override
    {
        TunedDriveFixture::TearDown();
        MotorDatabase::ReleaseInstance();
    }
};

// Each motor of the shipped database on the drive that runs it: found by its name, taken over
// without a word, and the encoder of the working copy is the drive's.
TEST_F(ShippedMotors, SelectMotorTakesEachSimulatedMotorWithItsEncoder)
{
    // The default motor comes from the program and not from a file, so it is put in first. For the
    // others the file name without its extension is the name searched for and also the expected
    // model.
    std::vector<std::pair<std::string, motion::drivesim::SimulationSettings>> motors{
        {motion::tools::kDefaultSimulatedMotor, motion::drivesim::ShippedMotor()}};
    for (const auto& file : MotorFiles()) {
        std::ifstream in(file);
        motors.emplace_back(file.stem().string(), motion::drivesim::ReadMotorFile(in, file.string()));
    }
    for (const auto& [name, motor] : motors) {
        SCOPED_TRACE(name);
        // Must be set before Connect, since the simulated drive starts with this motor.
        simulation = motor;
        Connect(motion::drive::config::kLastProtocolVersion);
        // Select Motor is a button of the motor form, whose groups are loaded first.
        MotorEditor editor(*formSession);
        ASSERT_TRUE(editor.initialize());
        MotorDbFiles files;
        // No fixture is copied into this folder, so the motor found can come only from the shipped
        // database.
        files.user = QString::fromStdString((folder.Path() / "user.xml").string());
        files.defaults = QString::fromStdString(persist::motordb::DefaultDatabasePath());
        CSearchSelectDBData dialog(*formSession, files);
        bool selected = false;
        QObject::connect(&dialog, &CSearchSelectDBData::motorSelected, [&] { selected = true; });
        dialog.SearchBox()->lineEdit()->setText(QString::fromStdString(name));
        dialog.OnFindNext();
        ASSERT_NE(dialog.CurrentMotor(), nullptr);
        app.boxes.clear();
        FindControl<QPushButton>(&dialog, CSearchSelectDBData::IdSelect)->click();
        EXPECT_TRUE(app.boxes.empty()) << (app.boxes.empty() ? "" : app.boxes[0].text.toStdString());
        EXPECT_TRUE(selected);
        EXPECT_EQ(Motor().manufacturer, motion::tools::kSimulatedMotorMaker);
        EXPECT_EQ(Motor().model, name);
        const auto* device =
            dynamic_cast<const model::Device_Feedback*>(Model(1).GetDevice(6, model::DriveModel::kDriveLevel));
        ASSERT_NE(device, nullptr);
        // Zero means the motor has no serial encoder, and the resolution is then its line count. A
        // serial encoder is compared by its single-turn bits instead.
        if (motor.hardware.serialEncoder == 0) {
            EXPECT_DOUBLE_EQ(device->GetResolution(), motor.hardware.encoderLines);
        } else {
            const auto* serial = dynamic_cast<const model::Device_Feedback_DigitalAbsoluteEncoder*>(device);
            ASSERT_NE(serial, nullptr);
            EXPECT_EQ(serial->GetSingleTurnResolution(), motor.hardware.serialBits);
        }
        // Ends this drive so that the next pass can connect to one running the next motor.
        Close();
    }
}

// The drive measures its motor with an EnDat encoder; the engineer picked another feedback (the
// network interface) in the form's list and then selects the drive's EnDat motor: the drive's
// EnDat encoder comes back with the motor's bit counts (they were dropped before).
TEST_F(ShippedMotors, AnEncoderMotorSelectedOverAnotherEncoderClassTakesItsBitCounts)
{
    const auto file = kMotorFiles / "servo-750w-endat.motor";
    std::ifstream in(file);
    simulation = motion::drivesim::ReadMotorFile(in, file.string());
    // The test makes sense only for a motor with a serial encoder; should the file ever change, it
    // stops here rather than further down for a less clear reason.
    ASSERT_NE(simulation.hardware.serialEncoder, 0);
    Connect(motion::drive::config::kLastProtocolVersion);
    MotorEditor editor(*formSession);
    ASSERT_TRUE(editor.initialize());
    // Looks the device up at each call, because the working copy's object is replaced when the
    // feedback changes and a kept pointer would go stale.
    const auto device = [&](int copy) {
        return dynamic_cast<const model::Device_Feedback*>(Model(copy).GetDevice(6, model::DriveModel::kDriveLevel));
    };
    ASSERT_NE(dynamic_cast<const model::Device_Feedback_DigitalAbsoluteEncoder*>(device(0)), nullptr);
    MotorEditor::EnumEntries entries;
    editor.getEnumEntries(MotorEditor::kCommutationFeedback, entries);
    // Takes the first entry that is not EnDat, whichever that is, so the test does not depend on
    // the list's order.
    const auto other =
        std::find_if(entries.begin(), entries.end(), [](const auto& entry) { return !entry.text.contains("EnDat"); });
    ASSERT_NE(other, entries.end());
    ASSERT_TRUE(editor.setEnumParam(MotorEditor::kCommutationFeedback, other->value));
    // Confirms the starting point: the working copy no longer has a serial encoder, so the bit
    // counts checked later must come from the selection.
    ASSERT_EQ(dynamic_cast<const model::Device_Feedback_DigitalAbsoluteEncoder*>(device(1)), nullptr);

    MotorDbFiles files;
    files.user = QString::fromStdString((folder.Path() / "user.xml").string());
    files.defaults = QString::fromStdString(persist::motordb::DefaultDatabasePath());
    CSearchSelectDBData dialog(*formSession, files);
    dialog.SearchBox()->lineEdit()->setText(QStringLiteral("servo-750w-endat"));
    dialog.OnFindNext();
    ASSERT_NE(dialog.CurrentMotor(), nullptr);
    app.boxes.clear();
    FindControl<QPushButton>(&dialog, CSearchSelectDBData::IdSelect)->click();
    EXPECT_TRUE(app.boxes.empty()) << (app.boxes.empty() ? "" : app.boxes[0].text.toStdString());
    const auto* serial = dynamic_cast<const model::Device_Feedback_DigitalAbsoluteEncoder*>(device(1));
    ASSERT_NE(serial, nullptr);
    // The encoder must be of the drive's own interface type, not just some serial encoder; the
    // reference copy tells which.
    EXPECT_EQ(serial->GetInterfaceType(), device(0)->GetInterfaceType());
    EXPECT_EQ(serial->GetSingleTurnResolution(), simulation.hardware.serialBits);
    // The configuration must point back to the same source too, or the working copy would hold the
    // right encoder while naming another as its feedback.
    EXPECT_EQ(Model(1).GetControl().driveConfiguration.GetControlSource(6),
              Model(0).GetControl().driveConfiguration.GetControlSource(6));
}

}  // namespace
}  // namespace jov::setup::qor
