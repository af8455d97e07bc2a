/*
 * Runs the library's exported calls and checks the capture files they leave: how a file is named,
 * when it is written, whether it reads back with the same inputs and how damaged files are
 * refused. The fixture gives the library a fresh temporary directory; a test then makes a call,
 * finds the file by its name prefix and loads it with readBack. Debug directory, debug mode and
 * last error are kept by the library between calls, so the fixture sets the directory before a
 * test and switches the mode off after it. Damaged files are made by cutting or patching real
 * captures, or from filler bytes.
 */
#include "RecordHandles.h"

#include "tunecore/CaptureFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

using namespace tunecore_test;
namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

using Bytes = std::vector<char>;

// The length is passed beside the pointer, so a path with an embedded zero byte reaches the
// library whole.
int32_t setDebugDirectory(const std::string& path)
{
    return AutoTuneDLL_SetDebugDirectory(path.data(), static_cast<int32_t>(path.size()));
}

Bytes readBytes(const fs::path& file)
{
    // A file that cannot be opened gives an empty vector, not an exception.
    std::ifstream stream(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(stream), {});
}

void writeBytes(const fs::path& file, const Bytes& bytes)
{
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // caller reads it back. An existing file of that name is replaced, which lets the truncation
    // test reuse one name.
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A debug directory of its own for every test, removed afterwards; debug mode
// is switched off again.
class Capture : public testing::Test {
protected:
    void SetUp() override
    {
        // A random name keeps test processes that run at the same time out of each other's
        // directories, where they would upset the file counts.
        std::random_device random;
        directory = fs::temp_directory_path() / ("tunecore-capture-" + std::to_string(random()));
        fs::create_directories(directory);
        ASSERT_EQ(setDebugDirectory(directory.string()), 0);
    }

    void TearDown() override
    {
        // The mode would otherwise stay on for the next test, and its successful calls would leave
        // captures too.
        AutoTuneDLL_SetDebugMode(0);
        fs::remove_all(directory);
    }

    // The capture files whose names start with `prefix`.
    std::vector<fs::path> captures(const std::string& prefix = "") const
    {
        // The iteration order of a directory is unspecified, so the tests pick files by prefix and
        // never by position.
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(directory))
            if (entry.path().filename().string().starts_with(prefix))
                files.push_back(entry.path());
        return files;
    }

    // Reports a wrong number of matches without ending the test. With no match it returns an empty
    // path, so the read that follows fails as well instead of touching a missing element.
    fs::path onlyCapture(const std::string& prefix) const
    {
        const std::vector<fs::path> files = captures(prefix);
        EXPECT_EQ(files.size(), 1u) << prefix;
        return files.empty() ? fs::path() : files.front();
    }

    // The bytes of the one capture starting with `prefix`, which is removed.
    Bytes takeCapture(const std::string& prefix) const
    {
        // Removing the file lets the same call be captured again and still be the only match,
        // whether or not the second in its name has changed.
        const fs::path file = onlyCapture(prefix);
        Bytes bytes = readBytes(file);
        fs::remove(file);
        return bytes;
    }

    using InputData = Handle<AutoTuneDLL_InputData>;

    // Loads a capture and checks the result code. For an expected failure it also checks that the
    // output pointer stayed null, so a refused file hands out no half-built record. The returned
    // handle destroys the record, and pointers taken from its slots are valid only while that
    // handle lives.
    InputData readBack(const fs::path& file, int32_t expectedResult = 0) const
    {
        AutoTuneDLL_InputData* record = nullptr;
        const std::string path = file.string();
        EXPECT_EQ(AutoTuneDLL_CreateInputData(&record, path.data(), static_cast<int32_t>(path.size())), expectedResult)
            << lastError();
        if (expectedResult != 0) {
            EXPECT_EQ(record, nullptr);
        }
        return {record, AutoTuneDLL_DestroyAutoTuneDLL_InputData};
    }

    fs::path directory;
};

