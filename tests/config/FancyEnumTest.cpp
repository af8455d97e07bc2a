#include "config/support/FancyEnum.h"

#include <gtest/gtest.h>

#include <sstream>

namespace JOV_SHARED::ENUM {
namespace {

enum class E_FileType : unsigned short { Firmware = 4, Configuration = 8 };
enum E_Rate { Fastest = 0, Slowest = 14 };
enum E_Signal : unsigned char { FirstSignal = 0, LastSignal = 200 };
enum E_Byte : unsigned char { ByteLow = 0, ByteHigh = 255 };

using FileType = FancyEnum<E_FileType, E_FileType::Firmware, E_FileType::Configuration, unsigned short>;
using Rate = FancyEnum<E_Rate, Fastest, Slowest, int>;
using Signal = FancyEnum<E_Signal, FirstSignal, LastSignal, unsigned char>;
using FullByte = FancyEnum<E_Byte, ByteLow, ByteHigh, unsigned char>;

TEST(FancyEnumTest, AcceptsExactlyItsRange)
{
    const FileType fileType;
    EXPECT_FALSE(fileType.IsValid(3));
    EXPECT_TRUE(fileType.IsValid(4));
    EXPECT_TRUE(fileType.IsValid(8));
    EXPECT_FALSE(fileType.IsValid(9));
    EXPECT_FALSE(fileType.IsValid(65536 + 4));

    const Rate rate;
    EXPECT_FALSE(rate.IsValid(-1));
    EXPECT_TRUE(rate.IsValid(0));
    EXPECT_TRUE(rate.IsValid(14));
    EXPECT_FALSE(rate.IsValid(15));
}

TEST(FancyEnumTest, SettingAnOutOfRangeValueThrowsAndKeepsTheOldValue)
{
    Rate rate(E_Rate::Slowest);
    rate.Set(3);
    try {
        rate.Set(15);
        FAIL() << "15 accepted";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Invalid Enumeration Value: 15");
    }
    EXPECT_EQ(rate.Get(), 3);

    // A drive word that does not fit a byte must not be narrowed into a valid value.
    Signal signal;
    try {
        signal.Set(261);
        FAIL() << "261 accepted";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Invalid Enumeration Value: 261");
    }
    EXPECT_EQ(signal.Get(), 0);

    FileType fileType;
    fileType.Set(E_FileType::Configuration);
    EXPECT_EQ(fileType.Get(), 8);
    EXPECT_THROW(fileType.Set(-1), std::invalid_argument);
}

TEST(FancyEnumTest, StepsStayWithinTheRange)
{
    const FileType fileType;
    EXPECT_EQ(fileType.Prev(4), 4);
    EXPECT_EQ(fileType.Prev(5), 4);
    EXPECT_EQ(fileType.Next(7), 8);
    EXPECT_EQ(fileType.Next(8), 8);

    const FullByte fullByte;
    EXPECT_EQ(fullByte.Next(255), 255);
    EXPECT_EQ(fullByte.Prev(0), 0);

    EXPECT_TRUE(fileType.Less(4, 5));
    EXPECT_FALSE(fileType.Greater(4, 5));
}

TEST(FancyEnumTest, CloneIsIndependent)
{
    Rate original;
    original.Set(5);
    const std::unique_ptr<Rate> copy = original.Clone();
    copy->Set(6);
    EXPECT_EQ(original.Get(), 5);
    EXPECT_EQ(copy->Get(), 6);
}

TEST(FancyEnumTest, PrintsNumbersEvenForByteStorage)
{
    const Signal signal;
    std::ostringstream text;
    signal.Print(text, 65) << '|';
    EXPECT_EQ(text.str(), "65|");
}

// A named wrapper with texts, as the program's enumerations have them.
class C_FileType : public FileType {
public:
    std::unique_ptr<FileType> Clone() const override { return std::make_unique<C_FileType>(*this); }
    std::ostream& Print(std::ostream& stream, unsigned short value) const override
    {
        return stream << (value == 4 ? "Firmware" : "Other");
    }
};

TEST(FancyEnumTest, WrappersReplacePrintingAndCloning)
{
    C_FileType wrapper;
    wrapper.Set(4);
    const std::unique_ptr<FileType> clone = wrapper.Clone();
    std::ostringstream text;
    clone->Print(text, clone->Get());
    EXPECT_EQ(text.str(), "Firmware");
    EXPECT_NE(dynamic_cast<C_FileType*>(clone.get()), nullptr);
}

}  // namespace
}  // namespace JOV_SHARED::ENUM
