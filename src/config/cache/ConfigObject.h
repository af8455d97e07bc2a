#pragma once

#include "config/cache/ConfigParameter.h"
#include "config/fields/FieldEditor.h"
#include "config/values/ParamValidator.h"
#include "config/version/Version.h"

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace jov::motion::drive::config {

class CacheEditor;

enum class ObjectAccess : int { ReadWrite = 0, ReadOnly = 1, WriteOnly = 2 };

constexpr int kNoCanOpenIndex = -1;
/// The one object whose drive requests the command sets build specially (the COB-ID configuration).
constexpr int kSpecialCanOpenIndex = -2;

/// The constant facts a configuration-object class declares about itself.
struct ObjectDeclaration {
    int objectId = 0;
    ObjectAccess access = ObjectAccess::ReadWrite;
    VersionRange versions = {};
    int canOpenIndex = kNoCanOpenIndex;
    bool stored = false;      ///< belongs to the stored configuration read and written as a whole
    bool dataObject = false;  ///< one of the data records
};

/// One kind of drive object: a group of parameters under one native object id. Each kind is a
/// class whose constructor declares everything; one prototype per class serves every drive, and
/// prototypes never change after construction. Declaring a class:
///
///   class ExampleConfig : public ConfigObject {
///    public:
///     ExampleConfig()
///         : ConfigObject({.objectId = 3, .versions = {0, 43}, .canOpenIndex = 0x2003, .stored = true}) {
///       Add<CachedParameter_Native<std::uint16_t>>(0, {0, 43});
///       Add<CachedParameter_FixedPoint<double>>(1, {0, 43}, FixedPointFormat::Get(true, 32, 16), 0,
///                                               MakeNumericRange(0.0, 100.0));
///       AddEach<CachedParameter_Native<std::int16_t>>(2, 5, {0, 43}, 0, MakeNumericRange<short>(-10, 10));
///       AddParameterTargetVariant({0, 1}, kTargetRunMode, kAnyVariant);
///       AddFieldEditor<FieldEditor_BitMap<unsigned short>>(0, std::vector{0, 8});
///     }
///   };
///
/// The order of the parameters is the order of their words in the object's cache image.
class ConfigObject : public Version {
public:
    using ParameterList = std::vector<std::unique_ptr<ConfigParameter>>;
    using FieldEditorList = std::vector<std::unique_ptr<FieldEditor>>;

    int GetObjectId() const noexcept { return declaration_.objectId; }
    ObjectAccess GetAccess() const noexcept { return declaration_.access; }
    const ParameterList& GetParameters() const noexcept { return parameters_; }
    const FieldEditorList& GetFieldEditors() const noexcept { return fieldEditors_; }

    /// The object's own test, and at least one of its parameters is supported too.
    bool isSupported(int versionIndex, const TargetVariantList& driveVariants) const override;

    /// The CANopen index; kNoCanOpenIndex when there is none, kSpecialCanOpenIndex for the COB-ID object.
    virtual int GetIndex() const { return declaration_.canOpenIndex; }
    virtual bool IsStored() const { return declaration_.stored; }
    virtual bool IsDataObject() const { return declaration_.dataObject; }
    /// True when only some parameters are exchanged at a time (the process-data mapping objects).
    virtual bool HasVariableParameterSet() const { return false; }
    /// The first parameter id from which process-data requests are built.
    virtual int FirstExchangeParameter(bool read) const;
    /// The ids that must be exchanged before the others; none by default.
    virtual void GetLeadingParameters(std::vector<int>& ids) const { ids.clear(); }
    /// For objects with a variable parameter set: whether a parameter is exchanged now, as the
    /// values in the drive's cache decide. Every parameter is, by default.
    virtual bool IsParameterActive(int parameterId, const CacheEditor& editor) const;

protected:
    explicit ConfigObject(const ObjectDeclaration& declaration) noexcept
        : Version(declaration.versions), declaration_(declaration)
    {}

    /// Creates a parameter of form P (the id and versions, then P's own constructor arguments) and
    /// appends it.
    template <class P, class... Args>
    P& Add(int parameterId, VersionRange versions, Args&&... args)
    {
        auto parameter = std::make_unique<P>(parameterId, versions, std::forward<Args>(args)...);
        P& added = *parameter;
        parameters_.push_back(std::move(parameter));
        return added;
    }

    /// Appends one parameter of form P for each id from firstId to lastId, all alike; each gets its
    /// own copy of a validator given among the arguments.
    template <class P, class... Args>
    void AddEach(int firstId, int lastId, VersionRange versions, const Args&... args)
    {
        for (int id = firstId; id <= lastId; ++id) {
            Add<P>(id, versions, CopyArgument(args)...);
        }
    }

    /// Adds the rule (target, variant) to each parameter whose id is listed.
    void AddParameterTargetVariant(std::initializer_list<int> parameterIds, int target, int variant);
    /// Adds the rule (target, variant) to every parameter declared so far.
    void AddTargetVariantToEachParameter(int target, int variant);

    template <class E, class... Args>
    E& AddFieldEditor(int parameterId, Args&&... args)
    {
        auto editor = std::make_unique<E>(parameterId, std::forward<Args>(args)...);
        E& added = *editor;
        fieldEditors_.push_back(std::move(editor));
        return added;
    }

private:
    template <class T>
    static const T& CopyArgument(const T& argument)
    {
        return argument;
    }
    template <class V>
    static std::unique_ptr<ParamValidator<V>> CopyArgument(const std::unique_ptr<ParamValidator<V>>& validator)
    {
        return validator ? validator->Clone() : nullptr;
    }

    ObjectDeclaration declaration_;
    ParameterList parameters_;
    FieldEditorList fieldEditors_;
};

}  // namespace jov::motion::drive::config
