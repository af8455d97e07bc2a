#pragma once

#include <QString>

#include <string>

namespace jov::mfcext::mvc {

// What the program knows about its own identity and files: the names shown in titles and message
// boxes, the private-label icon, the application log, the motor database, the build date and the
// update-check setting. Filled at start-up from the machine-wide settings, the branding file
// "UISetup.config" beside the executable and the user's profile; every source is optional.
//
// Machine-wide values live in the system-scope settings file <company>/<product>.conf (group
// "Settings"), per-user values in the user-scope file of the same name (group "Settings").
class AppConfig {
public:
    static constexpr const char* kDefaultCompany = "Jovtek";
    static constexpr const char* kDefaultAbbreviation = "JOV";
    static constexpr const char* kBrandingFileName = "UISetup.config";

    AppConfig() = default;
    virtual ~AppConfig() = default;

    // Company, abbreviation and product from their defaults (the product is `executableName`),
    // then from the machine-wide group "Settings" ("Name", "Abbrev", "Product Name"); the log
    // file starts out in the default log folder.
    void LoadRegistryValues(const QString& executableName);
    // Reads the branding file in `folder`. A missing file changes nothing; a damaged one changes
    // nothing and writes a line to the debug log. A key the file lacks empties its text, except the
    // product name, which keeps its value (it names the profile and the log file).
    void ReadBrandingFile(const QString& folder);
    // Applies the text of a branding file; false (nothing changed) when it is not well-formed XML.
    bool ApplyBranding(const std::string& xml);
    // The executable's modification date as month/day/year; empty when the file cannot be read.
    void ReadBuildDate(const QString& executablePath);

    // Reads LogFilePath and MotorDbFilePath of the user's profile (after the product is known).
    void ReadProfileValues();

    bool SetLogFolder(const QString& folder);
    void ReloadLogFolder();
    bool SetMotorDbPath(const QString& path);
    void ReloadMotorDbPath();
    int ReadUpdateCheckSetting();
    void ToggleUpdateCheck();
    void DisableUpdateCheck();

    bool IsDefaultCompany() const { return company_ == kDefaultCompany; }
    // "<title> - Jovtek® QOR™" for the maker's own branding, "<title> - Acme Drive" otherwise;
    // without a title only the branding part.
    QString FormatTitle(const QString& documentTitle) const;

    const QString& Company() const { return company_; }
    const QString& Abbreviation() const { return abbreviation_; }
    const QString& Product() const { return product_; }
    const QString& MainIconFile() const { return mainIconFile_; }
    const QString& LogFolder() const { return logFolder_; }
    const QString& LogFilePath() const { return logFilePath_; }
    const QString& MotorDbPath() const { return motorDbPath_; }
    const QString& BuildDate() const { return buildDate_; }
    int UpdateCheckSetting() const { return updateCheck_; }

    // The folder the log file is written to until the user chooses another one: the company's and
    // product's folder in the user's data folder.
    static QString DefaultLogFolder(const QString& company, const QString& product);
    // "<folder>/<product>.log".
    static QString LogFileIn(const QString& folder, const QString& product);

private:
    QString company_;
    QString abbreviation_;
    QString product_;
    QString mainIconFile_;
    QString logFolder_;
    QString logFilePath_;
    QString motorDbPath_;
    QString buildDate_;
    int updateCheck_ = 0;
};

}  // namespace jov::mfcext::mvc
