#pragma once

#include "config/version/Version.h"

#include <typeinfo>

namespace jov::motion::drive::config {

class FixedPointFormat;

/// How a parameter's value is held in its cache words; the number is the drive catalogue's code.
enum class ParameterForm : int {
    FixedPoint = 0,
    Text = 1,
    Block = 2,
    Native = 3,
    Array = 4,
    DynamicFixedPoint = 5,  ///< fixed point with a format chosen at run time
};

/// One parameter of a configuration object. The typed forms (CachedParameter_*) say how its value
/// is encoded in its run of 16-bit cache words.
class ConfigParameter : public Version {
public:
    int GetParameterId() const noexcept { return parameterId_; }
    ParameterForm GetForm() const noexcept { return form_; }
    /// 0, or a key shared by neighbouring parameters that make up one sub-index of the drive object.
    int GetGroupKey() const noexcept { return groupKey_; }

    /// The number of 16-bit words the value occupies in the cache.
    virtual int GetWordCount() const = 0;
    /// The parameter's fixed-point format; null for text, block and array parameters.
    virtual const FixedPointFormat* GetFormat() const { return nullptr; }
    /// The type of the value the parameter's typed form holds (T of CachedParameter<T>).
    virtual const std::type_info& GetValueType() const noexcept { return typeid(void); }

protected:
    ConfigParameter(int parameterId, VersionRange versions, ParameterForm form, int groupKey) noexcept
        : Version(versions), parameterId_(parameterId), form_(form), groupKey_(groupKey)
    {}

private:
    int parameterId_;
    ParameterForm form_;
    int groupKey_;
};

}  // namespace jov::motion::drive::config
