#include "framework/AppConfig.h"

#include "config/support/DebugLog.h"
#include "framework/Settings.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <sstream>

namespace jov::mfcext::mvc {

namespace {

constexpr const char* kSettingsGroup = "Settings";

QString ReadText(const boost::property_tree::ptree& tree, const char* path)
{
    return QString::fromStdString(tree.get<std::string>(path, std::string()));
}

}  // namespace

QString AppConfig::DefaultLogFolder(const QString& company, const QString& product)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/') + company +
           QLatin1Char('/') + product;
}

QString AppConfig::LogFileIn(const QString& folder, const QString& product)
{
    return QStringLiteral("%1/%2.log").arg(folder, product);
}

void AppConfig::LoadRegistryValues(const QString& executableName)
{
    company_ = kDefaultCompany;
    abbreviation_ = kDefaultAbbreviation;
    product_ = executableName;
    auto machine = MachineSettings(company_, product_);
    machine->beginGroup(kSettingsGroup);
    company_ = machine->value("Name", company_).toString();
    abbreviation_ = machine->value("Abbrev", abbreviation_).toString();
    product_ = machine->value("Product Name", product_).toString();
    machine->endGroup();
    logFilePath_ = LogFileIn(DefaultLogFolder(company_, product_), product_);
}

void AppConfig::ReadBrandingFile(const QString& folder)
{
    const QString path = QDir(folder).filePath(kBrandingFileName);
    QFile file(path);
    if (!file.exists()) {
        return;
    }
    if (!file.open(QIODevice::ReadOnly) || !ApplyBranding(file.readAll().toStdString())) {
        jov::motion::drive::config::debugLog("Branding file " + path.toStdString() +
                                             " is not readable XML; the default names are kept\n");
    }
}

bool AppConfig::ApplyBranding(const std::string& xml)
{
    boost::property_tree::ptree tree;
    try {
        std::istringstream stream(xml);
        boost::property_tree::read_xml(stream, tree);
    } catch (const std::exception&) {
        return false;
    }
    // "Use_Private_Label" is accepted but changes nothing: the texts apply whatever it says.
    company_ = ReadText(tree, "Amp_Setup_Software.PrivateLabel_Text.Company_Name");
    abbreviation_ = ReadText(tree, "Amp_Setup_Software.PrivateLabel_Text.Abbrv_Name");
    const QString product = ReadText(tree, "Amp_Setup_Software.PrivateLabel_Text.Product_Name");
    if (!product.trimmed().isEmpty()) {
        product_ = product;
    }
    mainIconFile_ = ReadText(tree, "Amp_Setup_Software.PrivateLabel_Icon.Main_Icon");
    if (logFolder_.isEmpty()) {
        logFilePath_ = LogFileIn(DefaultLogFolder(company_, product_), product_);
    }
    return true;
}

void AppConfig::ReadBuildDate(const QString& executablePath)
{
    const QFileInfo info(executablePath);
    if (!info.exists()) {
        return;
    }
    const QDate date = info.lastModified().toLocalTime().date();
    buildDate_ = QStringLiteral("%1/%2/%3").arg(date.month()).arg(date.day()).arg(date.year());
}

void AppConfig::ReadProfileValues()
{
    ReloadLogFolder();
    ReloadMotorDbPath();
}

bool AppConfig::SetLogFolder(const QString& folder)
{
    logFolder_ = folder;
    logFilePath_ = LogFileIn(folder, product_);
    auto profile = UserProfile(company_, product_);
    profile->setValue(QStringLiteral("Settings/LogFilePath"), folder);
    return Flush(*profile);
}

void AppConfig::ReloadLogFolder()
{
    auto profile = UserProfile(company_, product_);
    logFolder_ = profile->value(QStringLiteral("Settings/LogFilePath")).toString();
    if (!logFolder_.isEmpty()) {
        logFilePath_ = LogFileIn(logFolder_, product_);
    }
}

bool AppConfig::SetMotorDbPath(const QString& path)
{
    motorDbPath_ = path;
    auto profile = UserProfile(company_, product_);
    profile->setValue(QStringLiteral("Settings/MotorDbFilePath"), path);
    return Flush(*profile);
}

void AppConfig::ReloadMotorDbPath()
{
    auto profile = UserProfile(company_, product_);
    motorDbPath_ = profile->value(QStringLiteral("Settings/MotorDbFilePath")).toString();
}

int AppConfig::ReadUpdateCheckSetting()
{
    auto profile = UserProfile(company_, product_);
    bool ok = false;
    const int value = profile->value(QStringLiteral("Settings/CheckForQORUpdate"), 1).toInt(&ok);
    if (!ok) {
        jov::motion::drive::config::debugLog(
            "Profile value Settings/CheckForQORUpdate is not a number; the default 1 is used\n");
    }
    updateCheck_ = ok ? value : 1;
    return updateCheck_;
}

void AppConfig::ToggleUpdateCheck()
{
    updateCheck_ = updateCheck_ == 1 ? 0 : 1;
    auto profile = UserProfile(company_, product_);
    profile->setValue(QStringLiteral("Settings/CheckForQORUpdate"), updateCheck_);
    Flush(*profile);
}

void AppConfig::DisableUpdateCheck()
{
    updateCheck_ = 0;
    auto profile = UserProfile(company_, product_);
    profile->setValue(QStringLiteral("Settings/CheckForQORUpdate"), 0);
    Flush(*profile);
}

QString AppConfig::FormatTitle(const QString& documentTitle) const
{
    QString title = documentTitle.trimmed();
    if (!title.isEmpty()) {
        title += QStringLiteral(" - ");
    }
    if (IsDefaultCompany()) {
        return title + company_ + QStringLiteral("\u00AE ") + product_ + QStringLiteral("\u2122");
    }
    return title + company_ + QLatin1Char(' ') + product_;
}

}  // namespace jov::mfcext::mvc
