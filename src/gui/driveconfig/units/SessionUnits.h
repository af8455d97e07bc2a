#pragma once

#include <QString>

#include <memory>

namespace jov::mfcext::mvc {
class IFormSession;
}
namespace jov::motion::drive::config {
class UnitExpression;
}
namespace jov::motion::drive::model {
class DriveModel;
class WorkingUnits;
}  // namespace jov::motion::drive::model

namespace jov::setup::qor {

class CUserUnitsTranslation;

// The user-units translation of the drive session behind a form session: the registered one, or,
// where the program has not registered its translations (a form tested alone), one of its own.
// Null without a drive session.
std::shared_ptr<CUserUnitsTranslation> TranslationOf(mfcext::mvc::IFormSession* session);

// The working units of a model copy; null when the copy has none.
const motion::drive::model::WorkingUnits* WorkingUnitsOf(const motion::drive::model::DriveModel* model);
// A drive value of set 0 (positions) or 1 (velocities) in the user's units and back; unchanged
// without working units.
double ToUser(const motion::drive::model::DriveModel* model, int set, double value);
double FromUser(const motion::drive::model::DriveModel* model, int set, double value);
// The user's label of the set: "rev", "mm/s", or a custom label.
QString UnitLabel(const motion::drive::model::DriveModel* model, int set);

// The catalogue's name of a unit; empty for none and for a unit the catalogue does not hold.
QString UnitName(const motion::drive::config::UnitExpression* unit);

// The protocol-version index of the session's drive; -1 without one.
int ProtocolIndexOf(mfcext::mvc::IFormSession* session);

}  // namespace jov::setup::qor
