#pragma once

#include "config/values/ArrayParameter.h"
#include "config/values/CachedParameter.h"
#include "config/cache/ConfigVersion.h"
#include "config/fields/FieldEditor_BitField.h"
#include "config/cache/IDriveReporter.h"
#include "config/cache/ValueCache.h"

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <span>
#include <string>
#include <vector>

namespace jov::motion::drive::config {

class FixedPointFormat;

/// The one door through which the program reads and writes a drive's typed parameters in its
/// value cache, by object id, parameter id and, for array parameters, element index.
///
/// T must be exactly the parameter's value type (64-bit parameters use long long and
/// unsigned long long; std::int64_t is another type on this platform). An element index addresses
/// one element of an array parameter; any other parameter has element 0 only. Nothing outside the
/// parameter's own words is ever read or written.
///
/// No operation throws. A failure answers false, leaves the cache (set) or the output (get)
/// unchanged, is reported to the drive's reporter under "Configuration Model" (level 0) when
/// there is one, and failed sets also write a line to the debug log.
///
/// It must not outlive its configuration version and value cache. Each read or write of a
/// parameter's words holds the cache's lock (ValueCache::LockWords), so it may be used on one
/// thread while a link's worker copies replies into the same cache on another; a read-modify-write
/// (setField, ModifyValue) is two accesses, not one.
class CacheEditor {
public:
    CacheEditor(const ConfigVersion& version, ValueCache& cache, IDriveReporter* reporter) noexcept
        : version_(&version), cache_(&cache), reporter_(reporter)
    {}
    virtual ~CacheEditor() = default;

    CacheEditor(const CacheEditor&) = delete;
    CacheEditor& operator=(const CacheEditor&) = delete;

    const ConfigVersion& GetConfigVersion() const noexcept { return *version_; }
    ValueCache& GetValueCache() const noexcept { return *cache_; }
    IDriveReporter* GetReporter() const noexcept { return reporter_; }

    template <class T>
    bool getValue(int objectId, int parameterId, T& value, int element = 0) const;

    template <class T>
    bool setValue(int objectId, int parameterId, const T& value, int element = 0);

    /// As setValue, with the text a failure report gives the value made by `describe` (called only
    /// for a report): for a value whose own text form this layer cannot write, such as a storage
    /// record, whose fields only the storage layer knows.
    template <class T, class Describe>
    bool setValueDescribed(int objectId, int parameterId, const T& value, Describe&& describe);

    /// Reads elements 0 to values.size() - 1 of a parameter (a single value is element 0), as
    /// getValue reads each, with one look-up of the parameter. On a failure `values` may hold the
    /// elements read before it.
    template <class T>
    bool getValues(int objectId, int parameterId, std::span<T> values) const;

    /// Writes elements 0 to values.size() - 1 of a parameter, as setValue writes each, with one
    /// look-up; all or nothing: a refused element puts back the parameter's words as they were.
    template <class T>
    bool setValues(int objectId, int parameterId, std::span<const T> values);

    /// One field of a 16-bit (T = unsigned short) or 32-bit (T = unsigned int) parameter, through the
    /// parameter's field editor.
    template <class T>
    bool getField(int objectId, int parameterId, unsigned field, unsigned short& value) const;

    template <class T>
    bool setField(int objectId, int parameterId, unsigned field, unsigned short value);

    /// Reads the value into a default-constructed T, lets `modify` change it (false stops) and
    /// writes it back. For whole records that are edited in place.
    template <class T, class Modify>
    bool ModifyValue(int objectId, int parameterId, Modify&& modify);

    /// Replaces the format of a parameter whose format is chosen at run time; false, without a
    /// report, for any other parameter.
    bool SetDynamicFormat(int objectId, int parameterId, const FixedPointFormat& format) const;

    enum class Lookup { Found, NotFound, NoArrayFace };

    /// A parameter found once: what it is and where its words lie, for callers that check, read
    /// or write the same parameter in turn (the parameter is looked up by one search). Valid while
    /// the editor's version and cache are.
    struct ResolvedElements {
        int objectId = -1;
        int parameterId = -1;
        Lookup lookup = Lookup::NotFound;
        const ConfigParameter* declared = nullptr;   ///< the parameter as declared (the array itself)
        const ConfigParameter* parameter = nullptr;  ///< the element parameter for arrays
        int elements = 1;                            ///< the array's element count; 1 for a single value
        std::span<std::uint16_t> words;              ///< all the parameter's words
        std::size_t elementWords = 0;
        bool located = false;