// Takes an untyped pointer because the slots of a capture have no type of their own; the caller
// must know from the record's type that a transfer function is stored there. A fatal failure
// leaves only this function, not the test that called it.
void expectSameTransferFunction(const void* actual, const AutoTuneDLL_TransferFunction& expected)
{
    ASSERT_NE(actual, nullptr);
    const auto& record = *static_cast<const AutoTuneDLL_TransferFunction*>(actual);
    ASSERT_EQ(record.count, expected.count);
    for (uint32_t i = 0; i < record.count; ++i) {
        EXPECT_EQ(record.num[i], expected.num[i]);
        EXPECT_EQ(record.den[i], expected.den[i]);
    }
    // NaN compares unequal to itself, so a sample time that was kept correctly as NaN needs its
    // own check.
    if (std::isnan(expected.sampleTime)) {
        EXPECT_TRUE(std::isnan(record.sampleTime));
    } else {
        EXPECT_EQ(record.sampleTime, expected.sampleTime);
    }
}

TEST(CaptureFile, NamesAreTheCallAndTheLocalTime)
{
    // The month in std::tm counts from 0 and the year from 1900, so 5 and 124 must come out as 06
    // and 2024. Day and time are single digits where possible, to show the padding: 3 minutes
    // become 03.
    std::tm time{};
    time.tm_mday = 7;
    time.tm_mon = 5;
    time.tm_year = 124;
    time.tm_hour = 14;
    time.tm_min = 3;
    time.tm_sec = 9;
    EXPECT_EQ(jov::Simulation::CaptureFile::fileName(5, time), "CalculateCurrentLoopGains07-06-2024-14-03-09.bin");
    EXPECT_THAT(jov::Simulation::CaptureFile::fileName(15, time),
                StartsWith("AutoTuneDLL_InputDataType_IdentifyPositionAroundVelLoop07"));
    // A number without a name gives an empty string.
    EXPECT_EQ(jov::Simulation::CaptureFile::typeName(18), "");
}

TEST_F(Capture, DebugModeRoundTripOfEveryRecordKind)
{
    // With the mode on, successful calls are captured too; the failing ones below would leave a
    // file either way.
    AutoTuneDLL_SetDebugMode(1);

    // Stepped-sine records; a missing entry is left out of the capture.
    std::vector<double> time(300), input(300), output(300);
    for (std::size_t i = 0; i < time.size(); ++i) {
        time[i] = static_cast<double>(i) * 1e-4;
        input[i] = std::sin(0.3 * static_cast<double>(i));
        output[i] = 2 * input[i];
    }
    auto first = openLoopData(40, time, input, output);
    // Input and output change places, so the two records differ and a mix-up of their arrays
    // shows.
    auto second = openLoopData(80, time, output, input);
    AutoTuneDLL_OpenLoopData* records[] = {first.get(), nullptr, second.get()};
    auto response = frequencyResponse();
    ASSERT_EQ(AutoTuneDLL_ProcessData(records, 3, response.get()), 0);

    // Two transfer functions and four numbers; the plant's NaN sample time
    // ends the call after the capture.
    auto plant = transferFunction({1, 2}, {3, 4, 5}, NAN);
    auto inner = transferFunction({0.5}, {-0.5, 1}, 50e-6);
    AutoTuneDLL_VelocityLoopGains gains{};
    auto loop = transferFunction();
    EXPECT_EQ(
        AutoTuneDLL_CalculateVelocityLoopGains(plant.get(), 4096, 1024, inner.get(), 0.7, 150, &gains, loop.get()), 1);

    AutoTuneDLL_PositionLoopGains position{};
    // The inner loop comes before the two scales here, but after them in the velocity call. The
    // slots checked below follow each call's own order.
    EXPECT_EQ(AutoTuneDLL_CalculatePositionAroundVelocityLoopGains(plant.get(), inner.get(), 8, 2, 0.9, 30, &position,
                                                                   loop.get()),
              1);

    AutoTuneDLL_ComplexArray* complex = nullptr;
    AutoTuneDLL_MagPhaseArray* magPhase = nullptr;
    AutoTuneDLL_CreateComplexArray(&complex, 2);
    AutoTuneDLL_CreateMagPhaseArray(&magPhase, 2);
    complex->data[1] = {3, -4};
    ASSERT_EQ(AutoTuneDLL_ConvertToMagAndPhase(complex, magPhase), 0);

    const auto processData = readBack(onlyCapture("ProcessData"));
    ASSERT_EQ(processData->type, AutoTuneDLL_InputDataType_ProcessData);
    // Three pointers were passed and one was null, so two records are stored and the one at 80 Hz
    // moves up to index 1.
    ASSERT_EQ(processData->slot2Count, 2u);
    const auto* const* readRecords = static_cast<AutoTuneDLL_OpenLoopData* const*>(processData->slot1);
    EXPECT_EQ(readRecords[0]->frequency, 40);
    EXPECT_EQ(readRecords[1]->frequency, 80);
    ASSERT_EQ(readRecords[1]->count, 300u);
    // The second record's input is the first one's output: at index 7 that is 2 * sin(2.1), about
    // 1.726.
    EXPECT_EQ(readRecords[1]->input[7], output[7]);
    EXPECT_EQ(readRecords[1]->time[299], time[299]);

    const auto velocity = readBack(onlyCapture("CalculateVelocityLoopGains"));
    EXPECT_EQ(velocity->type, AutoTuneDLL_InputDataType_CalculateVelocityLoopGains);
    expectSameTransferFunction(velocity->slot1, *plant);
    // The fifth slot holds a pointer in this kind of capture, while the position capture below
    // keeps the number 0.9 there. Which member may be read depends on the record's type.
    expectSameTransferFunction(velocity->slot5Pointer, *inner);
    EXPECT_EQ(velocity->slot3, 4096);
    EXPECT_EQ(velocity->slot4, 1024);
    EXPECT_EQ(velocity->slot6, 0.7);
    EXPECT_EQ(velocity->slot7, 150);

    const auto aroundVelocity = readBack(onlyCapture("CalculatePositionAroundVelocityLoopGains"));
    expectSameTransferFunction(aroundVelocity->slot1, *plant);
    EXPECT_EQ(aroundVelocity->slot3, 8);
    EXPECT_EQ(aroundVelocity->slot4, 2);
    EXPECT_EQ(aroundVelocity->slot5, 0.9);
    EXPECT_EQ(aroundVelocity->slot6, 30);
    // This call has no value for the last slot, which reads back as 0.
    EXPECT_EQ(aroundVelocity->slot7, 0);

    const auto conversion = readBack(onlyCapture("ConvertToMagAndPhase"));
    const auto* array = static_cast<const AutoTuneDLL_ComplexArray*>(conversion->slot1);
    ASSERT_EQ(array->count, 2u);
    EXPECT_EQ(array->data[1].re, 3);
    EXPECT_EQ(array->data[1].im, -4);

    AutoTuneDLL_DestroyComplexArray(complex);
    AutoTuneDLL_DestroyMagPhaseArray(magPhase);
}

