/*
 * Turns parameter ids into selectors of the transfer set and uses them to read, range-check and
 * apply values. Each id indexes the table passed to SetParamTable; an editor that neither sets a
 * table nor overrides the selector methods gets kNoClass, and its double reads fail. Limits are
 * compared in model units, while the double range message is written in display units. Applying
 * goes through FormTransaction, and groups are marked changed only after it succeeds.
 */
#include "framework/editors/TransferEditor.h"

#include "app/session/FormTransaction.h"
#include "control/controller/DriveController.h"
#include "framework/IFormSession.h"
#include "framework/NumberFormatter.h"
#include "transfer/TransferSet.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace jov::mfcext::mvc {

// Controller and transfer set are fetched once and held as plain pointers, as is the session, so
// all three must outlive the editor; the two models are shared.
TransferEditor::TransferEditor(IFormSession& session)
    : session_(&session), controller_(session.GetDriveController()), transfers_(session.GetTransferSet()),
      model0_(session.GetDriveModel0()), model1_(session.GetDriveModel1())
{}

void TransferEditor::SetParamTable(const ParamRow* rows, int length)
{
    table_ = rows;
    // A null table forces the length to 0, whatever the caller passed.
    tableLength_ = rows != nullptr ? length : 0;
}

// Null means "no row", and the accessors below then answer with their fallback. A table of 3 rows
// serves ids 0 to 2; id 3 or -1 gives null.
const TransferEditor::ParamRow* TransferEditor::Row(int id) const
{
    if (table_ == nullptr || id < 0 || id >= tableLength_) {
        return nullptr;
    }
    return &table_[id];
}

int TransferEditor::GetParamClassId(int id)
{
    const ParamRow* row = Row(id);
    return row != nullptr ? row->classId : kNoClass;
}

int TransferEditor::GetParamObjectId(int id)
{
    const ParamRow* row = Row(id);
    return row != nullptr ? row->objectId : kNoObject;
}

int TransferEditor::GetParamFieldId(int id)
{
    const ParamRow* row = Row(id);
    // Unlike the other selectors, the fallback is the id itself, so ids can serve directly as
    // field selectors where there is no row.
    return row != nullptr ? row->fieldId : id;
}

int TransferEditor::GetParamFlags(int id)
{
    const ParamRow* row = Row(id);
    return row != nullptr ? row->flags : kNoFlags;
}

bool TransferEditor::IsDriveOnline() const
{
    return controller_ != nullptr && controller_->IsConnected();
}

bool TransferEditor::getDoubleParam(int id, double& value)
{
    const int classId = GetParamClassId(id);
    // Configuration objects are not read here; an editor that has such double parameters must
    // override this method. No message is left.
    if (classId == kNoClass || transfers_ == nullptr) {
        return false;
    }
    const int index = GetTransferIndex(id);
    transfers_->SetTransferFlag(index, 1);
    // The display conversion is passed as one number, the converted value of 1.0. That suits a
    // pure scale (a factor of 60 passes 60) but cannot carry an offset.
    value = transfers_->ConvertValue(index, classId, GetParamFieldId(id), toDisplayUnits(id, 1.0));
    return true;
}

bool TransferEditor::getParamRange(int id, double& min, double& max)
{
    double value = 0.0;
    // The value is not used; the call is made for its checks, which guarantee a class and a
    // non-null transfer set for the query below.
    if (!getDoubleParam(id, value)) {
        return false;
    }
    double step = 0.0;
    transfers_->GetModelValueInfo(GetTransferIndex(id), GetParamClassId(id), GetParamFieldId(id), step, min, max);
    min = toDisplayUnits(id, min);
    max = toDisplayUnits(id, max);
    return true;
}

bool TransferEditor::validateDoubleParam(int id)
{
    double value = 0.0;
    if (!getDoubleParam(id, value)) {
        return false;
    }
    // getDoubleParam delivers display units, while the limits are in model units, hence the
    // conversion back.
    return validateDoubleRange(id, fromDisplayUnits(id, value));
}

bool TransferEditor::validateIntParam(int id)
{
    int value = 0;
    // This class does not override getIntParam, so a concrete editor must, or validation ends in
    // the base's "Not implemented" failure.
    if (!getIntParam(id, value)) {
        return false;
    }
    return validateIntRange(id, value);
}

void TransferEditor::collectGroups(std::vector<int>& groups)
{
    groups.push_back(2);
    groups.push_back(6);
}

bool TransferEditor::ApplyGroup(int group, bool eachParameter, bool wait)
{
    if (session_ == nullptr)
        return false;
    FormTransaction::Plan plan = FormTransaction::WriteGroup(group, eachParameter, wait);
    // The editor says itself which groups it changed.
    plan.editKinds.clear();
    plan.changedGroups.clear();
    if (!FormTransaction(*session_).Apply(plan).Succeeded())
        return false;
    // The groups marked are those from collectGroups, not the `group` argument. A failed
    // transaction returns earlier and marks nothing.
    MarkEditorGroupsChanged(*this);
    return true;
}

