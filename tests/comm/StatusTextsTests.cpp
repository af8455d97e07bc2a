/*
 * Pins the texts given out for status codes: the tables, the programmatic names of the status
 * classes and the phrase built from a status and its detail word. The table entries are compared
 * letter for letter, so any change to a checked spelling fails here. A code outside the named
 * range still yields a text, one that carries the number.
 */
#include "comm/StatusTexts.h"

#include <gtest/gtest.h>

namespace jov::motion::host::comm {
namespace {

TEST(StatusTextsTest, TablesKeepTheirSpelling)
{
    EXPECT_EQ(SdoStatusTexts[11], "Command Error");
    EXPECT_EQ(SdoStatusTexts[13], "No reply");
    EXPECT_EQ(NetworkStateTexts[4], "Reset");
    EXPECT_EQ(DataLinkErrorTexts[2], "Message Frame ErrorNo valid start of header marker found");
    // The three escaped bytes are the UTF-8 form of the apostrophe U+2019; the last escape ends at
    // the t, which is no hex digit.
    EXPECT_EQ(DataLinkErrorTexts[5], "The communication channel doesn\xE2\x80\x99t have access to the command");
    EXPECT_EQ(DataLinkErrorTexts[10], "");
    EXPECT_EQ(CommandErrorTexts[4], "Command processor busy");
    EXPECT_EQ(CommandErrorTexts[10], "Command Processor busy");
    EXPECT_EQ(ApplicationErrorTexts[2], "Verify failed: Non-negative parameter");
    EXPECT_EQ(ApplicationErrorTexts[27], "Data mismatch");
    for (const auto* table :
         {&SdoStatusTexts[0], &DataLinkErrorTexts[0], &CommandErrorTexts[0], &ApplicationErrorTexts[0]})
        EXPECT_EQ(*table, "Success");
}

TEST(StatusTextsTest, ProgrammaticNamesOfTheStatusClasses)
{
    EXPECT_EQ(SdoStatusName(0), "SDO_OK");
    EXPECT_EQ(SdoStatusName(4), "SDO_SEQUENCE_FAULT");
    EXPECT_EQ(SdoStatusName(13), "SDO_NO_REPLY");
    // 13 is the last status with a name.
    EXPECT_EQ(SdoStatusName(14), "SDO status 14");
    EXPECT_EQ(SdoStatusName(-1), "SDO status -1");
}

TEST(StatusTextsTest, DetailWordsOfCommandAndApplicationErrors)
{
    struct Case {
        int status;
        int detail;
        const char* text;
    };
    // For status 11 a non-zero low nibble is a data-link error: 0x23 gives entry 3 and 0x0B gives
    // 11. With a low nibble of zero the high nibble is the command error, so 0x20 gives entry 2
    // and 0xD0 gives 13. Status 12 takes the whole detail as the application error, where 27 is
    // the last known one.
    const Case cases[] = {
        {11, 0x23, "Data-link/Transportation layer Error: Message header CRC error"},
        {11, 0x0B, "Data-link/Transportation layer Error: Unsupported error code 11"},
        {11, 0x20, "Command Index not supported"},
        {11, 0xC0, "Command failed to complete"},
        {11, 0xD0, "Unsupported error code 13"},
        {12, 5, "Parameter Verification or Process Error: Verify Failed: Parameter out of range"},
        {12, 28, "Parameter Verification or Process Error: Unsupported Application error code 28"},
        {12, -1, "Parameter Verification or Process Error: Unsupported Application error code -1"},
        {5, 0x23, ""},
        {1, 7, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DescribeStatusDetail(c.status, c.detail), c.text) << c.status << "/" << c.detail;
}

}  // namespace
}  // namespace jov::motion::host::comm
