#pragma once

#include "config/version/Version.h"

namespace jov::motion::drive::config {

/// Named sub-fields of one parameter's raw word. The typed kinds (FieldEditor_BitField) read and
/// write the fields; an object owns its editors.
class FieldEditor : public Version {
public:
    int GetParameterId() const noexcept { return parameterId_; }
    bool EditsParameter(int parameterId) const noexcept { return parameterId == parameterId_; }

protected:
    FieldEditor(int parameterId, VersionRange versions) noexcept : Version(versions), parameterId_(parameterId) {}

private:
    int parameterId_;
};

}  // namespace jov::motion::drive::config
