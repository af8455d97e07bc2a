#include "control/controller/DriveLookups.h"

#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigVersion.h"
#include "config/objects/BiquadConfig.h"
#include "config/objects/CurrentParametersConfig.h"
#include "control/controller/DriveController.h"
#include "control/resources/HostResources.h"

namespace jov::motion::host {

namespace cfg = drive::config;

namespace {

cfg::CacheEditor* EditorOf(const DriveController& drive)
{
    const HostResources* resources = HostResources::Find(&drive);
    return resources != nullptr ? resources->GetCacheEditor() : nullptr;
}

}  // namespace

const cfg::config::CurrentParametersConfig* GetCurrentParametersOf(const DriveController& drive)
{
    const cfg::CacheEditor* editor = EditorOf(drive);
    return editor != nullptr ? cfg::config::GetCurrentParametersOf(editor->GetConfigVersion()) : nullptr;
}

const cfg::config::CurrentParametersConfig* GetRedundantCurrentParametersOf(const DriveController& drive)
{
    const cfg::CacheEditor* editor = EditorOf(drive);
    return editor != nullptr ? cfg::config::GetRedundantCurrentParametersOf(editor->GetConfigVersion()) : nullptr;
}

bool ReadBiquadStages(const DriveController& drive, cfg::config::IBiquadStageList& stages)
{
    const cfg::CacheEditor* editor = EditorOf(drive);
    return editor != nullptr &&
           cfg::config::ReadBiquadStages(*editor, editor->GetConfigVersion().GetProtocolIndex(), stages);
}

bool WriteBiquadStage(const DriveController& drive, int stage, const cfg::config::BiquadCoefficients& coefficients)
{
    cfg::CacheEditor* editor = EditorOf(drive);
    return editor != nullptr &&
           cfg::config::WriteBiquadStage(*editor, editor->GetConfigVersion().GetProtocolIndex(), stage, coefficients);
}

}  // namespace jov::motion::host