TEST_F(Capture, FailingCallOutsideDebugModeLeavesItsInputs)
{
    // A corner guess above the fit's bound makes the identification fail.
    auto measured = frequencyResponse({20000}, {{0.5, 0.1}});
    AutoTuneDLL_PositionLoopID id{};
    auto plant = transferFunction();
    ASSERT_EQ(AutoTuneDLL_IdentifyPositionLoop(measured.get(), &id, plant.get()), 1);
    // Debug mode is off, so this one file comes from the failure alone.
    EXPECT_EQ(captures().size(), 1u);
    const auto capture = readBack(onlyCapture("IdentifyPositionLoop"));
    EXPECT_EQ(capture->type, AutoTuneDLL_InputDataType_IdentifyPositionLoop);
    const auto* read = static_cast<const AutoTuneDLL_FrequencyRespData*>(capture->slot1);
    ASSERT_EQ(read->count, 1u);
    EXPECT_EQ(read->freq[0], 20000);
    EXPECT_EQ(read->resp[0].re, 0.5);

    // Successful calls outside debug mode leave nothing.
    auto tf = transferFunction({1}, {1}, 1e-4);
    AutoTuneDLL_DoubleArray* step = nullptr;
    AutoTuneDLL_CreateDoubleArray(&step, 0);
    ASSERT_EQ(AutoTuneDLL_CalculateStepResp(tf.get(), 1, 1, step), 0);
    // Still the one file of the failed identification.
    EXPECT_EQ(captures().size(), 1u);
    AutoTuneDLL_DestroyDoubleArray(step);
}

