#include "tunecore/CaptureFile.h"

#include "tunecore/RecordLifecycle.h"

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/serialization/tracking.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <fstream>
#include <memory>
#include <stdexcept>

#include <unistd.h>

// The records are archived as objects, never through pointers; address
// tracking would only confuse two records that happen to share an address.
BOOST_CLASS_TRACKING(AutoTuneDLL_Complex, boost::serialization::track_never)
BOOST_CLASS_TRACKING(AutoTuneDLL_MagPhase, boost::serialization::track_never)
BOOST_CLASS_TRACKING(AutoTuneDLL_ComplexArray, boost::serialization::track_never)
BOOST_CLASS_TRACKING(AutoTuneDLL_MagPhaseArray, boost::serialization::track_never)
BOOST_CLASS_TRACKING(AutoTuneDLL_TransferFunction, boost::serialization::track_never)
BOOST_CLASS_TRACKING(AutoTuneDLL_FrequencyRespData, boost::serialization::track_never)
BOOST_CLASS_TRACKING(AutoTuneDLL_OpenLoopData, boost::serialization::track_never)
BOOST_CLASS_TRACKING(AutoTuneDLL_InputData, boost::serialization::track_never)

namespace jov::Simulation::CaptureFile {

namespace {

constexpr std::array<const char*, 18> typeNames = {
    "ProcessData",
    "IdentifyCurrentLoop",
    "IdentifyVelocityLoop",
    "CreateClosedLoopCurrentTransferFunction",
    "CreateClosedLoopVelocityTransferFunction",
    "CalculateCurrentLoopGains",
    "CalculateVelocityLoopGains",
    "ConvertToMagAndPhase",
    "ConvertToComplex",
    "CalculateFreqResp",
    "CalculateStepResp",
    "CalculateCoherence",
    "IdentifyPositionLoop",
    "CreateClosedLoopPositionAroundVelocityTransferFunction",
    "CalculatePositionAroundVelocityLoopGains",
    "AutoTuneDLL_InputDataType_IdentifyPositionAroundVelLoop",
    "AutoTuneDLL_InputDataType_CreateClosedLoopPositionAroundCurrentTransferFunction",
    "CalculatePositionAroundCurrentLoopGains",
};

// Far beyond any capture of a real tuning (a few megabytes at most).
constexpr std::uintmax_t maxFileBytes = std::uintmax_t{1} << 30;

// The bytes of the file not yet claimed by the counts read so far. Every
// count is charged with the least number of bytes its elements take in the
// archive, so a count the file cannot hold is refused before allocation.
class ReadBudget {
public:
    explicit ReadBudget(std::uintmax_t bytes) : remaining_(bytes) { active_ = this; }
    ReadBudget(const ReadBudget&) = delete;
    ReadBudget& operator=(const ReadBudget&) = delete;
    ~ReadBudget() { active_ = nullptr; }

    static void charge(std::uint32_t count, std::uintmax_t bytesPerElement)
    {
        if (active_ == nullptr || count > active_->remaining_ / bytesPerElement)
            throw std::runtime_error("The capture file is damaged: it claims " + std::to_string(count) +
                                     " elements that it cannot hold.");
        active_->remaining_ -= count * bytesPerElement;
    }

private:
    std::uintmax_t remaining_;
    static thread_local ReadBudget* active_;
};

thread_local ReadBudget* ReadBudget::active_ = nullptr;

template <typename Record>
void giveArrays(Record& record, std::uint32_t count, std::uintmax_t encodedBytesPerElement)
{
    ReadBudget::charge(count, encodedBytesPerElement);
    if (!RecordLifecycle::allocateArrays(record, count))
        throw std::bad_alloc();
    record.count = count;
}

// A capture may point at a missing record (a call that failed for it); it is
// archived as an empty one.
template <typename Record>
const Record& orEmpty(const void* record)
{
    static const Record empty{};
    return record != nullptr ? *static_cast<const Record*>(record) : empty;
}

}  // namespace

std::string typeName(std::uint16_t type)
{
    return type < typeNames.size() ? typeNames[type] : "";
}

std::string fileName(std::uint16_t type, const std::tm& localTime)
{
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%d-%m-%Y-%H-%M-%S", &localTime);
    std::string name = typeName(type) + stamp + ".bin";
    // Only characters that are safe in a file name on every file system.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.')
            c = '_';
    return name;
}

}  // namespace jov::Simulation::CaptureFile

