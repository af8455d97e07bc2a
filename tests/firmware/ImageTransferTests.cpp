#include "FirmwareTestSupport.h"

#include "comm/IMessage.h"
#include "comm/MessageBuffer.h"
#include "firmware/download/ImageTransfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>

using namespace jov::motion::host;
using namespace jov::motion::host::FWDownload;
using namespace jov::motion::host::FWDownload::testing;

namespace {

struct SentMessage {
    std::uint16_t index;
    std::uint8_t subIndex;
    std::vector<std::uint8_t> bytes;
};

// A drive link that records what it is asked to write and refuses the request numbered
// `failAt` (counting from 0).
class RecordingLink : public comm::IMessageExecutor {
public:
    std::unique_ptr<Messages::ErrorMessage> Execute(Messages::IMessage* message) override
    {
        if (sent.size() == failAt) {
            return std::make_unique<Messages::ErrorMessage>("refused", Messages::ErrorMessage::RequestFailed, false,
                                                            message->GetIndex(), message->GetSubIndex(),
                                                            message->GetPayloadSize());
        }
        auto buffer = message->Serialize();
        sent.push_back({message->GetIndex(), message->GetSubIndex(),
                        std::vector<std::uint8_t>(buffer->GetData(), buffer->GetData() + buffer->GetSize())});
        return nullptr;
    }

    std::vector<SentMessage> sent;
    std::size_t failAt = SIZE_MAX;
};

struct TransferLines {
    std::vector<std::string> message;
    std::vector<std::string> verbose;
    TransferLog Log()
    {
        return {[this](const std::string& line) { message.push_back(line); },
                [this](const std::string& line) { verbose.push_back(line); }};
    }
};

std::string Bytes(std::size_t size)
{
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        data[i] = static_cast<char>(i * 7 + 1);
    }
    return data;
}

std::shared_ptr<const FileIFF> ReadImage(const HeaderFields& fields, const std::string& data)
{
    std::istringstream stream(ImageSection(fields, data));
    auto image = std::make_shared<const FileIFF>(stream);
    if (!stream) {
        throw std::runtime_error("fixture image does not read");
    }
    return image;
}

std::shared_ptr<const FileIFF> MainImage(std::size_t size, const std::string& transmission = "4096")
{
    return ReadImage(ImageFields(std::to_string(size)).Set("TRANSMISSION_SIZE_BYTES", transmission), Bytes(size));
}

}  // namespace

TEST(ImageTransfer, WritesWholeBlocksAndPadsTheLastWithZeros)
{
    const std::size_t size = 2 * kImageBlockSize + 100;
    const auto image = MainImage(size);
    RecordingLink link;
    TransferLines lines;

    ASSERT_TRUE(WriteImageBlocks(link, *image, lines.Log()));

    ASSERT_EQ(link.sent.size(), 3u);
    const std::string data = Bytes(size);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(link.sent[i].index, 0x2210);
        EXPECT_EQ(link.sent[i].subIndex, 6);  // main firmware of the first core
        ASSERT_EQ(link.sent[i].bytes.size(), kImageBlockSize);
    }
    EXPECT_EQ(std::memcmp(link.sent[2].bytes.data(), data.data() + 2 * kImageBlockSize, 100), 0);
    EXPECT_TRUE(std::all_of(link.sent[2].bytes.begin() + 100, link.sent[2].bytes.end(),
                            [](std::uint8_t byte) { return byte == 0; }));
    EXPECT_EQ(lines.message.back(), "Successfully Wrote Firmware Main 1.");
}

TEST(ImageTransfer, RefusesImagesItCannotWriteBeforeSendingAnything)
{
    struct Case {
        const char* what;
        std::shared_ptr<const FileIFF> image;
    };
    const Case cases[] = {
        {"block size 1024", MainImage(5000, "1024")},
        {"block size 0", MainImage(5000, "0")},
        {"no data", ReadImage(ImageFields("0"), "")},
    };
    for (const Case& refused : cases) {
        SCOPED_TRACE(refused.what);
        EXPECT_FALSE(CheckImageForTransfer(*refused.image).empty());
        RecordingLink link;
        TransferLines lines;
        EXPECT_FALSE(WriteImageBlocks(link, *refused.image, lines.Log()));
        EXPECT_TRUE(link.sent.empty());
        EXPECT_EQ(lines.message.back(), "Failed Writing Firmware.");
    }
    EXPECT_TRUE(CheckImageForTransfer(*MainImage(1)).empty());
}

TEST(ImageTransfer, ProgressEveryTwentyFiveBlocksAndTheFailedBlockIsNamed)
{
    {
        RecordingLink link;
        TransferLines lines;
        ASSERT_TRUE(WriteImageBlocks(link, *MainImage(24 * kImageBlockSize), lines.Log()));
        EXPECT_TRUE(lines.verbose.empty());
    }
    {
        RecordingLink link;
        TransferLines lines;
        ASSERT_TRUE(WriteImageBlocks(link, *MainImage(25 * kImageBlockSize), lines.Log()));
        EXPECT_EQ(lines.verbose, std::vector<std::string>{"Writing segment 25 of 25"});
    }
    {
        RecordingLink link;
        link.failAt = 0;
        TransferLines lines;
        EXPECT_FALSE(WriteImageBlocks(link, *MainImage(3 * kImageBlockSize), lines.Log()));
        EXPECT_EQ(lines.verbose, (std::vector<std::string>{"Failed writing segment 0", "Error: refused"}));
        EXPECT_EQ(lines.message.back(), "Failed Writing Firmware.");
    }
}

TEST(ImageTransfer, SessionIdsGoLittleEndianToTheirSubIndexes)
{
    const auto image = MainImage(10);  // session ids are hex: start 0x10, inter 0x20, end 0xFFFFFFFF
    RecordingLink link;
    TransferLines lines;
    ASSERT_TRUE(WriteSessionStart(link, *image, lines.Log()));
    ASSERT_TRUE(WriteSessionEnd(link, *image, lines.Log()));
    ASSERT_EQ(link.sent.size(), 2u);
    EXPECT_EQ(link.sent[0].subIndex, 2);
    EXPECT_EQ(link.sent[0].bytes, (std::vector<std::uint8_t>{0x10, 0, 0x20, 0, 0, 0, 0xFF, 0xFF}));
    EXPECT_EQ(link.sent[1].subIndex, 3);
    EXPECT_EQ(link.sent[1].bytes, (std::vector<std::uint8_t>{0xFF, 0xFF}));

    RecordingLink refusing;
    refusing.failAt = 0;
    TransferLines failed;
    EXPECT_FALSE(WriteSessionStart(refusing, *image, failed.Log()));
    EXPECT_EQ(failed.message, std::vector<std::string>{"Failed Setting Start Session ID."});
}
