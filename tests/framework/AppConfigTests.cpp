#include "framework/AppConfig.h"
#include "framework/AppFolders.h"
#include "framework/QtTestEnvironment.h"
#include "framework/Settings.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using jov::mfcext::mvc::AppConfig;
using jov::mfcext::mvc::AppFolders;

void WriteFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

class AppConfigTest : public ::testing::Test {
protected:
    // The configuration of an executable named QOR in the sandbox's "bin" folder.
    AppConfig Load()
    {
        AppConfig config;
        config.LoadRegistryValues(QStringLiteral("QOR"));
        config.ReadBrandingFile(sandbox_.Path(QStringLiteral("bin")));
        config.ReadProfileValues();
        return config;
    }
    void WriteBranding(const QByteArray& xml) { WriteFile(sandbox_.Path(QStringLiteral("bin/UISetup.config")), xml); }

    qortest::SettingsSandbox sandbox_;
};

TEST_F(AppConfigTest, WithoutBrandingTheMakersNamesAndMarksAreShown)
{
    const AppConfig config = Load();
    EXPECT_EQ(config.Company(), QStringLiteral("Jovtek"));
    EXPECT_EQ(config.Abbreviation(), QStringLiteral("JOV"));
    EXPECT_EQ(config.Product(), QStringLiteral("QOR"));
    EXPECT_TRUE(config.IsDefaultCompany());
    EXPECT_EQ(config.FormatTitle(QStringLiteral("  Demo.qxf ")), QStringLiteral("Demo.qxf - Jovtek\u00AE QOR\u2122"));
    EXPECT_EQ(config.FormatTitle(QString()), QStringLiteral("Jovtek\u00AE QOR\u2122"));
}

TEST_F(AppConfigTest, BrandingFileReplacesNamesAndIcon)
{
    WriteBranding("<Amp_Setup_Software><PrivateLabel><Use_Private_Label>0</Use_Private_Label></PrivateLabel>"
                  "<PrivateLabel_Text><Company_Name>Acme</Company_Name><Abbrv_Name>ACM</Abbrv_Name>"
                  "<Product_Name>Drive Studio</Product_Name></PrivateLabel_Text>"
                  "<PrivateLabel_Icon><Main_Icon>/opt/acme/acme.png</Main_Icon></PrivateLabel_Icon>"
                  "</Amp_Setup_Software>");
    const AppConfig config = Load();
    EXPECT_EQ(config.Company(), QStringLiteral("Acme"));
    EXPECT_EQ(config.Abbreviation(), QStringLiteral("ACM"));
    EXPECT_EQ(config.Product(), QStringLiteral("Drive Studio"));
    EXPECT_EQ(config.MainIconFile(), QStringLiteral("/opt/acme/acme.png"));
    EXPECT_FALSE(config.IsDefaultCompany());
    EXPECT_EQ(config.FormatTitle(QStringLiteral("Demo.qxf")), QStringLiteral("Demo.qxf - Acme Drive Studio"));
}

TEST_F(AppConfigTest, BrandingFileWithOnlyACompanyEmptiesTheAbbreviationButKeepsTheProduct)
{
    WriteBranding("<Amp_Setup_Software><PrivateLabel_Text><Company_Name>Acme</Company_Name></PrivateLabel_Text>"
                  "</Amp_Setup_Software>");
    const AppConfig config = Load();
    EXPECT_EQ(config.Abbreviation(), QString());
    EXPECT_EQ(config.Product(), QStringLiteral("QOR"));
    EXPECT_EQ(config.FormatTitle(QStringLiteral("Demo.qxf")), QStringLiteral("Demo.qxf - Acme QOR"));
}

TEST_F(AppConfigTest, DamagedBrandingFileKeepsTheDefaults)
{
    WriteBranding("<Amp_Setup_Software><PrivateLabel_Text><Company_Name>Acme</Comp");
    const AppConfig config = Load();
    EXPECT_EQ(config.Company(), QStringLiteral("Jovtek"));
    EXPECT_EQ(config.Abbreviation(), QStringLiteral("JOV"));
}

TEST_F(AppConfigTest, MachineSettingsNameTheCompanyAndProduct)
{
    WriteFile(sandbox_.Path(QStringLiteral("system/Jovtek/QOR.conf")),
              "[Settings]\nName=Acme\nAbbrev=ACM\nProduct Name=Servo Setup\n");
    const AppConfig config = Load();
    EXPECT_EQ(config.Company(), QStringLiteral("Acme"));
    EXPECT_EQ(config.Abbreviation(), QStringLiteral("ACM"));
    EXPECT_EQ(config.Product(), QStringLiteral("Servo Setup"));
}

