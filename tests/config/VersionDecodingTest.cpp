/*
 * Pins down how identification words read from a drive become version descriptors and target
 * variants. The decoders return false and fill an error text on unknown input; DecodeVersionIds
 * chains them in the order boot loader, protocol, interface and throws the first error instead.
 * Protocol versions also have an index, which EncodeProtocolVersion turns back into a type and
 * version word. Indexes, not the decoded numbers, identify a release, and several words may share
 * one index.
 */
#include "config/version/ProtocolVersions.h"
#include "config/version/VersionDecoding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace jov::motion::drive::config {
namespace {

// One input pair with the complete descriptor expected from it. The type carries major and minor
// in its two bytes for most rows, and the high byte of the version word is the patch: 0x0308 with
// 0x05AB is 3.8.5, the low byte AB being ignored. Index and name can lag behind the numbers:
// 0x0102 with 0x1234 decodes as 1.2.18 but keeps index 13, whose name says 1.1.8.
struct ProtocolCase {
    std::uint16_t type;
    std::uint16_t versionWord;
    bool recognised;
    int index;
    const char* name;
    int major;
    int minor;
    int patch;
};

// Every row names one decoding rule: the first generation's several types, types that accept any
// patch, the gap at 1.1.5, the boundaries of each release line and what lies past them.
constexpr ProtocolCase kProtocolCases[] = {
    {0x0000, 0x0000, true, 1, "KALMIR", 0, 1, 0},           {0x0004, 0x0300, true, 1, "KALMIR", 0, 1, 3},
    {0x1000, 0x0000, true, 1, "KALMIR", 0, 1, 0},           {0x0005, 0x0000, true, 2, "KALMIR 0.5", 0, 5, 0},
    {0x0007, 0x0000, true, 4, "KALMIR 0.7", 0, 7, 0},       {0x0100, 0x0900, true, 5, "KALMIR 1.0", 1, 0, 9},
    {0x0101, 0x0000, true, 6, "KALMIR 1.1.0", 1, 1, 0},     {0x0101, 0x0400, true, 10, "KALMIR 1.1.4", 1, 1, 4},
    {0x0101, 0x0500, false, -1, "Unknown", 0, 0, 0},        {0x0101, 0x0600, true, 11, "KALMIR 1.1.6", 1, 1, 6},
    {0x0101, 0x08FF, true, 13, "KALMIR 1.1.8", 1, 1, 8},    {0x0101, 0x0900, false, -1, "Unknown", 0, 0, 0},
    {0x0102, 0x1234, true, 13, "KALMIR 1.1.8", 1, 2, 0x12}, {0x0103, 0x0000, true, 13, "KALMIR 1.1.8", 1, 3, 0},
    {0x0200, 0x0000, true, 15, "KALMIR 2.0.0", 2, 0, 0},    {0x0200, 0x0600, true, 21, "KALMIR 2.0.6", 2, 0, 6},
    {0x0200, 0x0700, false, -1, "Unknown", 0, 0, 0},        {0x0201, 0x0000, true, 22, "KALMIR 2.1.0", 2, 1, 0},
    {0x0300, 0x0000, true, 23, "KALMIR 3.0.0", 3, 0, 0},    {0x0301, 0x0100, true, 25, "KALMIR 3.1.1", 3, 1, 1},
    {0x0302, 0x0100, true, 27, "KALMIR 3.2.1", 3, 2, 1},    {0x0303, 0x0000, true, 28, "KALMIR 3.3.0", 3, 3, 0},
    {0x0304, 0x0200, true, 31, "KALMIR 3.4.2", 3, 4, 2},    {0x0305, 0x0000, true, 32, "KALMIR 3.5.0", 3, 5, 0},
    {0x0306, 0x0200, true, 35, "KALMIR 3.6.2", 3, 6, 2},    {0x0307, 0x0000, true, 36, "KALMIR 3.7.0", 3, 7, 0},
    {0x0308, 0x0000, true, 37, "KALMIR 3.8.0", 3, 8, 0},    {0x0308, 0x05AB, true, 42, "KALMIR 3.8.5", 3, 8, 5},
    {0x0308, 0x0600, false, -1, "Unknown", 0, 0, 0},        {0x0309, 0x0000, false, -1, "Unknown", 0, 0, 0},
    {0x0400, 0x0000, false, -1, "Unknown", 0, 0, 0},
};

TEST(DecodeProtocolVersion, DecodesEveryReleaseLine)
{
    for (const ProtocolCase& c : kProtocolCases) {
        SCOPED_TRACE(testing::Message() << std::hex << "type 0x" << c.type << " word 0x" << c.versionWord);
        ProtocolVersionDescriptor descriptor;
        std::string error;
        EXPECT_EQ(DecodeProtocolVersion(c.type, c.versionWord, descriptor, error), c.recognised);
        // The fields are checked for unrecognised rows as well: a failed decode still fills the
        // descriptor, with index -1, the name "Unknown" and zeros.
        EXPECT_EQ(descriptor.index, c.index);
        EXPECT_EQ(descriptor.name, c.name);
        EXPECT_EQ(descriptor.major, c.major);
        EXPECT_EQ(descriptor.minor, c.minor);
        EXPECT_EQ(descriptor.patch, c.patch);
        // The error text is empty exactly when decoding succeeded.
        EXPECT_EQ(error.empty(), c.recognised);

        ProtocolVersionDescriptor packed;
        std::string packedError;
        // The type goes into the upper half, so 0x0308 and 0x0500 give 0x03080500. Casting before
        // the shift keeps the arithmetic in unsigned 32 bits instead of a promoted int.
        const auto word = static_cast<std::uint32_t>(c.type) << 16 | c.versionWord;
        EXPECT_EQ(DecodeProtocolVersion(word, packed, packedError), c.recognised);
        EXPECT_EQ(packed.index, c.index);
    }
}

TEST(DecodeProtocolVersion, UnknownPairNamesTypeAndWordInHex)
{
    ProtocolVersionDescriptor descriptor;
    std::string error;
    EXPECT_FALSE(DecodeProtocolVersion(0x0308, 0x0600, descriptor, error));
    // Type and word are printed as one number of eight lower-case digits. The zero padding matters
    // in the second case, where 0x00EF has to appear as 00ef.
    EXPECT_EQ(error, "Unknown Command Set ID (Main): 0x03080600");
    // The same string is passed again, so the new message must replace the old one and not be
    // appended to it.
    EXPECT_FALSE(DecodeProtocolVersion(0xABCD, 0x00EF, descriptor, error));
    EXPECT_EQ(error, "Unknown Command Set ID (Main): 0xabcd00ef");
}

TEST(DecodeProtocolVersion, EarlyTypeWithPatchKeepsCallersIndex)
{
    ProtocolVersionDescriptor descriptor;
    // Marker values that no decode would produce, so that an untouched field can be told from a
    // written one.
    descriptor.index = 77;
    descriptor.name = "caller";
    std::string error;
    // With patch 0 this type has index 2. With another patch the call still succeeds and fills in
    // the numbers, but leaves index and name alone, so a caller sees whatever it had put there.
    EXPECT_TRUE(DecodeProtocolVersion(0x0005, 0x0100, descriptor, error));
    EXPECT_EQ(descriptor.index, 77);
    EXPECT_EQ(descriptor.name, "caller");
    EXPECT_EQ(descriptor.minor, 5);
    EXPECT_EQ(descriptor.patch, 1);
    EXPECT_TRUE(error.empty());
}

TEST(EncodeProtocolVersion, EveryNamedIndexDecodesBackToItself)
{
    // Runs past both ends of the index range, so the unnamed values -1, 0 and the upper bound are
    // tried too.
    for (int index = -1; index <= kOpenUpperBound; ++index) {
        SCOPED_TRACE(index);
        std::uint16_t type = 0;
        std::uint16_t versionWord = 0;
        const bool named = !GetProtocolVersionName(index).empty();
        // Encoding must succeed for exactly those indexes that have a name; the two tables may not
        // drift apart.
        ASSERT_EQ(EncodeProtocolVersion(index, type, versionWord), named);
        if (!named) {
            continue;
        }
        ProtocolVersionDescriptor descriptor;
        std::string error;
        ASSERT_TRUE(DecodeProtocolVersion(type, versionWord, descriptor, error)) << error;
        // The round trip holds only when starting from an index. Starting from a type it would
        // not: 0x0000, 0x0004 and 0x1000 all decode to index 1.
        EXPECT_EQ(descriptor.index, index);
    }
    std::uint16_t type = 0;
    std::uint16_t versionWord = 0;
    ASSERT_TRUE(EncodeProtocolVersion(kLastProtocolVersion, type, versionWord));
    EXPECT_EQ(type, 0x0308);
    // Patch 5 sits in the high byte of the version word.
    EXPECT_EQ(versionWord, 0x0500);
}

TEST(ProtocolVersions, FortyOneNamesWithGapsAtZeroAndFourteen)
{
    int named = 0;
    for (int i = -1; i <= kOpenUpperBound; ++i) {
        named += GetProtocolVersionName(i).empty() ? 0 : 1;
    }
    // Indexes 1 to 42 without 14 make 41 names.
    EXPECT_EQ(named, 41);
    EXPECT_TRUE(GetProtocolVersionName(0).empty());
    EXPECT_TRUE(GetProtocolVersionName(14).empty());
    // The upper bound is exclusive, so it lies one past the last release and has no name.
    EXPECT_TRUE(GetProtocolVersionName(kOpenUpperBound).empty());
    EXPECT_EQ(GetProtocolVersionName(kFirstProtocolVersion), "KALMIR");
    EXPECT_EQ(GetProtocolVersionName(kLastProtocolVersion), "KALMIR 3.8.5");
}

TEST(DecodeBootloaderCommandSet, KnownIdsAndTheirNumbers)
{
    // Indexes are consecutive over the known ids and cannot be computed from them: 0x0102 is
    // missing, so 0x0103 has index 2.
    const struct {
        std::uint16_t id;
        int index;
    } known[] = {{0x0100, 0}, {0x0101, 1}, {0x0103, 2}, {0x0200, 3}, {0x0201, 4}, {0x0300, 5}};
    for (const auto& k : known) {
        VersionDescriptor descriptor;
        std::string error;
        ASSERT_TRUE(DecodeBootloaderCommandSet(k.id, descriptor, error));
        EXPECT_EQ(descriptor.index, k.index);
        EXPECT_EQ(descriptor.major, k.id >> 8);
        // The minor number is the low four bits: 0x0103 gives major 1 and minor 3.
        EXPECT_EQ(descriptor.minor, k.id & 0x0F);
    }
}

TEST(DecodeBootloaderCommandSet, UnknownIdResetsDescriptor)
{
    // Filled with old values on purpose, to show that a failure clears them and leaves no previous
    // version behind.
    VersionDescriptor descriptor{3, "old", 7, 7};
    std::string error;
    EXPECT_FALSE(DecodeBootloaderCommandSet(0x0102, descriptor, error));
    EXPECT_EQ(descriptor.index, -1);
    EXPECT_TRUE(descriptor.name.empty());
    EXPECT_EQ(descriptor.major, 0);
    EXPECT_EQ(error, "Unknown Command Set ID (Bootloader): 0x0102");
}

TEST(DecodeInterfaceId, MapsIdsToInterfaceVariants)
{
    // Several ids share a variant, for example 0, 1 and 15 all give variant 2, so the id cannot be
    // recovered from the list.
    const struct {
        std::uint16_t id;
        int variant;
    } known[] = {{0, 2}, {1, 2}, {15, 2}, {2, 0}, {3, 3}, {6, 3}, {16, 1}};
    for (const auto& k : known) {
        TargetVariantList list;
        std::string error;
        ASSERT_TRUE(DecodeInterfaceId(k.id, list, error));
        // One id contributes one pair, always for the interface target.
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list.front(), TargetVariant(kTargetInterface, k.variant));
    }
    TargetVariantList list;
    std::string error;
    EXPECT_FALSE(DecodeInterfaceId(7, list, error));
    EXPECT_TRUE(list.empty());
    // This message prints the id in decimal, unlike the hexadecimal ones of the other decoders.
    EXPECT_EQ(error, "Interface unknown: 7");
}

