#include "config/objects/SerialEncoderConfig.h"

#include "config/cache/CacheEditor.h"
#include "config/fields/FieldEditor_BitMap.h"
#include "config/objects/ParameterForms.h"

namespace jov::motion::drive::config::config {

using namespace forms;

SerialEncoderConfig::SerialEncoderConfig()
    : ConfigObject({.objectId = kObjectId,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {1, 43},
                    .canOpenIndex = 0x2074,
                    .stored = true})
{
    using FloatFixedPoint = CachedParameter_FixedPoint<float>;
    const FixedPointFormat& resistance = Signed(16, 12);
    const FixedPointFormat& inductance = Signed(16, 14);

    Add<U32>(0, {1, 43});  // commutation word
    Add<U32>(1, {1, 43}, 0, MakeNumericRange<std::uint32_t>(1, 1073741824));
    Add<FixedPoint>(2, {1, 43}, Unsigned(16, 8), 0, MakeNumericRange(1.0, 64.0));
    Add<FloatFixedPoint>(
        3, {1, 43}, resistance, 0,
        MakeNumericRange(static_cast<float>(resistance.GetResolution()), static_cast<float>(resistance.GetMaximum())));
    Add<FloatFixedPoint>(
        4, {1, 43}, inductance, 0,
        MakeNumericRange(static_cast<float>(inductance.GetResolution()), static_cast<float>(inductance.GetMaximum())));
    Add<U16>(5, {1, 43}, 0, MakeNumericRange<std::uint16_t>(0, 65535));
    Add<U64>(6, {1, 23});             // encoder data layout, pre-3.0 form
    AddEach<U32>(7, 9, {23, 43}, 1);  // encoder data layout, post-3.0 form (one group)
    Add<U16>(10, {1, 43});            // reference frame
    AddEach<I32>(11, 12, {1, 2});     // position offset and range
    AddEach<I32>(11, 12, {5, 8});
    AddEach<I32>(11, 12, {8, 23}, 2);
    AddEach<I32>(13, 14, {23, 43}, 3);  // reference frame positions
    AddEach<I32>(11, 12, {2, 5}, 4);
    Add<FixedPoint>(15, {2, 5}, Signed(16, 14), 0, MakeNumericRange(0.0, 1.0));  // motor rated current
    Add<FixedPoint>(15, {22, 43}, Signed(16, 14), 0, MakeNumericRange(0.0, 1.0));
    AddFieldEditor<FieldEditor_BitMap<unsigned short>>(10, std::vector{0, 1, 2, 5, 10});
}

// --- the two forms

SerialEncoderConfig::Pre3_0Union::Pre3_0Union(std::uint64_t parameter6)
{
    for (std::size_t i = 0; i < words_.size(); ++i) {
        words_[i] = static_cast<std::uint16_t>(parameter6 >> (16 * i));
    }
}

std::uint64_t SerialEncoderConfig::Pre3_0Union::GetParameter6() const
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < words_.size(); ++i) {
        value |= static_cast<std::uint64_t>(words_[i]) << (16 * i);
    }
    return value;
}

SerialEncoderConfig::Post3_0Union::Post3_0Union(std::uint32_t parameter7, std::uint32_t parameter8,
                                                std::uint32_t parameter9)
{
    const std::uint32_t parameters[] = {parameter7, parameter8, parameter9};
    for (std::size_t i = 0; i < 3; ++i) {
        words_[2 * i] = static_cast<std::uint16_t>(parameters[i]);
        words_[2 * i + 1] = static_cast<std::uint16_t>(parameters[i] >> 16);
    }
}

std::uint32_t SerialEncoderConfig::Post3_0Union::GetParameter(int parameterId) const
{
    const auto low = static_cast<std::size_t>(2 * (parameterId - 7));
    return static_cast<std::uint32_t>(words_.at(low)) | static_cast<std::uint32_t>(words_.at(low + 1)) << 16;
}

// --- reading and writing the forms through the cache