        /// The words of one element; empty when the parameter has no such element.
        std::span<std::uint16_t> Element(int element) const;
    };
    ResolvedElements ResolveElements(int objectId, int parameterId) const;

    /// An object found once, for callers that resolve several of its parameters in turn. Valid
    /// while the editor's version and cache are.
    struct ResolvedObject {
        int objectId = -1;
        const ObjectVersion* object = nullptr;  ///< null when the version lacks the object
        std::span<std::uint16_t> words;         ///< the object's words, when placed
        bool placed = false;                    ///< the cache holds the object with this version's layout
    };
    ResolvedObject ResolveObject(int objectId) const;
    /// As ResolveElements(objectId, parameterId), within an object resolved already.
    ResolvedElements ResolveElements(const ResolvedObject& object, int parameterId) const;

    /// getValues and setValues of a parameter resolved already.
    template <class T>
    bool getValues(const ResolvedElements& resolved, std::span<T> values) const;
    template <class T>
    bool setValues(const ResolvedElements& resolved, std::span<const T> values);

private:
    struct Resolved {
        Lookup lookup = Lookup::NotFound;
        const ConfigParameter* parameter = nullptr;  ///< the element parameter for arrays
        std::span<std::uint16_t> words;              ///< the addressed value's words
        bool located = false;
    };

    Resolved Resolve(int objectId, int parameterId, int element) const;

    void ReportAccessFailure(int objectId, int parameterId) const;
    void ReportSetFailure(int objectId, int parameterId, const std::string& value) const;
    void ReportFieldAccessFailure(int objectId, int parameterId, unsigned field) const;
    void ReportFieldSetFailure(int objectId, int parameterId, unsigned field, unsigned short value) const;
    static void LogSetFailure(const char* what, int objectId);
    static void LogLookupFailure(int objectId, int parameterId);

    template <class T>
    static std::string ValueText(const T& value);
    template <class T, class Describe>
    bool Store(int objectId, int parameterId, const T& value, int element, const Describe& describe);