TEST(DecodeVersionIds, FillsAllThreeOrThrowsFirstFailure)
{
    VersionDescriptor bootloader;
    ProtocolVersionDescriptor protocol;
    TargetVariantList variants;
    // The arguments are boot-loader id, protocol type, version word and interface id. 0x0200 with
    // 0x0100 is 2.0.1, one index after the 15 of 2.0.0, and interface 16 is variant 1.
    DecodeVersionIds(0x0201, 0x0200, 0x0100, 16, &bootloader, protocol, variants);
    EXPECT_EQ(bootloader.index, 4);
    EXPECT_EQ(protocol.index, 16);
    ASSERT_EQ(variants.size(), 1u);
    EXPECT_EQ(variants.front(), TargetVariant(0, 1));

    // Without a boot-loader descriptor its id is not looked at.
    ProtocolVersionDescriptor second;
    TargetVariantList secondVariants;
    EXPECT_NO_THROW(DecodeVersionIds(0xFFFF, 0x0300, 0, 2, nullptr, second, secondVariants));
    EXPECT_EQ(second.index, 23);

    // The protocol fails first; the interface is then never decoded.
    TargetVariantList untouched;
    try {
        // The boot-loader id is valid here, so the gap at 1.1.5 is the first failure. The
        // untouched list shows that decoding stopped there.
        DecodeVersionIds(0x0100, 0x0101, 0x0500, 99, &bootloader, protocol, untouched);
        // Reached only if nothing was thrown. The explicit try block is used because the message
        // has to be compared as well as the type.
        FAIL() << "expected std::runtime_error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Unknown Command Set ID (Main): 0x01010500");
    }
    EXPECT_TRUE(untouched.empty());
}

}  // namespace
}  // namespace jov::motion::drive::config