namespace {

using Pre3_0Union = SerialEncoderConfig::Pre3_0Union;
using Post3_0Union = SerialEncoderConfig::Post3_0Union;
constexpr int kObject = SerialEncoderConfig::kObjectId;
constexpr int kPre3_0Parameter = 6;
constexpr int kPost3_0Parameters[] = {7, 8, 9};

bool IsPost3_0(int versionIndex)
{
    return versionIndex > SerialEncoderConfig::kLastPre3_0Version;
}

bool Read(const CacheEditor& editor, Pre3_0Union& form)
{
    std::uint64_t parameter6 = 0;
    if (!editor.getValue(kObject, kPre3_0Parameter, parameter6)) {
        return false;
    }
    form = Pre3_0Union(parameter6);
    return true;
}

bool Read(const CacheEditor& editor, Post3_0Union& form)
{
    std::uint32_t values[3] = {};
    for (int i = 0; i < 3; ++i) {
        if (!editor.getValue(kObject, kPost3_0Parameters[i], values[i])) {
            return false;
        }
    }
    form = Post3_0Union(values[0], values[1], values[2]);
    return true;
}

bool Write(CacheEditor& editor, const Pre3_0Union& form)
{
    return editor.setValue(kObject, kPre3_0Parameter, form.GetParameter6());
}

bool Write(CacheEditor& editor, const Post3_0Union& form)
{
    for (int id : kPost3_0Parameters) {
        if (!editor.setValue(kObject, id, form.GetParameter(id))) {
            return false;  // the parameters before it stay written
        }
    }
    return true;
}

template <class Form, class Inspect>
bool InspectForm(const CacheEditor& editor, const Inspect& inspect)
{
    Form form;
    if (!Read(editor, form)) {
        return false;
    }
    inspect(form);
    return true;
}

template <class Form, class Modify>
bool ModifyForm(CacheEditor& editor, const Modify& modify)
{
    Form form;
    if (!Read(editor, form)) {
        return false;
    }
    modify(form);
    return Write(editor, form);
}

/// A field getter: one generic reader serves both forms.
template <class Reader>
bool GetLayoutField(const CacheEditor& editor, int versionIndex, std::uint16_t& value, const Reader& reader)
{
    return SerialEncoderConfig::GetField(editor, versionIndex, reader, reader, value);
}

template <class Writer>
bool SetLayoutField(CacheEditor& editor, int versionIndex, std::uint16_t value, const Writer& writer)
{
    return SerialEncoderConfig::SetField(editor, versionIndex, writer, writer, value);
}

}  // namespace

bool SerialEncoderConfig::GetField(const CacheEditor& editor, int versionIndex, const PreReader& pre,
                                   const PostReader& post, std::uint16_t& value)
{
    if (IsPost3_0(versionIndex)) {
        return InspectPost3_0(editor, [&](const Post3_0Union& form) { value = post(form); });
    }
    return InspectPre3_0(editor, [&](const Pre3_0Union& form) { value = pre(form); });
}

bool SerialEncoderConfig::SetField(CacheEditor& editor, int versionIndex, const PreWriter& pre, const PostWriter& post,
                                   std::uint16_t value)
{
    if (IsPost3_0(versionIndex)) {
        return ModifyPost3_0(editor, [&](Post3_0Union& form) { post(form, value); });
    }
    return ModifyPre3_0(editor, [&](Pre3_0Union& form) { pre(form, value); });
}

bool SerialEncoderConfig::SetEncoderTypeField(CacheEditor& editor, int versionIndex, const PreTypeWriter& pre,
                                              const PostTypeWriter& post, EncoderType type)
{
    if (IsPost3_0(versionIndex)) {
        return ModifyPost3_0(editor, [&](Post3_0Union& form) { post(form, type); });
    }
    return ModifyPre3_0(editor, [&](Pre3_0Union& form) { pre(form, type); });
}

bool SerialEncoderConfig::InspectPre3_0(const CacheEditor& editor,
                                        const std::function<void(const Pre3_0Union&)>& inspect)
{
    return InspectForm<Pre3_0Union>(editor, inspect);
}

bool SerialEncoderConfig::InspectPost3_0(const CacheEditor& editor,
                                         const std::function<void(const Post3_0Union&)>& inspect)
{
    return InspectForm<Post3_0Union>(editor, inspect);
}

bool SerialEncoderConfig::ModifyPre3_0(CacheEditor& editor, const std::function<void(Pre3_0Union&)>& modify)
{
    return ModifyForm<Pre3_0Union>(editor, modify);
}

bool SerialEncoderConfig::ModifyPost3_0(CacheEditor& editor, const std::function<void(Post3_0Union&)>& modify)
{
    return ModifyForm<Post3_0Union>(editor, modify);
}

// --- the fields