// Two reasons to capture meet here, debug mode and the failure, and they must not leave two files.
TEST_F(Capture, FailingCallInDebugModeIsCapturedOnce)
{
    AutoTuneDLL_SetDebugMode(1);
    auto out = transferFunction();
    ASSERT_EQ(AutoTuneDLL_CreateClosedLoopCurrentTransferFunction(nullptr, 2, 3, 4, out.get()), 1);
    ASSERT_EQ(captures().size(), 1u);
    const auto capture = readBack(onlyCapture("CreateClosedLoopCurrentTransferFunction"));
    // The missing plant is kept as an empty record.
    EXPECT_EQ(static_cast<const AutoTuneDLL_TransferFunction*>(capture->slot1)->count, 0u);
    // The numbers 2, 3 and 4 go into slots 3, 4 and 5 in the order of the arguments.
    EXPECT_EQ(capture->slot3, 2);
    EXPECT_EQ(capture->slot5, 4);
}

TEST_F(Capture, DebugModeWithoutADirectoryFailsEveryCall)
{
    // The directory has to exist when it is set, so it is removed only after SetUp has passed it
    // on. The library must therefore look at it again when a call is made.
    fs::remove_all(directory);
    AutoTuneDLL_SetDebugMode(1);
    auto tf = transferFunction({1}, {1}, 1e-4);
    auto out = frequencyResponse();
    EXPECT_EQ(AutoTuneDLL_CalculateFreqResp(tf.get(), out.get()), 1);
    EXPECT_EQ(lastError(), "Output directory is not a directory.");
    // The call ended before it wrote a result, so the output record is still empty.
    EXPECT_EQ(out->count, 0u);

    // Any mode but 1 switches it off.
    AutoTuneDLL_SetDebugMode(2);
    EXPECT_EQ(AutoTuneDLL_CalculateFreqResp(tf.get(), out.get()), 0);
}

TEST_F(Capture, DebugDirectoryMustBeAnExistingDirectory)
{
    const fs::path file = directory / "plain.txt";
    writeBytes(file, {'x'});
    EXPECT_EQ(setDebugDirectory(file.string()), 1);
    EXPECT_EQ(lastError(), file.string() + " is not a valid directory.");
    // A null pointer or a zero length is refused as an argument with 2, while a readable path that
    // names no directory gives 1.
    EXPECT_EQ(AutoTuneDLL_SetDebugDirectory(nullptr, 3), 2);
    EXPECT_EQ(AutoTuneDLL_SetDebugDirectory("x", 0), 2);
    // Bytes after an embedded zero must not be ignored.
    const std::string embedded = directory.string() + std::string(1, '\0') + "x";
    EXPECT_EQ(setDebugDirectory(embedded), 1);
}

TEST_F(Capture, ReadingRefusesWhatIsNoCaptureFile)
{
    AutoTuneDLL_InputData* record = nullptr;
    const std::string folder = directory.string();
    // A folder, a missing file and a null output pointer are argument errors with result 2.
    // Contents that are no capture give 1, as the files below show.
    EXPECT_EQ(AutoTuneDLL_CreateInputData(&record, folder.data(), static_cast<int32_t>(folder.size())), 2);
    const std::string missing = (directory / "missing.bin").string();
    EXPECT_EQ(AutoTuneDLL_CreateInputData(&record, missing.data(), static_cast<int32_t>(missing.size())), 2);
    EXPECT_EQ(AutoTuneDLL_CreateInputData(nullptr, missing.data(), 3), 2);
    EXPECT_EQ(record, nullptr);

    writeBytes(directory / "garbage.bin", Bytes(64, 'g'));
    readBack(directory / "garbage.bin", 1);
    EXPECT_THAT(lastError(), HasSubstr("is not a capture file."));

    // A header claiming a signature of 2^40 bytes is refused before it is read.
    Bytes huge(64, 0);
    // In a little-endian 64-bit length at the start of the file, a 1 in byte 5 stands for 256^5 =
    // 2^40.
    huge[5] = 1;
    writeBytes(directory / "huge.bin", huge);
    readBack(directory / "huge.bin", 1);
}

