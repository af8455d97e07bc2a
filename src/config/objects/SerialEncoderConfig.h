#pragma once

#include "config/cache/ConfigObject.h"

#include <array>
#include <cstdint>
#include <functional>

namespace jov::motion::drive::config {
class CacheEditor;
}

namespace jov::motion::drive::config::config {

/// The motor feedback by a serial absolute encoder (BiSS-C, EnDat 2.2, Tamagawa, SSI), object
/// 126: commutation word, counts, motor values, the encoder's data layout, the reference frame
/// and the rated current.
///
/// The data layout is one packed bit record kept in two forms: up to protocol index 22 in the
/// 64-bit parameter 6 (Pre3_0Union), from index 23 on in the 32-bit parameters 7 to 9
/// (Post3_0Union). The static operations read and write single fields of it through a drive's
/// cache editor, choosing the form by the protocol index. A failed cache access gives false (the
/// editor reports it); a field that the layout's encoder type does not have reads as 0 and is not
/// written, which is no failure.
class SerialEncoderConfig : public ConfigObject {
public:
    static constexpr int kObjectId = 126;
    /// The last protocol index with the 64-bit form.
    static constexpr int kLastPre3_0Version = 22;

    /// The encoder type in the low four bits of the layout; any other value means no serial
    /// encoder. The 64-bit form knows types 1 to 3.
    enum class EncoderType : std::uint16_t { None = 0, BiSSC = 1, EnDat22 = 2, Tamagawa = 3, SSI = 4 };

    /// The layout read as little-endian 16-bit words w0, w1, ...; the fields stand at the same word
    /// and bit positions in both forms.
    template <int WordCount, int LastEncoderType>
    class Layout {
    public:
        std::uint16_t GetWord(int word) const { return words_.at(static_cast<std::size_t>(word)); }
        void SetWord(int word, std::uint16_t value) { words_.at(static_cast<std::size_t>(word)) = value; }

        EncoderType GetEncoderType() const { return static_cast<EncoderType>(Bits(0, 0, 4)); }
        /// Replaces bits 0-3 of w0 and keeps the rest.
        void SetEncoderType(EncoderType type) { SetBits(0, 0, 4, static_cast<std::uint16_t>(type)); }

        /// The single-turn data width.
        std::uint16_t GetFormatBits() const { return FieldOf(kAllTypes, 0, 4, 6); }
        void SetFormatBits(std::uint16_t value) { SetFieldOf(kAllTypes, 0, 4, 6, value); }
        std::uint16_t GetMultiTurnDataWidth() const { return FieldOf(kAllTypes, 0, 10, 6); }
        void SetMultiTurnDataWidth(std::uint16_t value) { SetFieldOf(kAllTypes, 0, 10, 6, value); }
        std::uint16_t GetSingleTurnReservedBits() const { return FieldOf(kReservedBitTypes, 1, 4, 3); }
        void SetSingleTurnReservedBits(std::uint16_t value) { SetFieldOf(kReservedBitTypes, 1, 4, 3, value); }
        std::uint16_t GetMultiTurnReservedBits() const { return FieldOf(kReservedBitTypes, 1, 7, 3); }
        void SetMultiTurnReservedBits(std::uint16_t value) { SetFieldOf(kReservedBitTypes, 1, 7, 3, value); }
        /// The single-turn data width minus the single-turn resolution.
        std::uint16_t GetSingleTurnShift() const { return FieldOf(kAllTypes, 1, 10, 5); }
        void SetSingleTurnShift(std::uint16_t value) { SetFieldOf(kAllTypes, 1, 10, 5, value); }
        /// The single-turn plus the multi-turn resolution.
        std::uint16_t GetTotalResolution() const { return FieldOf(kAllTypes, 2, 0, 5); }
        void SetTotalResolution(std::uint16_t value) { SetFieldOf(kAllTypes, 2, 0, 5, value); }

    protected:
        std::array<std::uint16_t, WordCount> words_{};

    private:
        static constexpr int kAllTypes = LastEncoderType;
        static constexpr int kReservedBitTypes = 2;  // BiSS-C and EnDat 2.2

        std::uint16_t Bits(int word, int first, int count) const
        {
            return static_cast<std::uint16_t>((words_[static_cast<std::size_t>(word)] >> first) & ((1u << count) - 1u));
        }
        void SetBits(int word, int first, int count, std::uint16_t value)
        {
            const auto mask = static_cast<std::uint16_t>(((1u << count) - 1u) << first);
            auto& w = words_[static_cast<std::size_t>(word)];
            w = static_cast<std::uint16_t>((w & ~mask) | ((value << first) & mask));
        }
        bool HasField(int lastType) const
        {
            const auto type = static_cast<int>(GetEncoderType());
            return type >= 1 && type <= lastType;
        }
        std::uint16_t FieldOf(int lastType, int word, int first, int count) const
        {
            return HasField(lastType) ? Bits(word, first, count) : 0;
        }
        void SetFieldOf(int lastType, int word, int first, int count, std::uint16_t value)
        {
            if (HasField(lastType)) {
                SetBits(word, first, count, value);
            }
        }
    };

