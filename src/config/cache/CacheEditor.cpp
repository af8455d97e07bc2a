#include "config/cache/CacheEditor.h"

#include "config/values/CachedParameter_FixedPoint.h"
#include "config/support/DebugLog.h"

namespace jov::motion::drive::config {

namespace {

const std::string kReportSource = "Configuration Model";

// Object ids print signed, parameter and field ids unsigned.
std::string Ids(int objectId, int parameterId)
{
    return std::to_string(objectId) + "," + std::to_string(static_cast<unsigned>(parameterId));
}

}  // namespace

CacheEditor::ResolvedElements CacheEditor::ResolveElements(int objectId, int parameterId) const
{
    return ResolveElements(ResolveObject(objectId), parameterId);
}

CacheEditor::ResolvedObject CacheEditor::ResolveObject(int objectId) const
{
    ResolvedObject resolved;
    resolved.objectId = objectId;
    resolved.object = version_->FindObjectVersion(objectId);
    if (resolved.object != nullptr) {
        resolved.placed = cache_->locateLayout(*resolved.object, resolved.words);
    }
    return resolved;
}

CacheEditor::ResolvedElements CacheEditor::ResolveElements(const ResolvedObject& object, int parameterId) const
{
    ResolvedElements resolved;
    resolved.objectId = object.objectId;
    resolved.parameterId = parameterId;
    const ObjectVersion::ParameterPlace place =
        object.object ? object.object->Locate(parameterId) : ObjectVersion::ParameterPlace{};
    const ConfigParameter* parameter = place.parameter;
    if (parameter == nullptr) {
        return resolved;
    }
    resolved.declared = parameter;
    const bool isArray = parameter->GetForm() == ParameterForm::Array;
    if (isArray) {
        const auto* array = dynamic_cast<const IArrayParameter*>(parameter);
        if (array == nullptr) {
            resolved.lookup = Lookup::NoArrayFace;
            return resolved;
        }
        resolved.elements = array->GetElementCount();
        parameter = &array->GetElementParameter();
    }
    resolved.lookup = Lookup::Found;
    resolved.parameter = parameter;

    std::span<std::uint16_t> words;
    // The words lie where the object's layout put them; an id the cache places with another
    // layout is located through the cache's own.
    const bool inLayout = object.placed && place.wordOffset >= 0 && place.wordCount >= 0 &&
                          place.wordOffset + place.wordCount <= static_cast<int>(object.words.size());
    if (inLayout) {
        words =
            object.words.subspan(static_cast<std::size_t>(place.wordOffset), static_cast<std::size_t>(place.wordCount));
    } else if (!cache_->locateValue(object.objectId, parameterId, words)) {
        return resolved;
    }
    // Element i of an array is the i-th run of its element's words; a single value is element 0.
    resolved.words = words;
    resolved.elementWords = isArray ? static_cast<std::size_t>(parameter->GetWordCount()) : words.size();
    resolved.located = true;
    return resolved;
}

std::span<std::uint16_t> CacheEditor::ResolvedElements::Element(int element) const
{
    const auto index = static_cast<std::size_t>(element);
    if (!located || element < 0 || elementWords == 0 || index >= words.size() / elementWords) {
        return {};
    }
    return words.subspan(index * elementWords, elementWords);
}

CacheEditor::Resolved CacheEditor::Resolve(int objectId, int parameterId, int element) const
{
    const ResolvedElements all = ResolveElements(objectId, parameterId);
    Resolved resolved;
    resolved.lookup = all.lookup;
    resolved.parameter = all.parameter;
    resolved.words = all.Element(element);
    resolved.located = !resolved.words.empty();
    return resolved;
}

bool CacheEditor::SetDynamicFormat(int objectId, int parameterId, const FixedPointFormat& format) const
{
    const ObjectVersion* object = version_->FindObjectVersion(objectId);
    const ConfigParameter* parameter = object ? object->FindParameter(parameterId) : nullptr;
    if (parameter == nullptr || parameter->GetForm() != ParameterForm::DynamicFixedPoint) {
        return false;
    }
    const auto* dynamic = dynamic_cast<const ICachedParameter_FixedPoint_Dynamic*>(parameter);
    if (dynamic == nullptr) {
        return false;
    }
    dynamic->SetFormat(format);
    return true;
}

void CacheEditor::ReportAccessFailure(int objectId, int parameterId) const
{
    if (reporter_ != nullptr) {
        reporter_->Report(kReportSource, "Failed access of param ( " + Ids(objectId, parameterId) + " )",
                          IDriveReporter::kTrace);
    }
}

void CacheEditor::ReportSetFailure(int objectId, int parameterId, const std::string& value) const
{
    if (reporter_ != nullptr) {
        reporter_->Report(kReportSource,
                          "Failed set of param ( " + Ids(objectId, parameterId) + " ) with value " + value,
                          IDriveReporter::kTrace);
    }
}

void CacheEditor::ReportFieldAccessFailure(int objectId, int parameterId, unsigned field) const
{
    if (reporter_ != nullptr) {
        reporter_->Report(kReportSource,
                          "Failed access of field ( " + Ids(objectId, parameterId) + "," + std::to_string(field) + " )",
                          IDriveReporter::kTrace);
    }
}

void CacheEditor::ReportFieldSetFailure(int objectId, int parameterId, unsigned field, unsigned short value) const
{
    if (reporter_ != nullptr) {
        reporter_->Report(kReportSource,
                          "Failed set of field ( " + Ids(objectId, parameterId) + "," + std::to_string(field) +
                              " ) with value " + std::to_string(value),
                          IDriveReporter::kTrace);
    }
}

void CacheEditor::LogSetFailure(const char* what, int objectId)
{
    debugLog("!!  CacheEditor::setValue: " + std::string(what) + ". eObjectID is " + std::to_string(objectId) + "\n");
}

void CacheEditor::LogLookupFailure(int objectId, int parameterId)
{
    debugLog("!!  CacheEditor::setValue: lookupParameter failed. eObjectID = " + std::to_string(objectId) +
             ", uiParamID = " + std::to_string(static_cast<unsigned>(parameterId)) + "\n");
}

}  // namespace jov::motion::drive::config
