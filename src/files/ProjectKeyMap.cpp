#include "files/ProjectKeyMap.h"

#include "config/cache/ObjectIds.h"
#include "files/ProjectFileNames.h"
#include "files/keys/KeyTables.h"

#include <functional>
#include <span>

namespace jov::motion::persist {

namespace {

using project_names::BiquadCoefficientSuffixes;

const std::string kNoSection;
const std::vector<KeyEntry> kNoEntries;

using jov::motion::drive::config::kCOBIDConfig;
constexpr int kFirstTransmissionTypeParameter = 64;
constexpr int kLastTransmissionTypeParameter = 121;

std::vector<KeyEntry> EntriesFromRows(std::span<const KeyRow> rows)
{
    std::vector<KeyEntry> entries;
    for (const KeyRow& row : rows) {
        if (entries.size() <= static_cast<std::size_t>(row.parameterId)) {
            entries.resize(static_cast<std::size_t>(row.parameterId) + 1);
        }
        entries[static_cast<std::size_t>(row.parameterId)] = MakeKeyEntry(row.key, row.form);
    }
    return entries;
}

/// Object 93: stages 1 to 6 for the older drives (parameters 0-35), then stages 0 to 7 for the
/// newer ones (36-83), six coefficients each. The names of stages 1 to 6 therefore occur twice.
std::vector<KeyEntry> BiquadStageEntries()
{
    std::vector<KeyEntry> entries;
    const auto addStages = [&](int first, int last) {
        for (int stage = first; stage <= last; ++stage) {
            for (const char* suffix : BiquadCoefficientSuffixes) {
                entries.push_back(MakeKeyEntry("BiQuad_Stage_" + std::to_string(stage) + suffix, ValueForm::F64Scaled));
            }
        }
    };
    addStages(1, 6);
    addStages(0, 7);
    return entries;
}

std::vector<KeyEntry> CoefficientEntries(const std::string& prefix)
{
    std::vector<KeyEntry> entries;
    for (const char* suffix : BiquadCoefficientSuffixes) {
        entries.push_back(MakeKeyEntry(prefix + suffix, ValueForm::F64Scaled));
    }
    return entries;
}

}  // namespace

ProjectKeyMap::ProjectKeyMap()
{
    const std::function<std::span<const ObjectKeyTable>()> tableSources[] = {
        InputOutputKeyTables,   FilterLoopKeyTables,  CanOpenKeyTables,
        DriveHardwareKeyTables, MotorMotionKeyTables, FaultSoftwareKeyTables,
    };
    for (const auto& source : tableSources) {
        for (const ObjectKeyTable& table : source()) {
            AddObject(table.objectId, table.section, EntriesFromRows(table.rows));
        }
    }

    AddObject(93, "BiQuad Filter Parameters", BiquadStageEntries());
    for (int objectId : {176, 181}) {
        AddObject(objectId, "Current Monitor BiQuad Filter Parameters", CoefficientEntries("Current_Monitor_Biquad"));
    }
    for (int objectId : {190, 188}) {
        AddObject(objectId, "RedundantCurrentSense BiQuad Filter Parameters",
                  CoefficientEntries("RedundantCurrentSense_Biquad"));
    }
    for (int objectId : {124, 125}) {
        AddObject(objectId, "Incremental Feedback" + std::to_string(objectId - 123) + " Section",
                  EntriesFromRows(IncrementalFeedbackKeyRows()));
    }
    // The access-control object has a section name but carries no key.
    sections_[69] = "Access Control";
}

std::shared_ptr<const ProjectKeyMap> ProjectKeyMap::Shared()
{
    static const std::shared_ptr<const ProjectKeyMap> map = std::make_shared<const ProjectKeyMap>();
    return map;
}

void ProjectKeyMap::AddObject(int objectId, const std::string& section, std::vector<KeyEntry> entries)
{
    sections_[objectId] = section;
    keys_[objectId] = std::move(entries);
}

const std::string& ProjectKeyMap::SectionOf(int objectId) const
{
    const auto found = sections_.find(objectId);
    return found == sections_.end() ? kNoSection : found->second;
}

bool ProjectKeyMap::LivesInOtherSection(int objectId, int parameterId) noexcept
{
    return objectId == kCOBIDConfig && parameterId >= kFirstTransmissionTypeParameter &&
           parameterId <= kLastTransmissionTypeParameter;
}

const std::string& ProjectKeyMap::SectionOf(int objectId, int parameterId) const
{
    return SectionOf(LivesInOtherSection(objectId, parameterId) ? drive::config::kTpdo26MappingConfig : objectId);
}

const std::vector<KeyEntry>& ProjectKeyMap::EntriesOf(int objectId) const
{
    const auto found = keys_.find(objectId);
    return found == keys_.end() ? kNoEntries : found->second;
}

}  // namespace jov::motion::persist