bool SerialEncoderConfig::GetEncoderType(const CacheEditor& editor, int versionIndex, EncoderType& type)
{
    std::uint16_t value = 0;
    if (!GetLayoutField(editor, versionIndex, value,
                        [](const auto& form) { return static_cast<std::uint16_t>(form.GetEncoderType()); })) {
        return false;
    }
    type = static_cast<EncoderType>(value);
    return true;
}

bool SerialEncoderConfig::SetEncoderType(CacheEditor& editor, int versionIndex, EncoderType type)
{
    const auto writer = [](auto& form, EncoderType t) { form.SetEncoderType(t); };
    return SetEncoderTypeField(editor, versionIndex, writer, writer, type);
}

bool SerialEncoderConfig::GetFormatBits(const CacheEditor& editor, int versionIndex, std::uint16_t& value)
{
    return GetLayoutField(editor, versionIndex, value, [](const auto& form) { return form.GetFormatBits(); });
}

bool SerialEncoderConfig::SetFormatBits(CacheEditor& editor, int versionIndex, std::uint16_t value)
{
    return SetLayoutField(editor, versionIndex, value, [](auto& form, std::uint16_t v) { form.SetFormatBits(v); });
}

bool SerialEncoderConfig::GetMultiTurnDataWidth(const CacheEditor& editor, int versionIndex, std::uint16_t& value)
{
    return GetLayoutField(editor, versionIndex, value, [](const auto& form) { return form.GetMultiTurnDataWidth(); });
}

bool SerialEncoderConfig::SetMultiTurnDataWidth(CacheEditor& editor, int versionIndex, std::uint16_t value)
{
    return SetLayoutField(editor, versionIndex, value,
                          [](auto& form, std::uint16_t v) { form.SetMultiTurnDataWidth(v); });
}

bool SerialEncoderConfig::GetSingleTurnReservedBits(const CacheEditor& editor, int versionIndex, std::uint16_t& value)
{
    return GetLayoutField(editor, versionIndex, value,
                          [](const auto& form) { return form.GetSingleTurnReservedBits(); });
}

bool SerialEncoderConfig::SetSingleTurnReservedBits(CacheEditor& editor, int versionIndex, std::uint16_t value)
{
    return SetLayoutField(editor, versionIndex, value,
                          [](auto& form, std::uint16_t v) { form.SetSingleTurnReservedBits(v); });
}

bool SerialEncoderConfig::GetMultiTurnReservedBits(const CacheEditor& editor, int versionIndex, std::uint16_t& value)
{
    return GetLayoutField(editor, versionIndex, value,
                          [](const auto& form) { return form.GetMultiTurnReservedBits(); });
}

bool SerialEncoderConfig::SetMultiTurnReservedBits(CacheEditor& editor, int versionIndex, std::uint16_t value)
{
    return SetLayoutField(editor, versionIndex, value,
                          [](auto& form, std::uint16_t v) { form.SetMultiTurnReservedBits(v); });
}

bool SerialEncoderConfig::GetSingleTurnShift(const CacheEditor& editor, int versionIndex, std::uint16_t& value)
{
    return GetLayoutField(editor, versionIndex, value, [](const auto& form) { return form.GetSingleTurnShift(); });
}

bool SerialEncoderConfig::SetSingleTurnShift(CacheEditor& editor, int versionIndex, std::uint16_t value)
{
    return SetLayoutField(editor, versionIndex, value, [](auto& form, std::uint16_t v) { form.SetSingleTurnShift(v); });
}

bool SerialEncoderConfig::GetTotalResolution(const CacheEditor& editor, int versionIndex, std::uint16_t& value)
{
    return GetLayoutField(editor, versionIndex, value, [](const auto& form) { return form.GetTotalResolution(); });
}

bool SerialEncoderConfig::SetTotalResolution(CacheEditor& editor, int versionIndex, std::uint16_t value)
{
    return SetLayoutField(editor, versionIndex, value, [](auto& form, std::uint16_t v) { form.SetTotalResolution(v); });
}

bool SerialEncoderConfig::ResetEncoderLayout(CacheEditor& editor, int versionIndex)
{
    EncoderType type = EncoderType::None;
    if (!GetEncoderType(editor, versionIndex, type)) {
        return false;
    }
    const auto reset = [type](auto& form, std::uint16_t) {
        form = std::remove_reference_t<decltype(form)>();
        form.SetEncoderType(type);
    };
    return SetLayoutField(editor, versionIndex, 0, reset);
}

}  // namespace jov::motion::drive::config::config
