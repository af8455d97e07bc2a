#pragma once

#include "config/fields/FieldEditor.h"
#include "config/version/Version.h"

#include <memory>
#include <utility>
#include <vector>

namespace jov::motion::drive::config {

/// SAM structure ids run from 0 to kSAMStructIdCount - 1.
constexpr int kSAMStructIdCount = 1078;

/// One parameter of a SAM structure: an id with its own protocol versions and target-variant
/// rules. Unlike a configuration parameter it has no words in the value cache.
class StructParameter : public Version {
public:
    StructParameter(int parameterId, VersionRange versions) noexcept : Version(versions), parameterId_(parameterId) {}

    int GetParameterId() const noexcept { return parameterId_; }

private:
    int parameterId_;
};

/// A structure parameter whose values are of type T.
template <class T>
class SAMParameter : public StructParameter {
public:
    using ValueType = T;
    using StructParameter::StructParameter;
};

/// A numbered set of versioned parameters and field editors, the lighter sibling of a
/// configuration object: no word layout, no cache storage, no transfer. One prototype per
/// structure id lives in the SAMStructRegistry; a drive keeps what its version supports in a
/// StructVersion.
class SAMStruct : public Version {
public:
    using ParameterList = std::vector<std::unique_ptr<StructParameter>>;
    using FieldEditorList = std::vector<std::unique_ptr<FieldEditor>>;

    SAMStruct(int structId, VersionRange versions) noexcept : Version(versions), structId_(structId) {}

    int GetStructId() const noexcept { return structId_; }
    const ParameterList& GetParameters() const noexcept { return parameters_; }
    const FieldEditorList& GetFieldEditors() const noexcept { return fieldEditors_; }

protected:
    template <class P, class... Args>
    P& AddParameter(Args&&... args)
    {
        auto parameter = std::make_unique<P>(std::forward<Args>(args)...);
        P& added = *parameter;
        parameters_.push_back(std::move(parameter));
        return added;
    }

    template <class E, class... Args>
    E& AddFieldEditor(Args&&... args)
    {
        auto editor = std::make_unique<E>(std::forward<Args>(args)...);
        E& added = *editor;
        fieldEditors_.push_back(std::move(editor));
        return added;
    }

private:
    ParameterList parameters_;
    FieldEditorList fieldEditors_;
    int structId_;
};

namespace sam {

/// The analog-output structure: one 16-bit parameter.
class AnalogOutputStruct : public SAMStruct {
public:
    static constexpr int kStructId = 1064;

    AnalogOutputStruct() : SAMStruct(kStructId, {1, 43})
    {
        AddParameter<SAMParameter<unsigned short>>(0, VersionRange{0, 43});
    }
};

}  // namespace sam

}  // namespace jov::motion::drive::config