TEST_F(Capture, TruncatedCaptureIsRefusedWithoutLeaks)
{
    AutoTuneDLL_SetDebugMode(1);
    auto tf = transferFunction({1, 2, 3, 4}, {5, 6, 7, 8}, 1e-4);
    auto inner = transferFunction({1, 2}, {3, 4}, 5e-5);
    auto out = transferFunction();
    ASSERT_EQ(AutoTuneDLL_CreateClosedLoopVelocityTransferFunction(inner.get(), tf.get(), 1, 0, 0, out.get()), 0);
    const fs::path file = onlyCapture("CreateClosedLoopVelocityTransferFunction");
    const Bytes whole = readBytes(file);
    // The uncut file must load, or the refusals below would prove nothing about the cuts.
    readBack(file);

    // Cut anywhere after the header: every prefix is refused and frees what it had read.
    for (std::size_t length = 40; length < whole.size(); length += 7) {
        writeBytes(directory / "cut.bin", Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)));
        readBack(directory / "cut.bin", 1);
    }
}

// Two captures of one call with element counts n and n + 1: the first byte in
// which they differ is the start of the count.
std::size_t countOffset(const Bytes& shorter, const Bytes& longer)
{
    // The three-iterator form reads as far into the second range as the first one is long, so the
    // shorter capture must come first. Counts n and n + 1 always differ in their lowest byte,
    // which is stored first on a little-endian machine.
    const auto difference = std::mismatch(shorter.begin(), shorter.end(), longer.begin());
    return static_cast<std::size_t>(difference.first - shorter.begin());
}

TEST_F(Capture, HostileCountsAreRefusedBeforeAllocation)
{
    AutoTuneDLL_SetDebugMode(1);
    // Makes one capture of an array of the given length and returns its bytes, leaving the
    // directory without that file for the next round.
    const auto captureOfConversion = [&](uint32_t count) {
        AutoTuneDLL_ComplexArray* input = nullptr;
        AutoTuneDLL_MagPhaseArray* output = nullptr;
        AutoTuneDLL_CreateComplexArray(&input, count);
        AutoTuneDLL_CreateMagPhaseArray(&output, count);
        EXPECT_EQ(AutoTuneDLL_ConvertToMagAndPhase(input, output), 0);
        AutoTuneDLL_DestroyComplexArray(input);
        AutoTuneDLL_DestroyMagPhaseArray(output);
        return takeCapture("ConvertToMagAndPhase");
    };
    Bytes hostile = captureOfConversion(5);
    const std::size_t offset = countOffset(hostile, captureOfConversion(6));
    // Without any difference the offset would equal the file size; this stops the test before the
    // patch writes past the end.
    ASSERT_LT(offset + 4, hostile.size());
    // The lowest byte of the count of five elements confirms that the offset is right.
    EXPECT_EQ(hostile[offset], 5);
    // Four bytes of 0xFF make the 32-bit count 2^32 - 1 = 4294967295, the number the message must
    // name, while the file still holds data for five elements.
    for (std::size_t i = 0; i < 4; ++i)
        hostile[offset + i] = static_cast<char>(0xFF);
    writeBytes(directory / "hostile.bin", hostile);
    readBack(directory / "hostile.bin", 1);
    EXPECT_THAT(lastError(), HasSubstr("claims 4294967295 elements"));

    // The same for the number of stepped-sine records.
    const auto captureOfProcessData = [&](std::size_t count) {
        std::vector<double> samples(300, 1.0);
        std::vector<Handle<AutoTuneDLL_OpenLoopData>> records;
        std::vector<AutoTuneDLL_OpenLoopData*> pointers;
        for (std::size_t i = 0; i < count; ++i) {
            // The frequencies are 10, 20 and so on, so the first record is the same in both
            // captures and the files differ first in the count.
            records.push_back(openLoopData(10.0 * static_cast<double>(i + 1), samples, samples, samples));
            pointers.push_back(records.back().get());
        }
        auto out = frequencyResponse();
        // The result is not checked, because in debug mode the inputs are captured whether the
        // calculation succeeds or not.
        AutoTuneDLL_ProcessData(pointers.data(), static_cast<uint32_t>(count), out.get());
        return takeCapture("ProcessData");
    };
    Bytes manyRecords = captureOfProcessData(1);
    const std::size_t recordsOffset = countOffset(manyRecords, captureOfProcessData(2));
    for (std::size_t i = 0; i < 4; ++i)
        manyRecords[recordsOffset + i] = static_cast<char>(0xFF);
    writeBytes(directory / "records.bin", manyRecords);
    readBack(directory / "records.bin", 1);
    EXPECT_THAT(lastError(), HasSubstr("claims"));
}

}  // namespace