    /// The form up to protocol index 22: w0 to w3 are the 16-bit quarters of parameter 6, lowest
    /// first.
    class Pre3_0Union : public Layout<4, 3> {
    public:
        Pre3_0Union() = default;
        explicit Pre3_0Union(std::uint64_t parameter6);
        std::uint64_t GetParameter6() const;
    };

    /// The form from protocol index 23 on: w0 and w1 are the halves of parameter 7, low half first,
    /// w2 and w3 those of parameter 8, w4 and w5 those of parameter 9.
    class Post3_0Union : public Layout<6, 4> {
    public:
        Post3_0Union() = default;
        Post3_0Union(std::uint32_t parameter7, std::uint32_t parameter8, std::uint32_t parameter9);
        /// Parameter 7 + index: 7, 8 or 9.
        std::uint32_t GetParameter(int parameterId) const;
    };

    using PreReader = std::function<std::uint16_t(const Pre3_0Union&)>;
    using PostReader = std::function<std::uint16_t(const Post3_0Union&)>;
    using PreWriter = std::function<void(Pre3_0Union&, std::uint16_t)>;
    using PostWriter = std::function<void(Post3_0Union&, std::uint16_t)>;
    using PreTypeWriter = std::function<void(Pre3_0Union&, EncoderType)>;
    using PostTypeWriter = std::function<void(Post3_0Union&, EncoderType)>;

    SerialEncoderConfig();

    // Generic access: read the form of the protocol index, apply the matching function, and (the
    // setters) write the form back, also when nothing changed. The post-3.0 form is written as
    // parameters 7, 8 and 9 in this order, stopping at the first failed write.
    static bool GetField(const CacheEditor& editor, int versionIndex, const PreReader& pre, const PostReader& post,
                         std::uint16_t& value);
    static bool SetField(CacheEditor& editor, int versionIndex, const PreWriter& pre, const PostWriter& post,
                         std::uint16_t value);
    static bool SetEncoderTypeField(CacheEditor& editor, int versionIndex, const PreTypeWriter& pre,
                                    const PostTypeWriter& post, EncoderType type);
    /// Read one form, whatever the drive's protocol index; the caller picks the form.
    static bool InspectPre3_0(const CacheEditor& editor, const std::function<void(const Pre3_0Union&)>& inspect);
    static bool InspectPost3_0(const CacheEditor& editor, const std::function<void(const Post3_0Union&)>& inspect);
    static bool ModifyPre3_0(CacheEditor& editor, const std::function<void(Pre3_0Union&)>& modify);
    static bool ModifyPost3_0(CacheEditor& editor, const std::function<void(Post3_0Union&)>& modify);

    // The fields. Setters keep the low bits of the value that fit the field.
    static bool GetEncoderType(const CacheEditor& editor, int versionIndex, EncoderType& type);
    static bool SetEncoderType(CacheEditor& editor, int versionIndex, EncoderType type);
    static bool GetFormatBits(const CacheEditor& editor, int versionIndex, std::uint16_t& value);
    static bool SetFormatBits(CacheEditor& editor, int versionIndex, std::uint16_t value);
    static bool GetMultiTurnDataWidth(const CacheEditor& editor, int versionIndex, std::uint16_t& value);
    static bool SetMultiTurnDataWidth(CacheEditor& editor, int versionIndex, std::uint16_t value);
    static bool GetSingleTurnReservedBits(const CacheEditor& editor, int versionIndex, std::uint16_t& value);
    static bool SetSingleTurnReservedBits(CacheEditor& editor, int versionIndex, std::uint16_t value);
    static bool GetMultiTurnReservedBits(const CacheEditor& editor, int versionIndex, std::uint16_t& value);
    static bool SetMultiTurnReservedBits(CacheEditor& editor, int versionIndex, std::uint16_t value);
    static bool GetSingleTurnShift(const CacheEditor& editor, int versionIndex, std::uint16_t& value);
    static bool SetSingleTurnShift(CacheEditor& editor, int versionIndex, std::uint16_t value);
    static bool GetTotalResolution(const CacheEditor& editor, int versionIndex, std::uint16_t& value);
    static bool SetTotalResolution(CacheEditor& editor, int versionIndex, std::uint16_t value);
    /// Clears the whole layout except the encoder type.
    static bool ResetEncoderLayout(CacheEditor& editor, int versionIndex);
};

}  // namespace jov::motion::drive::config::config