namespace boost::serialization {

using jov::Simulation::CaptureFile::ReadBudget;

template <class Archive>
void serialize(Archive& archive, AutoTuneDLL_Complex& value, unsigned)
{
    archive& value.re& value.im;
}

template <class Archive>
void serialize(Archive& archive, AutoTuneDLL_MagPhase& value, unsigned)
{
    archive& value.mag& value.phase;
}

// The arrays of a record, index by index: the count, then for each index one
// element of every array. A record with a missing array is archived as empty;
// loading charges the count against the file before allocating.
template <class Archive, typename Record, typename... Element>
void indexedArrays(Archive& archive, Record& record, Element*&... arrays)
{
    std::uint32_t count = ((arrays != nullptr) && ...) ? record.count : 0;
    archive& count;
    if constexpr (Archive::is_loading::value)
        jov::Simulation::CaptureFile::giveArrays(record, count, (sizeof(Element) + ...));
    for (std::uint32_t i = 0; i < count; ++i)
        (archive & ... & arrays[i]);
}

template <class Archive>
void serialize(Archive& archive, AutoTuneDLL_ComplexArray& record, unsigned)
{
    indexedArrays(archive, record, record.data);
}

template <class Archive>
void serialize(Archive& archive, AutoTuneDLL_MagPhaseArray& record, unsigned)
{
    indexedArrays(archive, record, record.data);
}

template <class Archive>
void serialize(Archive& archive, AutoTuneDLL_TransferFunction& record, unsigned)
{
    indexedArrays(archive, record, record.num, record.den);
    archive& record.sampleTime;
}

template <class Archive>
void serialize(Archive& archive, AutoTuneDLL_FrequencyRespData& record, unsigned)
{
    indexedArrays(archive, record, record.freq, record.resp);
    archive& record.bandwidth;
}

template <class Archive>
void serialize(Archive& archive, AutoTuneDLL_OpenLoopData& record, unsigned)
{
    archive& record.frequency;
    indexedArrays(archive, record, record.time, record.input, record.output);
}

// One record of a capture's slot: saved as an object (an empty one for a
// missing record); loaded into a new record that the slot owns at once, so
// that a failure further on frees it with the capture.
template <class Archive, typename Record>
void objectSlot(Archive& archive, void*& slot)
{
    if constexpr (Archive::is_loading::value) {
        auto* record = new Record{};
        slot = record;
        archive >> *record;
    } else {
        archive << jov::Simulation::CaptureFile::orEmpty<Record>(slot);
    }
}

// The stepped-sine records of a ProcessData call; missing entries, which the
// call skips, are left out.
template <class Archive>
void openLoopRecords(Archive& archive, AutoTuneDLL_InputData& capture)
{
    if constexpr (Archive::is_loading::value) {
        std::uint32_t count = 0;
        archive >> count;
        ReadBudget::charge(count, sizeof(double) + sizeof(std::uint32_t));
        auto** records = new AutoTuneDLL_OpenLoopData*[count]();
        capture.slot1 = records;
        capture.slot2Count = count;
        for (std::uint32_t i = 0; i < count; ++i) {
            records[i] = new AutoTuneDLL_OpenLoopData{};
            archive >> *records[i];
        }
    } else {
        const auto* const* records = static_cast<const AutoTuneDLL_OpenLoopData* const*>(capture.slot1);
        const std::uint32_t entries = records != nullptr ? capture.slot2Count : 0;
        std::uint32_t count = 0;
        for (std::uint32_t i = 0; i < entries; ++i)
            count += records[i] != nullptr ? 1 : 0;
        archive << count;
        for (std::uint32_t i = 0; i < entries; ++i)
            if (records[i] != nullptr)
                archive << *records[i];
    }
}

template <class Archive>
void serialize(Archive& archive, AutoTuneDLL_InputData& capture, unsigned)
{
    using TransferFunction = AutoTuneDLL_TransferFunction;
    std::int32_t type = capture.type;
    archive& type;
    if constexpr (Archive::is_loading::value) {
        if (type < 0 || type > UINT16_MAX)
            throw std::runtime_error("The capture file is damaged: its call type " + std::to_string(type) +
                                     " is out of range.");
        capture.type = static_cast<std::uint16_t>(type);
    }
    switch (capture.type) {
        case 0: openLoopRecords(archive, capture); break;
        case 1:
        case 2:
        case 12: objectSlot<Archive, AutoTuneDLL_FrequencyRespData>(archive, capture.slot1); break;
        case 3:
        case 13:
            objectSlot<Archive, TransferFunction>(archive, capture.slot1);
            archive& capture.slot3& capture.slot4& capture.slot5;
            break;
        case 4:
        case 16:
            objectSlot<Archive, TransferFunction>(archive, capture.slot1);
            objectSlot<Archive, TransferFunction>(archive, capture.slot2);
            archive& capture.slot3& capture.slot4& capture.slot5;
            break;
        case 5:
        case 10:
            objectSlot<Archive, TransferFunction>(archive, capture.slot1);
            archive& capture.slot3& capture.slot4;
            break;
        case 6:
        case 17:
            objectSlot<Archive, TransferFunction>(archive, capture.slot1);
            archive& capture.slot3& capture.slot4;
            objectSlot<Archive, TransferFunction>(archive, capture.slot5Pointer);
            archive& capture.slot6& capture.slot7;
            break;
        case 7: objectSlot<Archive, AutoTuneDLL_ComplexArray>(archive, capture.slot1); break;
        case 8: objectSlot<Archive, AutoTuneDLL_MagPhaseArray>(archive, capture.slot1); break;
        case 9: objectSlot<Archive, TransferFunction>(archive, capture.slot1); break;
        case 11: objectSlot<Archive, AutoTuneDLL_OpenLoopData>(archive, capture.slot1); break;
        case 14:
            objectSlot<Archive, TransferFunction>(archive, capture.slot1);
            archive& capture.slot3& capture.slot4& capture.slot5& capture.slot6;
            break;
        case 15:
            objectSlot<Archive, TransferFunction>(archive, capture.slot1);
            archive& capture.slot3;
            break;
        default: break;
    }
}

}  // namespace boost::serialization