TEST_F(AppConfigTest, LogFolderAndMotorDatabaseLiveInTheProfile)
{
    AppConfig config = Load();
    EXPECT_TRUE(config.LogFilePath().endsWith(QStringLiteral("/Jovtek/QOR/QOR.log")))
        << config.LogFilePath().toStdString();
    ASSERT_TRUE(config.SetLogFolder(QStringLiteral("/data/Logs")));
    EXPECT_EQ(config.LogFilePath(), QStringLiteral("/data/Logs/QOR.log"));
    ASSERT_TRUE(config.SetMotorDbPath(QStringLiteral("/data/motors.xml")));

    const AppConfig again = Load();
    EXPECT_EQ(again.LogFolder(), QStringLiteral("/data/Logs"));
    EXPECT_EQ(again.LogFilePath(), QStringLiteral("/data/Logs/QOR.log"));
    EXPECT_EQ(again.MotorDbPath(), QStringLiteral("/data/motors.xml"));
}

TEST_F(AppConfigTest, UpdateCheckDefaultsToOnAndADamagedValueGivesTheDefault)
{
    AppConfig config = Load();
    EXPECT_EQ(config.ReadUpdateCheckSetting(), 1);
    config.ToggleUpdateCheck();
    EXPECT_EQ(Load().ReadUpdateCheckSetting(), 0);

    auto profile = jov::mfcext::mvc::UserProfile(QStringLiteral("Jovtek"), QStringLiteral("QOR"));
    profile->setValue(QStringLiteral("Settings/CheckForQORUpdate"), QStringLiteral("often"));
    profile->sync();
    EXPECT_EQ(Load().ReadUpdateCheckSetting(), 1);
}

TEST(VersionKey, DropsTheBuildAndAZeroPatch)
{
    const std::pair<const char*, const char*> cases[] = {
        {"1.2024.2.1062", "1.2024.2"},
        {"2.5.0.17", "2.5"},
        {"1.2024.0.5", "1.2024"},
        {"3", "3"},
    };
    for (const auto& [version, key] : cases) {
        EXPECT_EQ(jov::mfcext::mvc::VersionKey(QString::fromLatin1(version)), QString::fromLatin1(key)) << version;
    }
}

class AppFoldersTest : public AppConfigTest {};

TEST_F(AppFoldersTest, DefaultsLieUnderTheCommonFolder)
{
    const AppFolders folders = AppFolders::Prepare(QStringLiteral("Jovtek"), QStringLiteral("QOR"),
                                                   QStringLiteral("1.2024.2"), QStringLiteral("/home/u/QOR"));
    EXPECT_EQ(folders.common, QStringLiteral("/home/u/QOR"));
    EXPECT_EQ(folders.project, QStringLiteral("/home/u/QOR/My Projects"));
    EXPECT_EQ(folders.backup, QStringLiteral("/home/u/QOR/My Backup"));
}

TEST_F(AppFoldersTest, MachineSettingsOfTheVersionNameTheFolders)
{
    WriteFile(sandbox_.Path(QStringLiteral("system/Jovtek/QOR.conf")),
              "[1.2024.2]\nCommonPath=/srv/Data/\nBackupProjectDirectory=/srv/Backups/\n");
    AppFolders folders = AppFolders::Prepare(QStringLiteral("Jovtek"), QStringLiteral("QOR"),
                                             QStringLiteral("1.2024.2"), QStringLiteral("/home/u/QOR"));
    EXPECT_EQ(folders.common, QStringLiteral("/srv/Data"));
    EXPECT_EQ(folders.project, QStringLiteral("/srv/Data/My Projects"));
    EXPECT_EQ(folders.backup, QStringLiteral("/srv/Backups"));

    WriteFile(sandbox_.Path(QStringLiteral("system/Jovtek/QOR.conf")),
              "[1.2024.2]\nPublicPath=/srv/Public\nLastProjectPath=/srv/Projects\n");
    folders = AppFolders::Prepare(QStringLiteral("Jovtek"), QStringLiteral("QOR"), QStringLiteral("1.2024.2"),
                                  QStringLiteral("/home/u/QOR"));
    EXPECT_EQ(folders.common, QStringLiteral("/srv/Public"));
    EXPECT_EQ(folders.project, QStringLiteral("/srv/Projects"));
}

}  // namespace
