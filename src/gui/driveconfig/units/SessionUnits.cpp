/*
 * Bridges a form session or model copy to its units, with a neutral answer (null, the unchanged
 * value, an empty text or -1) where a link in the chain is absent.
 */
#include "gui/driveconfig/units/SessionUnits.h"

#include "app/FormSession.h"
#include "app/session/CUserUnitsTranslation.h"
#include "config/units/UnitCatalogue.h"
#include "control/resources/HostResources.h"
#include "model/DriveModel.h"

namespace jov::setup::qor {

std::shared_ptr<CUserUnitsTranslation> TranslationOf(mfcext::mvc::IFormSession* session)
{
    // The cast also yields null for a null session, so both cases end at the next check.
    auto* form = dynamic_cast<FormSession*>(session);
    if (form == nullptr)
        return nullptr;
    if (auto registered = GetUserUnitsTranslation(&form->Session()))
        return registered;
    // Each call that gets here makes a new object with its own state. A caller that locks its
    // mutex must keep this one pointer until it has unlocked.
    return std::make_shared<CUserUnitsTranslation>(form->Session());
}

const motion::drive::model::WorkingUnits* WorkingUnitsOf(const motion::drive::model::DriveModel* model)
{
    return model != nullptr ? model->GetApplication().workingUnits.GetWorkingUnits() : nullptr;
}

double ToUser(const motion::drive::model::DriveModel* model, int set, double value)
{
    const auto* units = WorkingUnitsOf(model);
    return units != nullptr ? units->ToUserUnits(set, value) : value;
}

// Inverse of ToUser for the same set; mixing sets would apply the velocity conversion to a
// position.
double FromUser(const motion::drive::model::DriveModel* model, int set, double value)
{
    const auto* units = WorkingUnitsOf(model);
    return units != nullptr ? units->FromUserUnits(set, value) : value;
}

QString UnitLabel(const motion::drive::model::DriveModel* model, int set)
{
    const auto* units = WorkingUnitsOf(model);
    return units != nullptr ? QString::fromStdString(units->WriteUnitDescription(set)) : QString();
}

int ProtocolIndexOf(mfcext::mvc::IFormSession* session)
{
    auto* resources = session != nullptr ? motion::host::HostResources::Find(session->GetDriveController()) : nullptr;
    return resources != nullptr ? resources->GetProtocolIndex() : -1;
}

QString UnitName(const motion::drive::config::UnitExpression* unit)
{
    if (unit == nullptr)
        return QString();
    const auto& catalogue = motion::drive::config::UnitCatalogue::Instance();
    // The id is used only when the lookup succeeds, so the -1 never reaches GetUnitName.
    std::int32_t id = -1;
    return catalogue.FindUnitId(*unit, id) ? QString::fromStdString(catalogue.GetUnitName(id)) : QString();
}

}  // namespace jov::setup::qor