namespace jov::Simulation::CaptureFile {

namespace {

template <typename Record>
void destroySlot(void* slot)
{
    RecordLifecycle::destroyWithArrays(static_cast<Record*>(slot));
}

}  // namespace

void destroy(AutoTuneDLL_InputData* capture)
{
    if (capture == nullptr)
        return;
    switch (capture->type) {
        case 0: {
            auto** records = static_cast<AutoTuneDLL_OpenLoopData**>(capture->slot1);
            for (std::uint32_t i = 0; records != nullptr && i < capture->slot2Count; ++i)
                RecordLifecycle::destroyWithArrays(records[i]);
            delete[] records;
            break;
        }
        case 1:
        case 2:
        case 12: destroySlot<AutoTuneDLL_FrequencyRespData>(capture->slot1); break;
        case 4:
        case 16:
            destroySlot<AutoTuneDLL_TransferFunction>(capture->slot1);
            destroySlot<AutoTuneDLL_TransferFunction>(capture->slot2);
            break;
        case 6:
        case 17:
            destroySlot<AutoTuneDLL_TransferFunction>(capture->slot1);
            destroySlot<AutoTuneDLL_TransferFunction>(capture->slot5Pointer);
            break;
        case 7: destroySlot<AutoTuneDLL_ComplexArray>(capture->slot1); break;
        case 8: destroySlot<AutoTuneDLL_MagPhaseArray>(capture->slot1); break;
        case 11: destroySlot<AutoTuneDLL_OpenLoopData>(capture->slot1); break;
        case 3:
        case 5:
        case 9:
        case 10:
        case 13:
        case 14:
        case 15: destroySlot<AutoTuneDLL_TransferFunction>(capture->slot1); break;
        default: break;
    }
    delete capture;
}

namespace {

// A binary archive opens with the length of its signature (8 bytes, little
// endian) and the signature itself.
bool startsWithArchiveSignature(std::istream& stream)
{
    static constexpr char expected[] = "\x16\0\0\0\0\0\0\0serialization::archive";
    char header[sizeof expected - 1] = {};
    stream.read(header, sizeof header);
    const bool matches = stream.gcount() == static_cast<std::streamsize>(sizeof header) &&
                         std::equal(header, header + sizeof header, expected);
    stream.clear();
    stream.seekg(0, std::ios::beg);
    return matches;
}

}  // namespace

void write(const std::filesystem::path& directory, const AutoTuneDLL_InputData& capture)
{
    std::error_code error;
    if (directory.empty() || !std::filesystem::is_directory(directory, error))
        throw std::invalid_argument("Output directory is not a directory.");

    const std::time_t now = std::time(nullptr);
    std::tm localTime{};
    localtime_r(&now, &localTime);
    const std::filesystem::path file = directory / fileName(capture.type, localTime);

    // The capture is written under a name of its own and then renamed, so that
    // a capture of the same name from another thread or process is replaced
    // whole, never mixed with this one, and no half-written file is left.
    static std::atomic<unsigned> writeCount{0};
    const std::filesystem::path part =
        file.string() + "." + std::to_string(::getpid()) + "-" + std::to_string(writeCount++) + ".part";
    std::ofstream stream(part, std::ios::binary | std::ios::trunc);
    if (!stream)
        throw std::runtime_error("Failed to open file " + file.string());
    try {
        {
            boost::archive::binary_oarchive archive(stream);
            archive << capture;
        }
        stream.close();
        if (!stream)
            throw std::runtime_error("Failed to write file " + file.string());
        std::filesystem::rename(part, file);
    } catch (...) {
        stream.close();
        std::filesystem::remove(part, error);
        throw;
    }
}

AutoTuneDLL_InputData* read(const std::filesystem::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        throw std::runtime_error("Failed to open file " + file.string());
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        throw std::invalid_argument("Output directory is not a directory.");

    stream.seekg(0, std::ios::end);
    const std::streamoff size = stream.tellg();
    stream.seekg(0, std::ios::beg);
    if (size < 0 || static_cast<std::uintmax_t>(size) > maxFileBytes)
        throw std::runtime_error("The file " + file.string() + " is too large to be a capture.");

    // Boost allocates the header's signature by its claimed length before it
    // can tell a foreign file; only a file that starts with the signature
    // reaches the archive.
    if (!startsWithArchiveSignature(stream))
        throw std::runtime_error("The file " + file.string() + " is not a capture file.");

    const ReadBudget budget(static_cast<std::uintmax_t>(size));
    std::unique_ptr<AutoTuneDLL_InputData, void (*)(AutoTuneDLL_InputData*)> capture(new AutoTuneDLL_InputData{},
                                                                                     destroy);
    boost::archive::binary_iarchive archive(stream);
    archive >> *capture;
    return capture.release();
}

}  // namespace jov::Simulation::CaptureFile
