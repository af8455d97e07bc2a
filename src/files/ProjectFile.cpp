/*
 * Moves a drive's configuration between project file text and the parameter cache. For a load,
 * OpenProject or ReadProject parses the text into document_, ApplyDriveVersion takes the schema
 * number from it, and CopyToCache walks the key map and stores the values through the cache
 * editor. Save runs the other way: it fills document_ from the cache and replaces the file only
 * when everything could be written. The steps share document_, schema_, legacy_, keyMap_ and
 * texts_, so ApplyDriveVersion has to come before CopyToCache, whose conversions and skipped
 * objects depend on schema_.
 */
#include "files/ProjectFile.h"

#include "files/DurableFile.h"
#include "files/IStorageAreaAccess.h"
#include "files/IStorageRecordSections.h"
#include "files/ProjectFileNames.h"
#include "files/ValueText.h"

#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigObject.h"
#include "config/cache/ConfigVersion.h"
#include "config/cache/IDriveReporter.h"
#include "config/cache/ObjectIds.h"
#include "config/values/ArrayParameter.h"
#include "config/values/FixedPointFormat.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <span>
#include <sstream>
#include <vector>

namespace jov::motion::persist {

namespace names = project_names;
using drive::IDriveReporter;
using drive::config::CacheEditor;
using drive::config::ConfigVersion;
using drive::config::FixedPointFormat;

namespace {

// Objects the load and save rules name.
constexpr int kCurrentParametersObject = 176;
constexpr int kCurrentParametersOrvaneObject = 181;
constexpr int kRedundantCurrentObject = 190;
constexpr int kRedundantCurrentOrvaneObject = 188;
constexpr int kJerkLimitedProfilerObject = 177;
constexpr int kFaultDelayObject = 53;
// CopyToCache passes over this parameter of object 53 when the file's schema is below 8.
constexpr int kFaultDelayProfilerParameter = 14;
constexpr int kServoTimingStateObject = 139;
constexpr int kParamSignatureObject = 101;
constexpr int kFirmwareObject = 44;
constexpr int kFirmware2090Object = 135;
constexpr int kStorageRecordObject = 147;
// Both ends of the range belong to it; ShouldProcessObject takes an object in it only when the
// drive's version declares it read-write.
constexpr int kFirstProcessDataObject = 1000;
constexpr int kLastProcessDataObject = 1064;
// Set to 1.0 beside the filter's coefficients, by PresetPassThroughFilter for schemas up to 5 and
// by MarkFiltersValid for later ones.
constexpr int kFilterValidParameter = 6;
// Templates of schema 9 carry velocity gains that do not suit drives from this protocol on.
constexpr int kVelocityGainsObject = 179;
// A count, so the gains are parameters 0 to 9.
constexpr int kVelocityGainParameters = 10;
constexpr int kVelocityGainResetFromProtocol = 24;
constexpr int kVelocityGainResetSchema = 9;

// From this protocol index on, the configuration version lives in object 135 as wide words; below
// it, in object 44 as 16-bit numbers.
constexpr int kFirmware2090FromProtocol = 6;
// Decides only what Save writes; a load asks instead whether the drive's version has the storage
// record object.
constexpr int kStorageRecordsFromProtocol = 15;
// For schemas up to 5, object 176 is processed only from this protocol index on.
constexpr int kOldCurrentFilterFromProtocol = 12;

std::string JoinPath(const std::string& section, const std::string& key)
{
    return section + "." + key;
}

// Zero-pads to at least `digits` digits: Hex(0xB9, 8) gives 0x000000B9. With at most 16 digits
// asked for, the longest result is 18 characters and a terminator, which fits the buffer.
std::string Hex(std::uint64_t value, int digits)
{
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "0x%0*llX", digits, static_cast<unsigned long long>(value));
    return buffer;
}

// The whole file in one buffer; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& text)
{
    // O_CLOEXEC keeps the descriptor from leaking into a program started by another thread while
    // the file is being read.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        // A signal arrived before any byte was read; nothing is lost, so the read is simply
        // repeated.
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // `text` may already hold the first part of the file here, so the caller must not use it
        // after a false result.
        if (count < 0) {
            ::close(descriptor);
            return false;
        }
        if (count == 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(descriptor);
    return true;
}

/// Four numbers separated by blanks: hexadecimal with a "0x" prefix, or decimal.
bool ParseFourNumbers(std::string_view text, bool hexadecimal, std::array<std::uint64_t, 4>& numbers)
{
    std::istringstream tokens{std::string(text)};
    std::string token;
    std::size_t count = 0;
    while (tokens >> token) {
        // A fifth token is refused here, before it could be stored past the end of the array.
        if (count == numbers.size()) {
            return false;
        }
        const char* first = token.data();
        const char* last = first + token.size();
        if (hexadecimal) {
            // At least one digit must follow the prefix, so a bare "0x" fails. The prefix is then
            // skipped, because from_chars does not accept one.
            if (token.size() < 3 || token[0] != '0' || (token[1] != 'x' && token[1] != 'X')) {
                return false;
            }
            first += 2;
        }
        // The whole token must be a number that fits 64 bits: decimal "12ab" stops at 'a' and
        // fails, and a value that is too large comes back as an error.
        const auto [end, error] = std::from_chars(first, last, numbers[count], hexadecimal ? 16 : 10);
        if (error != std::errc{} || end != last) {
            return false;
        }
        ++count;
    }
    // Fewer than four numbers is a failure too, and `numbers` may then be partly filled.
    return count == numbers.size();
}

}  // namespace

ProjectFile::ProjectFile(const ProjectDrive& drive) : drive_(drive)
{}

// Asked of the editor on every call, so the editor of drive_ must be set; unlike the reporter, it
// is not tested for null.
const ConfigVersion& ProjectFile::Version() const
{
    return drive_.editor->GetConfigVersion();
}

// The reporter is optional: without one, messages are dropped and the results of the calls stay
// the same.
void ProjectFile::Report(const std::string& text, int level) const
{
    if (drive_.reporter != nullptr) {
        drive_.reporter->Report(names::kReportTitle, text, level);
    }
}

bool ProjectFile::OpenProject(const std::string& path, std::string& error)
{
    Report("Opening project file: " + path, IDriveReporter::kInfo);
    path_ = path;
    std::string text;
    if (!ReadWholeFile(path, text)) {
        document_.Clear();
        error = "Invalid project file format.\n\tFile: " + path + "\n\tLine: 0\n\tError: cannot open file";
        return false;
    }
    return ReadText(std::move(text), path, error);
}

// Takes what is left in the stream as the text. `name` serves only the error message and does not
// become path_.
bool ProjectFile::ReadProject(std::istream& stream, const std::string& name, std::string& error)
{
    std::ostringstream text;
    text << stream.rdbuf();
    return ReadText(std::move(text).str(), name, error);
}

// Common end of both ways to open a project. A parse error leaves document_ empty, so nothing of a
// half-read text can reach the cache.
bool ProjectFile::ReadText(std::string text, const std::string& name, std::string& error)
{
    IniReadError failure;
    if (!document_.Read(std::move(text), failure)) {
        error = "Invalid project file format.\n\tFile: " + name + "\n\tLine: " + std::to_string(failure.line) +
                "\n\tError: " + failure.message;
        return false;
    }
    return true;
}

// Settles schema_ for all later steps and says which drive the file describes. It uses Find and
// not Take, so the keys stay in the document for CopyToCache.
ProjectDriveDescription ProjectFile::ApplyDriveVersion()
{
    ProjectDriveDescription description;
    int schema = 1;
    const auto schemaText = document_.Find(names::kSchemaSection, names::kSchemaKey);
    // A file without a readable schema number counts as schema 1. The value is assigned again so
    // that it does not depend on what a failed Parse left in it.
    if (!schemaText || !value_text::Parse(*schemaText, schema)) {
        schema = 1;
    }
    schema_ = schema;
    description.schema = schema;

    const auto hardware = document_.Find(names::kControlBoardSection, names::kHardwareIdKey);
    const auto feature = document_.Find(names::kControlBoardSection, names::kFeatureKeyOneKey);
    short hardwareId = 0;
    int featureKey = 0;
    // True only when both keys are present and both parse; a caller should look at this flag
    // before it relies on the two numbers below.
    description.described =
        hardware && feature && value_text::Parse(*hardware, hardwareId) && value_text::Parse(*feature, featureKey);
    description.hardwareId = hardwareId;
    description.featureKeyOne = featureKey;
    return description;
}

bool ProjectFile::Supports(int objectId, int parameterId) const
{
    return Version().FindParameter(objectId, parameterId);
}

// Null both for a parameter the drive's version does not declare and for one declared without a
// format, so callers need only one test.
const FixedPointFormat* ProjectFile::FormatOf(const CacheEditor::ResolvedElements& parameter)
{
    return parameter.declared != nullptr ? parameter.declared->GetFormat() : nullptr;
}

// On false `resolution` is left untouched; ReadKey and WriteKey then fail the key without
// converting anything.
bool ProjectFile::ResolutionOf(const CacheEditor::ResolvedElements& parameter, double& resolution)
{
    const FixedPointFormat* format = FormatOf(parameter);
    if (format == nullptr) {
        return false;
    }
    resolution = format->GetResolution();
    return true;
}

bool ProjectFile::IsOptional(int objectId, int parameterId) const
{
    return IsOptionalKey(objectId, parameterId);
}

// Finds the format by ids, with a lookup of the object and one of the parameter. Code that already
// holds a resolved parameter uses the other overload and saves both.
const FixedPointFormat* ProjectFile::FormatOf(int objectId, int parameterId) const
{
    const drive::config::ObjectVersion* object = Version().FindObjectVersion(objectId);
    const drive::config::ConfigParameter* parameter = object != nullptr ? object->FindParameter(parameterId) : nullptr;
    return parameter != nullptr ? parameter->GetFormat() : nullptr;
}

// Says whether an object takes part in a load or a save under the current schema_. It is more than
// a test: with `saving` false it may also write the pass-through filter to the cache, so a load
// should call it once for an object, before that object's keys are read.
bool ProjectFile::ShouldProcessObject(int objectId, bool saving)
{
    const ConfigVersion& version = Version();
    switch (objectId) {
        case kCurrentParametersObject:
        case kCurrentParametersOrvaneObject:
            if (schema_ > 5) {
                return Supports(objectId, 0);
            }
            // In schemas up to 5 only object 176 can pass; object 181 is refused whatever the
            // drive supports.
            if (objectId != kCurrentParametersObject || version.GetProtocolIndex() < kOldCurrentFilterFromProtocol ||
                !Supports(objectId, 0)) {
                return false;
            }
            // Every key of object 176 is optional, so the preset has to be in place first: a key
            // found in the file overwrites its part, and a missing one leaves the preset value
            // standing. A save must not do this, as it would overwrite the filter it is about to
            // write.
            if (!saving) {
                PresetPassThroughFilter();
            }
            return true;
        case kJerkLimitedProfilerObject: return schema_ >= 6;
        case kRedundantCurrentObject:
        case kRedundantCurrentOrvaneObject: return schema_ >= 9 && Supports(objectId, 0);
        default: break;
    }
    if (objectId >= kFirstProcessDataObject && objectId <= kLastProcessDataObject) {
        // Only the mappings the program may write are project data; the fixed mappings of the
        // native interface are read-only and a file of such a drive carries none of their keys.
        const drive::config::ObjectVersion* object = version.FindObjectVersion(objectId);
        return object != nullptr && object->GetObject().GetAccess() == drive::config::ObjectAccess::ReadWrite;
    }
    return true;
}

// Stores parameters 0 to 5 as 1, 1, 0, 0, 0, 0 and then parameter 6 as 1.0, skipping those the
// drive lacks. The last one is set here because MarkFiltersValid does nothing for schemas below 6,
// the only ones that get this preset.
void ProjectFile::PresetPassThroughFilter()
{
    static constexpr std::array<double, 6> kPassThrough = {1.0, 1.0, 0.0, 0.0, 0.0, 0.0};
    for (int parameter = 0; parameter < static_cast<int>(kPassThrough.size()); ++parameter) {
        if (Supports(kCurrentParametersObject, parameter)) {
            drive_.editor->setValue<double>(kCurrentParametersObject, parameter, kPassThrough[parameter]);
        }
    }
    if (Supports(kCurrentParametersObject, kFilterValidParameter)) {
        drive_.editor->setValue<double>(kCurrentParametersObject, kFilterValidParameter, 1.0);
    }
}

// True only for exactly schema 9, a drive from protocol index 24 on and a path that ends in
// ".json". The comparison is case-sensitive and takes all the text after the last dot, so "a.json"
// matches while "a.JSON" and "a.json.bak" do not.
bool ProjectFile::IsVelocityGainTemplate() const
{
    if (schema_ != kVelocityGainResetSchema || Version().GetProtocolIndex() < kVelocityGainResetFromProtocol) {
        return false;
    }
    const std::size_t dot = path_.rfind('.');
    return dot != std::string::npos && path_.compare(dot + 1, std::string::npos, "json") == 0;
}

bool ProjectFile::ResetVelocityGains()
{
    bool reset = true;
    for (int parameter = 0; parameter < kVelocityGainParameters; ++parameter) {
        if (Supports(kVelocityGainsObject, parameter)) {
            // setValue stands before `&& reset` so that it still runs after an earlier refusal;
            // the other way round, the first failure would leave the remaining gains as they were.
            reset = drive_.editor->setValue<double>(kVelocityGainsObject, parameter, 0.0) && reset;
        }
    }
    return reset;
}

// Only meaningful after ReadLegacyScaleInputs has filled legacy_ from the file being loaded.
double ProjectFile::GetLegacyScale(int objectId, int parameterId) const
{
    return LegacyScaleFactor(objectId, parameterId, legacy_);
}

double ProjectFile::GetScaledValue(int objectId, int parameterId, double value) const
{
    return ScaledValue(FormatOf(objectId, parameterId), objectId, parameterId, value);
}

// Turns a number from the file into the value to store. A number exactly one step above the
// format's maximum becomes the maximum: with maximum 99.5 and resolution 0.5, 100.0 becomes 99.5,
// while 100.5 stays as it is. The test comes before the schema-1 division, so it sees the number
// as the file holds it. The divisor must not be 0, which ReadKey checks before it comes here.
double ProjectFile::ScaledValue(const FixedPointFormat* format, int objectId, int parameterId, double value) const
{
    if (format != nullptr && value == format->GetMaximum() + format->GetResolution()) {
        value = format->GetMaximum();
    }
    if (schema_ < 2) {
        value /= GetLegacyScale(objectId, parameterId);
    }
    return value;
}

// Reads the three ratings and brings them to hertz, volts and amperes: texts "20", "3250" and
// "200" give 20000, 325 and 20. A missing or unreadable rating becomes 0, which makes the factors
// built on it 0, and ReadKey then refuses the values that need them. It has to run before the
// first key is read.
void ProjectFile::ReadLegacyScaleInputs()
{
    const auto read = [this](const char* key) {
        double value = 0;
        const auto text = document_.Find(names::kPowerBoardSection, key);
        return text && value_text::Parse(*text, value) ? value : 0.0;
    };
    legacy_.switchingFrequency = read("O_S_F") * 1000;
    legacy_.busVoltage = read("B_O_V") * 0.1;
    legacy_.peakCurrent = read("R_P_C") * 0.1;
}

// Leaves one slot per element in texts_, empty where the key is missing, for ReadElements or the
// text case of ReadKey to use. The slots are views into document_, so they hold only until the
// document is cleared or read again, and the next call replaces them.
void ProjectFile::TakeTexts(std::size_t section, const std::string& key, int elements)
{
    texts_.clear();
    for (int i = 0; i < elements; ++i) {
        texts_.push_back(document_.Take(section, ElementKey(key, i, elements)));
    }
}

// Parses the slots of texts_ as `Parsed`, passes each through `convert` and stores them as
// `Stored`. The two types differ for fixed-point integers: with resolution 0.5 the text "250" is
// parsed as int 250 and stored as double 125.0. TakeTexts must have been called for the same
// parameter just before.
template <class Parsed, class Stored, class Convert>
bool ProjectFile::ReadElements(const CacheEditor::ResolvedElements& parameter, Convert convert)
{
    CacheEditor& editor = *drive_.editor;
    const auto parse = [&](std::size_t element, Stored& value) {
        const std::optional<std::string_view>& text = texts_[element];
        Parsed parsed{};
        if (!text || !value_text::Parse(*text, parsed)) {
            return false;
        }
        value = convert(parsed);
        return true;
    };
    // The common single value is handled without allocating a vector.
    if (texts_.size() == 1) {
        Stored value{};
        if (!parse(0, value)) {
            // An optional key that is missing or unreadable leaves the cache as it was.
            return IsOptional(parameter.objectId, parameter.parameterId);
        }
        return editor.setValues<Stored>(parameter, std::span(&value, 1));
    }
    // Every element is parsed before any is stored, so one missing or unreadable element leaves
    // the whole array in the cache unchanged. For an optional parameter that still counts as
    // success.
    std::vector<Stored> values(texts_.size());
    for (std::size_t i = 0; i < texts_.size(); ++i) {
        if (!parse(i, values[i])) {
            return IsOptional(parameter.objectId, parameter.parameterId);
        }
    }
    // All or nothing: a refused element puts back the elements stored before it.
    return editor.setValues<Stored>(parameter, values);
}

// Builds "Gain[3]" from key "Gain" and element 3 in the member elementKey_, reusing its memory.
// The returned reference shows the new text after the next call, so it must be used up or copied
// before then.
const std::string& ProjectFile::ArrayElementKey(const std::string& key, int element)
{
    char index[16];
    const auto end = std::to_chars(index, index + sizeof index, element).ptr;
    elementKey_.assign(key).append(1, '[').append(index, end).append(1, ']');
    return elementKey_;
}

// Reads one parameter with all its elements. The cache code picks the type to parse and store, and
// the file code tells whether a fixed-point conversion is needed. False means that the key failed;
// CopyToCache reports it and goes on with the next.
bool ProjectFile::ReadKey(const CacheEditor::ResolvedElements& parameter, std::size_t section,
                          const std::string& sectionName, const KeyEntry& entry)
{
    const int objectId = parameter.objectId;
    const int parameterId = parameter.parameterId;
    // A key serves at most one parameter of a drive: the parameter's keys leave the document
    // whether or not they read.
    TakeTexts(section, entry.key, parameter.elements);
    const auto same = [](auto value) { return value; };
    switch (entry.cacheCode) {
        case kCacheI16Empty:
        case kCacheI16: return ReadElements<short, short>(parameter, same);
        case kCacheU16Count:
        case kCacheU16: return ReadElements<unsigned short, unsigned short>(parameter, same);
        case kCacheI32:
            // The file holds the raw count and the cache the real value, hence the int parsed and
            // the double stored. Without a format there is no resolution to multiply by, and the
            // key fails.
            if (entry.fileCode == kFileFixedPoint) {
                double resolution = 0.0;
                return ResolutionOf(parameter, resolution) &&
                       ReadElements<int, double>(parameter, [resolution](int raw) { return raw * resolution; });
            }
            return ReadElements<int, int>(parameter, same);
        case kCacheU32: return ReadElements<unsigned int, unsigned int>(parameter, same);
        case kCacheF32: return ReadElements<float, float>(parameter, same);
        case kCacheF64:
            // Unlike the integer case, the text here is already a real number, so ScaledValue only
            // adjusts it at the maximum and for schema 1.
            if (entry.fileCode == kFileFixedPoint) {
                // A schema-1 file without the power-board rating a value is divided by
                // cannot give that value: it is refused rather than stored as infinity.
                if (schema_ < 2 && GetLegacyScale(objectId, parameterId) == 0.0) {
                    Report("Power board rating is 0: " + JoinPath(sectionName, entry.key) + " cannot be converted",
                           IDriveReporter::kInfo);
                    return false;
                }
                // Looked up once here and captured, so that the elements of an array do not each
                // repeat the search.
                const FixedPointFormat* format = FormatOf(parameter);
                return ReadElements<double, double>(
                    parameter, [&](double value) { return ScaledValue(format, objectId, parameterId, value); });
            }
            return ReadElements<double, double>(parameter, same);
        case kCacheU64: return ReadElements<std::uint64_t, std::uint64_t>(parameter, same);
        // Nothing is stored: parameter 0 of object 101 is accepted whether or not the file has its
        // key, and any other parameter with this code fails.
        case kCacheStamp: return objectId == kParamSignatureObject && parameterId == 0;
        // Text needs no parsing and is stored element by element, each under its own index.
        case kCacheText:
            for (std::size_t i = 0; i < texts_.size(); ++i) {
                if (!texts_[i]) {
                    return IsOptional(objectId, parameterId);
                }
                if (!drive_.editor->setValue<std::string>(objectId, parameterId, std::string(*texts_[i]),
                                                          static_cast<int>(i))) {
                    return false;
                }
            }
            return true;
        default: return false;
    }
}

// Reads all the elements from the cache in one call, then puts one key per element into the
// document. `values` spans the local `single` for one element and the vector for more, so the rest
// of the code need not tell them apart.
template <class Stored, class Convert>
bool ProjectFile::WriteElements(const CacheEditor::ResolvedElements& parameter, SectionSlot& section,
                                const std::string& key, Convert convert)
{
    const int elements = parameter.elements;
    Stored single{};
    std::vector<Stored> many;
    std::span<Stored> values(&single, 1);
    if (elements > 1) {
        many.resize(static_cast<std::size_t>(elements));
        values = many;
    }
    if (!drive_.editor->getValues<Stored>(parameter, values)) {
        return false;
    }
    // The section is asked for only after the values were read, so a parameter that cannot be read
    // does not add a section to the document.
    const std::size_t index = SectionIndex(section);
    for (int i = 0; i < elements; ++i) {
        document_.Put(index, ElementKey(key, i, elements), convert(values[static_cast<std::size_t>(i)]));
    }
    return true;
}

// Counterpart of ReadKey: the same codes choose the type, and `convert` makes the text from the
// cached value. False leaves the key out of the document and in the end makes Save give up.
bool ProjectFile::WriteKey(const CacheEditor::ResolvedElements& parameter, SectionSlot& section, const KeyEntry& entry)
{
    const auto text = [](auto value) { return value_text::Format(value); };
    const std::string& key = entry.key;
    switch (entry.cacheCode) {
        case kCacheI16Empty:
        case kCacheI16: return WriteElements<short>(parameter, section, key, text);
        case kCacheU16Count:
        case kCacheU16: return WriteElements<unsigned short>(parameter, section, key, text);
        case kCacheI32:
            if (entry.fileCode == kFileFixedPoint) {
                double resolution = 0.0;
                // Reverses the multiplication in ReadKey: 125.0 at resolution 0.5 is written as
                // 250. Rounding matters because the division can fall just short: 0.3 / 0.1 is
                // slightly less than 3 in a double, and truncation would write 2.
                return ResolutionOf(parameter, resolution) &&
                       WriteElements<double>(parameter, section, key, [resolution](double value) {
                           return value_text::Format(static_cast<long long>(std::llround(value / resolution)));
                       });
            }
            return WriteElements<int>(parameter, section, key, text);
        case kCacheU32: return WriteElements<unsigned int>(parameter, section, key, text);
        case kCacheF32: return WriteElements<float>(parameter, section, key, text);
        // Written as it stands, fixed-point or not, since a load divides values only for schema 1.
        case kCacheF64: return WriteElements<double>(parameter, section, key, text);
        case kCacheU64: return WriteElements<std::uint64_t>(parameter, section, key, text);
        // No key is written, yet this counts as success, or no drive with such a parameter could
        // be saved.
        case kCacheStamp: return true;
        case kCacheText:
            return WriteElements<std::string>(parameter, section, key, [](std::string value) { return value; });
        default: return false;
    }
}

// Visits the parameters that both the key map and the drive know. A parameter id is the index into
// `entries`, so ids without a key appear as empty entries and are skipped. Parameters the drive's
// version does not declare are skipped silently, which is why their keys are neither read nor
// reported as failures.
template <class Visit>
void ProjectFile::ForEachDeclaredKey(int objectId, const CacheEditor::ResolvedObject& object, Visit visit)
{
    const std::vector<KeyEntry>& entries = keyMap_->EntriesOf(objectId);
    for (int parameterId = 0; parameterId < static_cast<int>(entries.size()); ++parameterId) {
        const KeyEntry& entry = entries[static_cast<std::size_t>(parameterId)];
        if (entry.IsEmpty()) {
            continue;
        }
        const CacheEditor::ResolvedElements parameter = drive_.editor->ResolveElements(object, parameterId);
        if (parameter.declared != nullptr) {
            visit(parameterId, entry, parameter);
        }
    }
}

// Writes the version as four hexadecimal words in one layout, whichever firmware object the drive
// has. The order of the parameters, 7, 6, 8, 9 or 8, 7, 9 and the kind, must match
// ReadConfigVersion, since the file holds the words without names.
bool ProjectFile::WriteConfigVersion()
{
    const CacheEditor& editor = *drive_.editor;
    std::array<std::uint64_t, 4> words{};
    if (Version().GetProtocolIndex() >= kFirmware2090FromProtocol) {
        unsigned int first = 0;
        unsigned int second = 0;
        unsigned int third = 0;
        std::uint64_t fourth = 0;
        if (!editor.getValue(kFirmware2090Object, 7, first) || !editor.getValue(kFirmware2090Object, 6, second) ||
            !editor.getValue(kFirmware2090Object, 8, third) || !editor.getValue(kFirmware2090Object, 9, fourth)) {
            return false;
        }
        words = {first, second, third, fourth};
    } else {
        unsigned short first = 0;
        unsigned short second = 0;
        unsigned short third = 0;
        unsigned short kind = 0;
        // The kind is in parameter 10 where the drive has it and in parameter 21 otherwise;
        // ReadConfigVersion makes the same choice.
        const int kindParameter = Supports(kFirmwareObject, 10) ? 10 : 21;
        if (!editor.getValue(kFirmwareObject, 8, first) || !editor.getValue(kFirmwareObject, 7, second) ||
            !editor.getValue(kFirmwareObject, 9, third) || !editor.getValue(kFirmwareObject, kindParameter, kind)) {
            return false;
        }
        // Raises the 16-bit numbers to the upper half of a word, as the file expects: 0x0102
        // becomes 0x01020000. Kind 7 is written as 0x439 and any other kind as 0xB9, two words
        // that ReadConfigVersion tells apart again.
        words = {std::uint64_t{first} << 16, std::uint64_t{second} << 16, std::uint64_t{third} << 16,
                 kind == 7 ? 0x439U : 0xB9U};
    }
    document_.Put(names::kDriveConfigurationSection, names::kConfigVersionKey,
                  Hex(words[0], 8) + " " + Hex(words[1], 8) + " " + Hex(words[2], 8) + " " + Hex(words[3], 16));
    return true;
}

// Takes the four words in the form of the file's schema, converts them to the form of the drive's
// firmware object, then stores them. The two forms are independent, so an old file can go to a new
// drive and the other way round. A missing key or a wrong count of numbers fails before anything
// is stored.
bool ProjectFile::ReadConfigVersion()
{
    const auto text = document_.Find(names::kDriveConfigurationSection, names::kConfigVersionKey);
    std::array<std::uint64_t, 4> words{};
    // Schema 1 wrote the numbers in decimal, later schemas in hexadecimal with a prefix.
    if (!text || !ParseFourNumbers(*text, schema_ >= 2, words)) {
        return false;
    }
    CacheEditor& editor = *drive_.editor;
    const bool newFirmwareObject = Version().GetProtocolIndex() >= kFirmware2090FromProtocol;
    if (schema_ < 2) {
        // Schema 1 held the older firmware object's four 16-bit numbers as they are.
        if (!newFirmwareObject) {
            // These numbers go to 16-bit parameters unshifted, so a larger one is refused;
            // otherwise the mask below would quietly cut it.
            for (const std::uint64_t word : words) {
                if (word > 0xFFFF) {
                    return false;
                }
            }
        } else {
            // Same conversion as in WriteConfigVersion, so an old file gives a newer drive the
            // words a current file would hold.
            words = {words[0] << 16, words[1] << 16, words[2] << 16, words[3] == 7 ? 0x439U : 0xB9U};
        }
    } else if (!newFirmwareObject) {
        // Gets the kind back from bits 7 to 9 and 10 to 12 of the last word. For 0x439 the first
        // group is 0 and the second 1, which gives kind 7; for 0xB9 the first group is 1, which
        // gives kind 6.
        const std::uint64_t kind = words[3];
        const bool kindSix = ((kind >> 7) & 0x7) != 0 || ((kind >> 10) & 0x7) == 0;
        words = {words[0] >> 16, words[1] >> 16, words[2] >> 16, kindSix ? 6U : 7U};
    }
    if (newFirmwareObject) {
        // The first three parameters are 32 bits wide, so a larger word is refused before the
        // casts could cut it; the fourth takes all 64 bits.
        if (words[0] > 0xFFFFFFFF || words[1] > 0xFFFFFFFF || words[2] > 0xFFFFFFFF) {
            return false;
        }
        return editor.setValue(kFirmware2090Object, 7, static_cast<unsigned int>(words[0])) &&
               editor.setValue(kFirmware2090Object, 6, static_cast<unsigned int>(words[1])) &&
               editor.setValue(kFirmware2090Object, 8, static_cast<unsigned int>(words[2])) &&
               editor.setValue(kFirmware2090Object, 9, static_cast<std::uint64_t>(words[3]));
    }
    const int kindParameter = Supports(kFirmwareObject, 10) ? 10 : 21;
    return editor.setValue(kFirmwareObject, 8, static_cast<unsigned short>(words[0] & 0xFFFF)) &&
           editor.setValue(kFirmwareObject, 7, static_cast<unsigned short>(words[1] & 0xFFFF)) &&
           editor.setValue(kFirmwareObject, 9, static_cast<unsigned short>(words[2] & 0xFFFF)) &&
           editor.setValue(kFirmwareObject, kindParameter, static_cast<unsigned short>(words[3] & 0xFFFF));
}

// A drive without storage access, or with an area of size 0, has nothing to fill, and the file's
// text is not even looked at. Where the area exists, its key is required: a missing or malformed
// text is reported and the area is not written.
bool ProjectFile::ReadStorageArea(const std::string& section, const std::string& key, int area)
{
    if (drive_.storageAreas == nullptr) {
        return true;
    }
    const std::size_t size = drive_.storageAreas->GetStorageAreaSize(area);
    if (size == 0) {
        return true;
    }
    const auto text = document_.Find(section, key);
    std::vector<std::uint8_t> bytes(size, 0);
    if (!text || !value_text::FromHexText(*text, bytes)) {
        Report("Invalid value for " + JoinPath(section, key), IDriveReporter::kInfo);
        return false;
    }
    return drive_.storageAreas->WriteStorageArea(area, bytes);
}

// Skips the same drives as ReadStorageArea, so a key is written exactly where a load would ask for
// one.
bool ProjectFile::WriteStorageArea(const std::string& section, const std::string& key, int area)
{
    if (drive_.storageAreas == nullptr || drive_.storageAreas->GetStorageAreaSize(area) == 0) {
        return true;
    }
    std::vector<std::uint8_t> bytes;
    if (!drive_.storageAreas->ReadStorageArea(area, bytes)) {
        return false;
    }
    document_.Put(section, key, value_text::ToHexText(bytes));
    return true;
}

// Replaces the object count in the document with the number of leading nonzero entries. If
// Object_1 to Object_3 are nonzero and Object_4 is 0 or missing, the count is 3, whatever Object_5
// holds. It works on the document and not on the cache, so it must run before the key loop, which
// takes these keys out and stores the corrected count like any other value.
void ProjectFile::RecountTpdo26Objects()
{
    const std::string& section = keyMap_->SectionOf(drive::config::kTpdo26MappingConfig);
    int count = 0;
    for (int n = 1; n <= 8; ++n) {
        unsigned int value = 0;
        const auto text = document_.Find(section, "Object_" + std::to_string(n));
        if (!text || !value_text::Parse(*text, value) || value == 0) {
            break;
        }
        ++count;
    }
    document_.Put(section, "Num_Mapped_Objects", value_text::Format(count));
}

void ProjectFile::MarkFiltersValid()
{
    const auto mark = [this](int preferred, int other) {
        // A drive has one object or the other for the same filter; the second is used only when
        // its version lacks the first.
        const int objectId = Version().FindObjectVersion(preferred) != nullptr ? preferred : other;
        if (Supports(objectId, kFilterValidParameter)) {
            drive_.editor->setValue<double>(objectId, kFilterValidParameter, 1.0);
        }
    };
    // The limits 6 and 9 are those from which ShouldProcessObject lets these objects be read from
    // their own keys.
    if (schema_ >= 6) {
        mark(kCurrentParametersObject, kCurrentParametersOrvaneObject);
    }
    if (schema_ >= 9) {
        mark(kRedundantCurrentObject, kRedundantCurrentOrvaneObject);
    }
}

// Stores the document in the cache. A failed key does not stop the load: it is reported, the rest
// is still read, and the result is false at the end. Nothing is rolled back, so after false the
// cache holds the new values that did read beside the old ones. Keys are taken out of document_ on
// the way, so the text must be read again before a second call.
bool ProjectFile::CopyToCache()
{
    bool allRead = true;
    // A file may miss most keys: the text is made only when someone reads it.
    const auto fail = [&](const std::string& section, const std::string& key) {
        if (drive_.reporter != nullptr) {
            Report("Invalid value for " + JoinPath(section, key), IDriveReporter::kInfo);
        }
        allRead = false;
    };

    if (!ReadConfigVersion()) {
        fail(names::kDriveConfigurationSection, names::kConfigVersionKey);
    }
    // Has to come before the key loop, because ReadKey divides by factors made from these ratings.
    if (schema_ < 2) {
        ReadLegacyScaleInputs();
    }
    if (schema_ < 3) {
        // Older files keep the servo timing's state in a section of its own: that map too is made
        // once for the process.
        static const std::shared_ptr<const ProjectKeyMap> legacy = [] {
            // The shared map is copied before object 139 is given its old section, so other users
            // of the shared map do not see the change. A function-local static is initialized once
            // even when several threads arrive together.
            auto moved = std::make_shared<ProjectKeyMap>(*ProjectKeyMap::Shared());
            moved->SetSection(kServoTimingStateObject, names::kLegacyServoTimingSection);
            return std::shared_ptr<const ProjectKeyMap>(std::move(moved));
        }();
        keyMap_ = legacy;
    } else if (drive_.storageRecords != nullptr && Version().FindObjectVersion(kStorageRecordObject) != nullptr &&
               !drive_.storageRecords->ReadSections(document_, Version().GetProtocolIndex())) {
        Report("Failed copying QOR FT Data to cache.", IDriveReporter::kInfo);
        allRead = false;
    }
    // Runs after keyMap_ is settled, since the section's name comes from that map.
    if (schema_ <= 3 && Supports(drive::config::kTpdo26MappingConfig, 9)) {
        RecountTpdo26Objects();
    }

    for (const auto& [objectId, section] : keyMap_->GetSections()) {
        if (!ShouldProcessObject(objectId, false)) {
            continue;
        }
        if (objectId == kVelocityGainsObject && IsVelocityGainTemplate()) {
            // None of the template's velocity gains is read: the gains are zeroed instead.
            if (ResetVelocityGains()) {
                Report(
                    "Velocity Loop gains parameters are reset and QOR will proceed with opening the project file:\n" +
                        path_,
                    IDriveReporter::kWarn);
            }
            continue;
        }
        // The object and its section are looked up once for all its keys.
        const CacheEditor::ResolvedObject object = drive_.editor->ResolveObject(objectId);
        // The drive's version does not have this object; its keys are passed over and do not count
        // as failures.
        if (object.object == nullptr) {
            continue;
        }
        const std::size_t sectionIndex = document_.FindSection(section);
        ForEachDeclaredKey(
            objectId, object,
            [&, objectId = objectId, &section = section](int parameterId, const KeyEntry& entry,
                                                         const auto& parameter) {
                // Left unread without a report, so the cache keeps the value it had for this
                // parameter.
                if (objectId == kFaultDelayObject && parameterId == kFaultDelayProfilerParameter && schema_ < 8) {
                    return;
                }
                // A few parameters have their key in another section than the rest of their
                // object; only for those is a second section lookup made.
                const bool elsewhere = ProjectKeyMap::LivesInOtherSection(objectId, parameterId);
                const std::string& keySection = elsewhere ? keyMap_->SectionOf(objectId, parameterId) : section;
                const std::size_t keySectionIndex = elsewhere ? document_.FindSection(keySection) : sectionIndex;
                if (!ReadKey(parameter, keySectionIndex, keySection, entry)) {
                    fail(keySection, entry.key);
                }
            });
    }

    // A key that fails costs only itself: the storage-area texts are sections of their own and are
    // applied whatever else the file holds.
    const bool areasRead =
        ReadStorageArea(names::kUserStorageSection, names::kUserStorageKey, IStorageAreaAccess::kUserStorageArea) &&
        ReadStorageArea(names::kIndexSequenceSection, names::kIndexSequenceKey, IStorageAreaAccess::kIndexSequenceArea);
    if (!allRead || !areasRead) {
        return false;
    }
    // Reached only when every key and area was read, so a filter from an incomplete load is not
    // marked valid here.
    MarkFiltersValid();
    return true;
}

// Builds the whole text in memory from the cache and touches the file only in the last step.
// document_ is emptied first, so a project loaded before is no longer there, even when the save
// fails.
bool ProjectFile::Save(const std::string& path)
{
    saveFailure_.clear();
    document_.Clear();
    // Room for every key of the map, arrays and storage records included, so that the document
    // is sized once.
    std::size_t keys = 0;
    for (const auto& [objectId, entries] : keyMap_->GetKeyLists()) {
        keys += entries.size();
    }
    document_.Reserve(2 * keys);
    bool allWritten = true;
    const ConfigVersion& version = Version();
    if (drive_.storageRecords != nullptr && version.GetProtocolIndex() >= kStorageRecordsFromProtocol &&
        !drive_.storageRecords->WriteSections(document_, version.GetProtocolIndex())) {
        Report("Failed copying QOR FT Data from cache.", IDriveReporter::kInfo);
        allWritten = false;
    }
    // Must be set before the object loop: ShouldProcessObject then applies the rules of the schema
    // being written, not those of the file that was loaded.
    schema_ = names::kWrittenSchema;
    document_.Put(names::kSchemaSection, names::kSchemaKey, value_text::Format(schema_));
    if (!WriteConfigVersion()) {
        return false;
    }

    for (const auto& [objectId, section] : keyMap_->GetSections()) {
        if (!ShouldProcessObject(objectId, true)) {
            continue;
        }
        // The object is looked up once for all its keys, its section when its first key is written.
        const CacheEditor::ResolvedObject object = drive_.editor->ResolveObject(objectId);
        if (object.object == nullptr) {
            continue;
        }
        // One slot serves all the keys of the object, so its section is found or added once; a key
        // that lives elsewhere gets a slot of its own below.
        SectionSlot ownSection{section};
        ForEachDeclaredKey(
            objectId, object,
            [&, objectId = objectId, &section = section](int parameterId, const KeyEntry& entry,
                                                         const auto& parameter) {
                const bool elsewhere = ProjectKeyMap::LivesInOtherSection(objectId, parameterId);
                SectionSlot otherSection{elsewhere ? keyMap_->SectionOf(objectId, parameterId) : section};
                SectionSlot& keySection = elsewhere ? otherSection : ownSection;
                if (!WriteKey(parameter, keySection, entry)) {
                    // The loop goes on after a failure, so that one attempt reports every key that
                    // cannot be written.
                    Report("Failed translation of " + JoinPath(keySection.name, entry.key), IDriveReporter::kInfo);
                    allWritten = false;
                }
            });
    }
    // The call stands before `&& allWritten`, so the area is still tried after an earlier failure;
    // in the other order it would be skipped.
    allWritten =
        WriteStorageArea(names::kUserStorageSection, names::kUserStorageKey, IStorageAreaAccess::kUserStorageArea) &&
        allWritten;
    allWritten = WriteStorageArea(names::kIndexSequenceSection, names::kIndexSequenceKey,
                                  IStorageAreaAccess::kIndexSequenceArea) &&
                 allWritten;

    // A project with keys or areas missing would load back as another configuration: the
    // previous file is kept instead.
    if (!allWritten) {
        saveFailure_ = "some of the drive's values or storage areas could not be written";
        return false;
    }

    // INI text with carriage return and line feed; a value or key that would not read back (a
    // line break in a drive's text) would turn the saved file into another project or one that
    // does not open: the previous file is kept.
    if (const std::optional<std::string> unwritable = document_.FindUnwritable()) {
        saveFailure_ = *unwritable;
        Report("Failed project save to " + path + ": " + saveFailure_, IDriveReporter::kInfo);
        return false;
    }
    std::string content;
    document_.Write(content, "\r\n");
    // Replaced only when complete, so that a failed or interrupted save keeps the previous file.
    std::string failure;
    if (!ReplaceFileDurably(path, content, failure)) {
        saveFailure_ = failure;
        Report("Failed project save to " + path + ": " + failure, IDriveReporter::kInfo);
        return false;
    }
    // Changed only after the file was replaced, so a failed save leaves the project under its
    // former path.
    path_ = path;
    return true;
}

}  // namespace jov::motion::persist