    const ConfigVersion* version_;
    ValueCache* cache_;
    IDriveReporter* reporter_;
};

template <class T>
bool CacheEditor::getValue(int objectId, int parameterId, T& value, int element) const
{
    const Resolved resolved = Resolve(objectId, parameterId, element);
    if (resolved.lookup == Lookup::NoArrayFace) {
        return false;
    }
    const auto* typed = AsCachedParameter<T>(resolved.parameter);
    bool loaded = false;
    if (typed != nullptr && resolved.located) {
        const auto words = cache_->LockWords();
        loaded = typed->loadValue(resolved.words, value);
    }
    if (!loaded) {
        ReportAccessFailure(objectId, parameterId);
        return false;
    }
    return true;
}

template <class T>
bool CacheEditor::setValue(int objectId, int parameterId, const T& value, int element)
{
    return Store(objectId, parameterId, value, element, [&value] { return ValueText(value); });
}

template <class T, class Describe>
bool CacheEditor::setValueDescribed(int objectId, int parameterId, const T& value, Describe&& describe)
{
    return Store(objectId, parameterId, value, 0, describe);
}

template <class T, class Describe>
bool CacheEditor::Store(int objectId, int parameterId, const T& value, int element, const Describe& describe)
{
    const Resolved resolved = Resolve(objectId, parameterId, element);
    if (resolved.lookup == Lookup::NoArrayFace) {
        return false;
    }
    if (resolved.lookup == Lookup::NotFound) {
        LogLookupFailure(objectId, parameterId);
        ReportSetFailure(objectId, parameterId, describe());
        return false;
    }
    const auto* typed = AsCachedParameter<T>(resolved.parameter);
    if (typed == nullptr || !resolved.located) {
        if (typed == nullptr) {
            LogSetFailure("value did not cast to required T type", objectId);
        }
        LogSetFailure("locateValue failed", objectId);
        ReportSetFailure(objectId, parameterId, describe());
        return false;
    }
    bool stored = false;
    {
        const auto words = cache_->LockWords();
        stored = typed->storeValue(value, resolved.words);
    }
    if (!stored) {
        // A refused value is the caller's to handle; it is not a fault of the configuration.
        LogSetFailure("storeValue failed", objectId);
        return false;
    }
    return true;
}

template <class T>
bool CacheEditor::getValues(int objectId, int parameterId, std::span<T> values) const
{
    return getValues(ResolveElements(objectId, parameterId), values);
}

template <class T>
bool CacheEditor::getValues(const ResolvedElements& resolved, std::span<T> values) const
{
    const int objectId = resolved.objectId;
    const int parameterId = resolved.parameterId;
    if (resolved.lookup == Lookup::NoArrayFace) {
        return false;
    }
    const auto* typed = AsCachedParameter<T>(resolved.parameter);
    bool loaded = typed != nullptr;
    {
        const auto lock = cache_->LockWords();
        for (std::size_t i = 0; loaded && i < values.size(); ++i) {
            const std::span<std::uint16_t> words = resolved.Element(static_cast<int>(i));
            loaded = !words.empty() && typed->loadValue(words, values[i]);
        }
    }
    if (!loaded) {
        ReportAccessFailure(objectId, parameterId);
        return false;
    }
    return true;
}

template <class T>
bool CacheEditor::setValues(int objectId, int parameterId, std::span<const T> values)
{
    return setValues(ResolveElements(objectId, parameterId), values);
}

template <class T>
bool CacheEditor::setValues(const ResolvedElements& resolved, std::span<const T> values)
{
    const int objectId = resolved.objectId;
    const int parameterId = resolved.parameterId;
    if (resolved.lookup == Lookup::NoArrayFace) {
        return false;
    }
    const auto* typed = AsCachedParameter<T>(resolved.parameter);
    if (resolved.lookup == Lookup::NotFound || typed == nullptr || !resolved.located) {
        // The one-value path reports and logs the failure as it always has.
        return !values.empty() && setValue<T>(objectId, parameterId, values.front());
    }
    // One value is stored whole or not at all by itself; more are put back together.
    std::size_t refused = values.size();
    bool missing = false;
    {
        const auto lock = cache_->LockWords();
        std::vector<std::uint16_t> previous;
        if (values.size() > 1) {
            previous.assign(resolved.words.begin(), resolved.words.end());
        }
        for (std::size_t i = 0; i < values.size(); ++i) {
            const std::span<std::uint16_t> words = resolved.Element(static_cast<int>(i));
            if (words.empty() || !typed->storeValue(values[i], words)) {
                std::copy(previous.begin(), previous.end(), resolved.words.begin());
                refused = i;
                missing = words.empty();
                break;
            }
        }
    }
    if (refused == values.size()) {
        return true;
    }
    if (missing) {
        LogSetFailure("locateValue failed", objectId);
        ReportSetFailure(objectId, parameterId, ValueText(values[refused]));
    } else {
        LogSetFailure("storeValue failed", objectId);
    }
    return false;
}

template <class T>
bool CacheEditor::getField(int objectId, int parameterId, unsigned field, unsigned short& value) const
{
    const ObjectVersion* object = version_->FindObjectVersion(objectId);
    const auto* editor =
        dynamic_cast<const FieldEditor_BitField<T>*>(object ? object->FindFieldEditor(parameterId) : nullptr);
    T word{};
    unsigned short fieldValue = 0;
    if (editor == nullptr || !getValue<T>(objectId, parameterId, word) || !editor->GetField(field, word, fieldValue)) {
        ReportFieldAccessFailure(objectId, parameterId, field);
        return false;
    }
    value = fieldValue;
    return true;
}

template <class T>
bool CacheEditor::setField(int objectId, int parameterId, unsigned field, unsigned short value)
{
    const ObjectVersion* object = version_->FindObjectVersion(objectId);
    const auto* editor =
        dynamic_cast<const FieldEditor_BitField<T>*>(object ? object->FindFieldEditor(parameterId) : nullptr);
    T word{};
    if (editor == nullptr || !getValue<T>(objectId, parameterId, word) || !editor->SetField(field, word, value) ||
        !setValue<T>(objectId, parameterId, word)) {
        ReportFieldSetFailure(objectId, parameterId, field, value);
        return false;
    }
    return true;
}

template <class T, class Modify>
bool CacheEditor::ModifyValue(int objectId, int parameterId, Modify&& modify)
{
    T value{};
    if (!getValue<T>(objectId, parameterId, value) || !modify(value)) {
        return false;
    }
    return setValue<T>(objectId, parameterId, value);
}

template <class T>
std::string CacheEditor::ValueText(const T& value)
{
    if constexpr (requires(std::ostream & os) { os << value; }) {
        std::ostringstream os;
        os << value;
        return os.str();
    } else if constexpr (requires { value.size(); }) {
        return std::to_string(value.size()) + " bytes";
    } else if constexpr (requires { value.bytes.size(); }) {
        // A record image set without its text form (setValueDescribed gives that).
        return std::to_string(value.bytes.size()) + " bytes";
    } else {
        return {};
    }
}

}  // namespace jov::motion::drive::config