void TransferEditor::markSessionPending()
{
    if (session_ != nullptr) {
        session_->RefreshGroupState(0);
    }
}

QString TransferEditor::LabelOrParameter(int id)
{
    QString label;
    // The result is ignored on purpose: an empty text is enough to select the fallback word.
    getLabel(id, label);
    return label.isEmpty() ? QStringLiteral("parameter") : label;
}

// The limits come from one of three queries: by configuration object when there is no class, by
// class and field when there are no flags, otherwise with the flags as fourth selector. A
// parameter with neither class nor object fails without a message.
bool TransferEditor::validateIntRange(int id, int value)
{
    if (transfers_ == nullptr) {
        return false;
    }
    const int index = GetTransferIndex(id);
    const int classId = GetParamClassId(id);
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    if (classId == kNoClass) {
        const int objectId = GetParamObjectId(id);
        if (objectId == kNoObject) {
            return false;
        }
        transfers_->GetWordPair(index, objectId, GetParamFieldId(id), low, high);
    } else if (GetParamFlags(id) == kNoFlags) {
        transfers_->GetModelWordPair(index, classId, GetParamFieldId(id), low, high);
    } else {
        transfers_->GetFieldWordPair(index, classId, GetParamFieldId(id), GetParamFlags(id), low, high);
    }
    // Only the lower 16 bits count, read as unsigned: a word of 0x0001000A gives the limit 10, and
    // limits lie between 0 and 65535.
    const int minimum = static_cast<int>(static_cast<std::uint16_t>(low));
    const int maximum = static_cast<int>(static_cast<std::uint16_t>(high));
    if (minimum <= value && value <= maximum) {
        return true;
    }
    QString units;
    // Units are fetched before setMessage because a base getUnits would otherwise overwrite the
    // range text with its own message.
    getUnits(id, units);
    setMessage(QStringLiteral("Allowed range is %1 <= %2 <= %3 %4.")
                   .arg(minimum)
                   .arg(LabelOrParameter(id))
                   .arg(maximum)
                   .arg(units));
    return false;
}

bool TransferEditor::validateDoubleRange(int id, double value)
{
    if (transfers_ == nullptr) {
        return false;
    }
    const int index = GetTransferIndex(id);
    const int classId = GetParamClassId(id);
    double step = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    if (classId == kNoClass) {
        const int objectId = GetParamObjectId(id);
        if (objectId == kNoObject) {
            return false;
        }
        transfers_->GetValueInfo(index, objectId, GetParamFieldId(id), step, minimum, maximum);
    } else {
        transfers_->GetModelValueInfo(index, classId, GetParamFieldId(id), step, minimum, maximum);
    }
    return checkRangeDouble(id, value, minimum, maximum, step);
}

namespace {

// A bound as the range message shows it: six significant digits (all of a whole part that has
// more), in plain digits without trailing zeros, as it can be typed back.
QString FormatBound(double bound)
{
    return FormatPlainDigits(bound, 6);
}

}  // namespace

bool TransferEditor::checkRangeDouble(int id, double value, double minimum, double maximum, double step)
{
    // Both bounds are inclusive. A NaN fails both comparisons and is therefore rejected.
    if (minimum <= value && value <= maximum) {
        return true;
    }
    QString label;
    getLabel(id, label);
    QString units;
    getUnits(id, units);
    double low = toDisplayUnits(id, minimum);
    double high = toDisplayUnits(id, maximum);
    // A conversion with a negative factor reverses the order: 0 to 10 with factor -1 becomes 0 and
    // -10, shown as -10 to 0.
    if (low > high) {
        std::swap(low, high);
    }
    const QString lowText = FormatBound(low);
    const QString highText = FormatBound(high);
    // Three zeros stand for an undefined range. The value 0 never gets here, since it already
    // passed the test above.
    if (minimum == 0.0 && maximum == 0.0 && step == 0.0) {
        setMessage(QStringLiteral("Allowed range is not defined for parameter%1.")
                       .arg(label.isEmpty() ? QString() : QLatin1Char(' ') + label));
        return false;
    }
    // A bound whose shown form lies beyond the true bound by more than a quarter step cannot be
    // typed back as it is shown: it is given as a strict bound.
    const double tolerance = step * 0.25;
    // Example with unscaled units: a maximum of 1.2345678 shown as 1.23457 is about 0.0000022 too
    // high. With step 0.01 the tolerance is 0.0025 and "<=" stays; with step 0.000001 it is
    // 0.00000025 and "<" is used.
    const QString lowRelation = lowText.toDouble() < low - tolerance ? QStringLiteral("<") : QStringLiteral("<=");
    const QString highRelation = highText.toDouble() > high + tolerance ? QStringLiteral("<") : QStringLiteral("<=");
    setMessage(QStringLiteral("Allowed range is %1 %2 %3 %4 %5 %6.")
                   .arg(lowText, lowRelation, label.isEmpty() ? QStringLiteral("parameter") : label, highRelation,
                        highText, units));
    return false;
}

}  // namespace jov::mfcext::mvc
