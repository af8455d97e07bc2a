// The drive controller's project operations: a project file loads into the
// cache of the protocol version it records, and the cache saves as one.

#include "config/cache/IDriveReporter.h"
#include "control/controller/DriveController.h"
#include "control/project/ProjectDriveVersion.h"
#include "control/project/ProjectStorageAreas.h"
#include "control/project/ProjectStorageRecords.h"
#include "control/resources/HostResources.h"
#include "files/ProjectFile.h"
#include "files/ProjectFileNames.h"

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

namespace jov::motion::host {
namespace {

constexpr const char* kProjectReportTitle = "Project Loader";
constexpr const char* kTemplateReportTitle = "Project Template Loader";
// An unreadable project is a serious failure; the other failures are errors.
constexpr int kUnreadableLevel = 4;
constexpr int kFailureLevel = 3;

// The drive as a project file reaches it; `records` holds the storage-record sections over the
// drive's current cache editor (a load installs a new one with the file's version).
persist::ProjectDrive ProjectDriveOf(HostResources& resources, drive::IDriveReporter* reporter,
                                     persist::IStorageAreaAccess& areas, std::optional<ProjectStorageRecords>& records)
{
    persist::ProjectDrive drive;
    drive.editor = resources.GetCacheEditor();
    drive.reporter = reporter;
    drive.storageAreas = &areas;
    records.reset();
    if (drive.editor != nullptr) {
        records.emplace(*drive.editor, reporter);
        drive.storageRecords = &*records;
    }
    return drive;
}

}  // namespace

bool DriveController::LoadProject(const std::string& path)
{
    ProjectStorageAreas areas(*this);
    std::optional<ProjectStorageRecords> records;
    persist::ProjectFile project(ProjectDriveOf(*resources_, reporter_, areas, records));
    std::string error;
    if (!project.OpenProject(path, error)) {
        if (reporter_ != nullptr)
            reporter_->Report(kProjectReportTitle, error, kUnreadableLevel);
        return false;
    }
    return CopyOpenedProject(project, areas);
}

bool DriveController::LoadProjectTemplate(const std::string& path, const persist::TemplateSelection& selection)
{
    ProjectStorageAreas areas(*this);
    std::optional<ProjectStorageRecords> records;
    persist::ProjectFile project(ProjectDriveOf(*resources_, reporter_, areas, records));
    std::string error;
    if (!project.OpenTemplate(path, error, selection)) {
        if (reporter_ != nullptr)
            reporter_->Report(kTemplateReportTitle, error, kUnreadableLevel);
        return false;
    }
    return CopyOpenedProject(project, areas);
}

bool DriveController::CopyOpenedProject(persist::ProjectFile& project, ProjectStorageAreas& areas)
{
    // The file's version is installed before anything is copied; a version
    // this program cannot install leaves the cache as it was.
    try {
        const persist::ProjectDriveDescription description = project.ApplyDriveVersion();
        if (!description.described)
            throw std::runtime_error(std::string("The file does not name the drive it was made for: \"") +
                                     persist::project_names::kHardwareIdKey + "\" or \"" +
                                     persist::project_names::kFeatureKeyOneKey + "\" of [" +
                                     persist::project_names::kControlBoardSection + "] is missing or not a number.");
        const DriveVersionInfo version = ReadProjectDriveVersion(project.GetDocument(), description.schema,
                                                                 static_cast<std::uint16_t>(description.hardwareId),
                                                                 static_cast<std::uint32_t>(description.featureKeyOne));
        // Offline, a project of the version an earlier project installed loads into that version as
        // it is: rebuilding it would give the same version and copy the same stored values over.
        if (!resources_->HoldsOfflineProjectVersion(version))
            resources_->SetDriveVersion(version);
    } catch (const std::exception& failure) {
        if (reporter_ != nullptr) {
            const std::string text = failure.what();
            reporter_->Report(kProjectReportTitle, text.empty() ? "Unknown exception" : text, kFailureLevel);
        }
        return false;
    }
    if (resources_->GetCacheEditor() == nullptr)
        return false;
    std::optional<ProjectStorageRecords> records;
    project.SetDrive(ProjectDriveOf(*resources_, reporter_, areas, records));
    EnsureStoreExchanges();
    return project.CopyToCache();
}

bool DriveController::SaveProject(const std::string& path)
{
    if (resources_->GetCacheEditor() == nullptr) {
        if (reporter_ != nullptr)
            reporter_->Report(kProjectReportTitle, "Failed project save to " + path, kFailureLevel);
        return false;
    }
    ProjectStorageAreas areas(*this);
    std::optional<ProjectStorageRecords> records;
    persist::ProjectFile project(ProjectDriveOf(*resources_, reporter_, areas, records));
    if (!project.Save(path)) {
        // The box says why, not only the log.
        if (reporter_ != nullptr)
            reporter_->Report(kProjectReportTitle,
                              "Failed project save to " + path +
                                  (project.SaveFailure().empty() ? std::string() : ":\n" + project.SaveFailure()),
                              kFailureLevel);
        return false;
    }
    return true;
}

}  // namespace jov::motion::host
