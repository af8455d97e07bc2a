/*
 * Loads the encoders behind the drive's feedback sources from the configuration cache and stores
 * edited ones back. Exchange reads the three feedback objects, LoadSourceDevice builds an
 * incremental or serial encoder from the object its source resolves to, StoreSourceDevice puts a
 * device's fields back into the cache, and WriteSources sends the objects that are in use. The
 * polarities and options share one commutation word with the commutation type, so each store
 * decodes the cached word, changes its own fields and encodes it again. A serial encoder also has
 * a packed layout in two forms, chosen by the drive's protocol index. Resolutions depend on the
 * selected model's motor, so the right model has to be selected first.
 */
#include "transfer/electrical/FeedbackTransfer.h"

#include "config/cache/ObjectIds.h"
#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigVersion.h"
#include "config/commutation/CommutationConfigFactory.h"
#include "config/commutation/CommutationConfigBase.h"
#include "config/objects/SerialEncoderConfig.h"
#include "config/values/FixedPointFormat.h"
#include "model/DriveModel.h"
#include "model/devices/DeviceFactory.h"
#include "model/devices/FeedbackDevices.h"
#include "model/digital/ControlSignal.h"
#include "transfer/FeedbackObject.h"
#include "transfer/electrical/SerialEncoderRecords.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <utility>

namespace jov::motion::drive::transfer::electrical {

namespace {

constexpr int kCommutationWord = 0;
constexpr int kCommutationCounts = 1;
constexpr int kNullTorqueAngle = 5;
constexpr int kSerialBitsValue = 1077;
constexpr double kMaxCommutationCounts = 268435456.0;  // 2^30 x 0.25
// The counts the drive takes in a feedback object's counts parameter.
constexpr std::pair<double, double> kDriveCommutationCounts{1.0, 1073741824.0};
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr int kIncrementalKind = 1;
// Kinds 2 to 5 are the serial encoders; their interface type is the kind less one.
constexpr int kFirstSerialKind = 2;
constexpr int kLastSerialKind = 5;
// The set-up objects that hold a serial encoder's texts and format up to this protocol index.
constexpr int kLastSetupObjectVersion = 14;
using jov::motion::drive::config::kMotor2Data;
using jov::motion::drive::config::kSetupData;
constexpr int kEncoderDataObject = 24;
constexpr int kFeedbackConfigObject = 66;
using jov::motion::drive::config::kFileTransferStructs;
// From this protocol index on the drive ignores the serial commutation flag: it is sent as 0.
constexpr int kFirstVersionWithoutSerialFlag = 33;
// The feedback objects of the position, velocity and commutation feedbacks are written.
constexpr std::array<int, 3> kWrittenSources{3, 4, 6};

bool IsFeedbackObject(int objectId)
{
    return objectId == kIncrementalFeedbackObject1 || objectId == kIncrementalFeedbackObject2 ||
           objectId == kSerialEncoderObject;
}

// Any flag other than 0 becomes polarity 1, so a device value of -1 or 2 is stored like 1.
config::Polarity PolarityOf(std::int32_t flag)
{
    return config::Polarity{flag != 0 ? 1 : 0};
}

using SerialEncoderConfig = config::config::SerialEncoderConfig;

// The bits of the serial layout that only this group reads and writes, at the same places in both
// forms: the mode nibble (w1 bits 0-3), the BiSS CRC byte (high byte of w3), the EnDat flag (w2
// bit 5) and, in the later form only, the SSI clock byte (low byte of w4).
template <class Layout>
std::uint8_t ModeOf(const Layout& layout)
{
    // The mask drops the neighbouring fields of the word: 0x12A3 gives mode 3.
    return static_cast<std::uint8_t>(layout.GetWord(1) & 0x000F);
}
template <class Layout>
void SetMode(Layout& layout, std::int32_t mode)
{
    // Just the low nibble is replaced, as the other twelve bits belong to other fields: 0x12A3
    // with mode 5 becomes 0x12A5. A mode above 15 loses its upper bits rather than spilling into
    // them.
    layout.SetWord(1, static_cast<std::uint16_t>((layout.GetWord(1) & 0xFFF0) | (mode & 0x000F)));
}
template <class Layout>
std::uint8_t CrcByteOf(const Layout& layout)
{
    return static_cast<std::uint8_t>(layout.GetWord(3) >> 8);
}
template <class Layout>
void SetCrcByte(Layout& layout, std::uint8_t value)
{
    // The low byte of the word is kept: 0x4C07 with the value 0x10 becomes 0x1007.
    layout.SetWord(3, static_cast<std::uint16_t>((layout.GetWord(3) & 0x00FF) | (value << 8)));
}
template <class Layout>
void SetEndatFlag(Layout& layout, bool set)
{
    constexpr std::uint16_t kEndatFlag = 1u << 5;
    const std::uint16_t word = layout.GetWord(2);
    // The operators widen the word to int, hence the cast back to 16 bits. Setting the flag turns
    // 0x0041 into 0x0061, and clearing it turns that back; the other bits stay.
    layout.SetWord(2, static_cast<std::uint16_t>(set ? word | kEndatFlag : word & ~kEndatFlag));
}
std::uint8_t SsiByteOf(const SerialEncoderConfig::Post3_0Union& layout)
{
    return static_cast<std::uint8_t>(layout.GetWord(4) & 0x00FF);
}
void SetSsiByte(SerialEncoderConfig::Post3_0Union& layout, std::int32_t value)
{
    // The high byte is kept and value is cut to its low eight bits, so 0x012C is stored as 0x2C.
    layout.SetWord(4, static_cast<std::uint16_t>((layout.GetWord(4) & 0xFF00) | (value & 0x00FF)));
}

// Reads or edits the serial layout in the form of the drive's protocol index.
template <class Inspect>
bool InspectLayout(const config::CacheEditor& editor, int versionIndex, Inspect inspect)
{
    // The two forms are separate types, so the callable passed in must accept either one; the
    // callers use lambdas with an auto parameter. A lambda written for one form would not compile
    // here.
    if (versionIndex > SerialEncoderConfig::kLastPre3_0Version)
        return SerialEncoderConfig::InspectPost3_0(editor, inspect);
    return SerialEncoderConfig::InspectPre3_0(editor, inspect);
}
template <class Modify>
bool ModifyLayout(config::CacheEditor& editor, int versionIndex, Modify modify)
{
    // Makes the same choice as InspectLayout. The two must agree, or a field would be stored in
    // one form and loaded from the other.
    if (versionIndex > SerialEncoderConfig::kLastPre3_0Version)
        return SerialEncoderConfig::ModifyPost3_0(editor, modify);
    return SerialEncoderConfig::ModifyPre3_0(editor, modify);
}

}  // namespace

FeedbackTransfer::FeedbackTransfer(DriveController* drive, ITransferHost* host)
    : SourceTransfer(drive, kFeedbackGroup, host)
{}

// Steps the cursor through encoder 0 and encoder 1. A cursor of any other kind starts at encoder
// 0, and after an encoder whose number is not 0 the result is false with the cursor unchanged.
bool FeedbackTransfer::NextSource(SourceCursor& source)
{
    if (source.GetKind() != model::control::SourceKind::Encoder) {
        source = {model::control::SourceKind::Encoder, 0};
        return true;
    }
    if (source.GetNumber() == 0) {
        source = {model::control::SourceKind::Encoder, 1};
        return true;
    }
    return false;
}

bool FeedbackTransfer::Exchange(bool wait)
{
    // Stops at the first object that fails, so the ones after it are not read and the cache keeps
    // what it had for them.
    for (int objectId : {kIncrementalFeedbackObject1, kIncrementalFeedbackObject2, kSerialEncoderObject}) {
        if (!TransferObject(objectId, kDirectionRead, wait))
            return false;
    }
    return true;
}

// Returns true for every value. Parameters 1 and 2 of the serial bits value run from 0 to 31, and
// anything else gets the empty range 0 to 0.
bool FeedbackTransfer::GetIntRange(int valueId, int parameter, short& min, short& max)
{
    min = max = 0;
    if (valueId == kSerialBitsValue && (parameter == 1 || parameter == 2))
        max = 31;
    return true;
}

void FeedbackTransfer::GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max)
{
    // The base call comes first because step is taken from it; its min and max are replaced
    // straight after.
    SourceTransfer::GetScaledLimits(objectId, parameter, step, min, max);
    min = 0.0;
    max = std::numeric_limits<double>::max();
    if (IsFeedbackObject(objectId) && parameter == kCommutationCounts) {
        min = 1.0;
        max = kMaxCommutationCounts;
    } else if (objectId == kSerialEncoderObject && parameter == kNullTorqueAngle) {
        // One full turn in radians. This group scales the null torque angle in radians, while the
        // commutation group's GetScale gives degrees for the same parameter.
        max = kTwoPi;
    }
}

bool FeedbackTransfer::GetRange(int valueId, int parameter, double& step, double& min, double& max)
{
    step = min = max = 0.0;
    // Any other value or parameter leaves with false and all three outputs at 0.
    if (!IsFeedbackObject(valueId) || parameter != kCommutationCounts)
        return false;
    // The drive's own bounds in counts, as lines (a quarter count is no line) or counts per unit:
    // a fresh drive's single count is a quarter line and is written back as it is.
    const double counts = CountsPerResolution(valueId != kSerialEncoderObject);
    step = 1.0;
    // With a rotary motor an incremental encoder has 4 counts per line, so the range is 0.25 to
    // 268435456 lines; a serial encoder has 1 count per unit and gets 1 to 1073741824. A linear
    // motor with 2 poles halves the divisor, which makes the incremental range 0.5 to 536870912.
    min = kDriveCommutationCounts.first / counts;
    max = kDriveCommutationCounts.second / counts;
    return true;
}

double FeedbackTransfer::GetScale(int objectId, int parameter)
{
    if (objectId == kSerialEncoderObject && parameter == kNullTorqueAngle) {
        // A format maximum of 65535 gives 2 pi / 65536, about 0.000096 radians per count. Without
        // a format the scale falls through to 1.0.
        if (const config::FixedPointFormat* format = GetFormat(objectId, parameter))
            return kTwoPi / (format->GetMaximum() + 1.0);
    }
    return 1.0;
}

void FeedbackTransfer::Report(const std::string& text, const char* what)
{
    ReportCaught("FeedbackTransfer", text, what);
}

double FeedbackTransfer::CountsPerResolution(const model::Device_Feedback& device) const
{
    return CountsPerResolution(device.IsQuadrature());
}

double FeedbackTransfer::CountsPerResolution(bool quadrature) const
{
    // Quadrature gives four counts for each encoder line. LoadCounts divides by this factor and
    // StoreSourceDevice multiplies by it, so both have to run with the same motor data for a
    // resolution to come back unchanged.
    double q = quadrature ? 4.0 : 1.0;
    // A linear motor's electrical cycles per length unit are its poles.
    const model::electrical::Motor& motor = GetSelectedModel().GetElectrical().GetMotor();
    // The test for zero poles keeps the division defined; such a motor is treated like a rotary
    // one. A quadrature encoder on a linear motor with 2 poles gives 4 / 2 = 2.
    if (motor.linear != 0 && motor.poles != 0.0)
        q /= motor.poles;
    return q;
}

// Counts that do not read leave the device's resolution as it is, and the result is true either
// way. For a rotary motor and a quadrature encoder, 4096 counts load as 1024 lines.
bool FeedbackTransfer::LoadCounts(model::Device_Feedback& device, int objectId)
{
    unsigned int counts = 0;
    if (GetCacheEditor()->getValue<unsigned int>(objectId, kCommutationCounts, counts))
        device.SetResolution(counts / CountsPerResolution(device));
    // Covers both a stored count of 0 and a device that had no resolution when the read failed, so
    // the resolution does not stay at zero.
    if (device.GetResolution() == 0.0)
        device.SetResolution(1.0);
    device.SetUnitId(GetSelectedModel().GetElectrical().GetMotor().speedUnit);
    device.DeleteSensors();
    return true;
}

// The counterpart of StoreCommutationFlags: the word's first polarity is the commutation's and its
// second the feedback's. A polarity other than 1 loads as 0. If the word does not read or decode,
// both of the device's flags stay as they were.
bool FeedbackTransfer::LoadCommutationFlags(model::Device_Feedback& device, int objectId)
{
    unsigned int word = 0;
    if (!GetCacheEditor()->getValue<unsigned int>(objectId, kCommutationWord, word))
        return false;
    try {
        const std::unique_ptr<config::CommutationConfigBase> config = config::CreateCommutationConfig(word, objectId);
        if (config == nullptr)
            return false;
        device.SetCommutationPolarity(static_cast<int>(config->GetPolarity1()) == 1 ? 1 : 0);
        device.SetFeedbackPolarity(static_cast<int>(config->GetPolarity2()) == 1 ? 1 : 0);
        return true;
    } catch (const std::invalid_argument& error) {
        // A load, not a store: the report says so.
        Report("Failed to load device: ", error.what());
    }
    return false;
}

// The resolved kind decides the result: 1 builds an incremental encoder, 2 to 5 a serial one, and
// any other kind gives no device. The last two arguments play no part.
std::unique_ptr<model::Device> FeedbackTransfer::LoadSourceDevice(const SourceCursor& source, int, int)
{
    if (GetCacheEditor() == nullptr)
        return nullptr;
    const FeedbackObjectRef feedback = ResolveFeedbackSource(GetSelectedModel(), source);
    if (feedback.instance == kIncrementalKind)
        return LoadEncoder(source, feedback.objectId);
    if (feedback.instance >= kFirstSerialKind && feedback.instance <= kLastSerialKind)
        return LoadSerialEncoder(source, feedback.instance);
    return nullptr;
}

std::unique_ptr<model::Device> FeedbackTransfer::LoadEncoder(const SourceCursor& source, int objectId)
{
    config::CacheEditor* editor = GetCacheEditor();
    model::DriveModel& selected = GetSelectedModel();
    unsigned int word = 0;
    if (!editor->getValue<unsigned int>(objectId, kCommutationWord, word))
        return nullptr;
    std::unique_ptr<config::CommutationConfigBase> config;
    try {
        // A word the factory refuses is reported and gives no device, so the exception does not
        // reach the caller.
        config = config::CreateCommutationConfig(word, objectId);
    } catch (const std::invalid_argument& error) {
        Report("Failed to load encoder: ", error.what());
        return nullptr;
    }
    // The cast of a null pointer is null too, so one test below handles both an empty
    // configuration and one that is not incremental.
    const auto* incremental = dynamic_cast<const config::IncCommutationConfigBase*>(config.get());
    if (incremental == nullptr)
        return nullptr;

    std::unique_ptr<model::Device> made =
        model::CreateDevice(model::DeviceType::Feedback, model::Device_Feedback::kIncremental, source.GetNumber(),
                            &selected.GetDigital().GetSignalSet(), GetConfigVersion());
    // A borrowed view of the device that made owns. If the class is not the expected one, leaving
    // the method destroys the device.
    auto* encoder = dynamic_cast<model::Device_Feedback_Encoder*>(made.get());
    if (encoder == nullptr)
        return nullptr;
    // The rotor option of the word is the encoder's use of its index. CommutationTransfer reads
    // the same bit to choose its registration channel.
    encoder->SetUseIndex(incremental->GetRotorOption() ? 1 : 0);
    encoder->SetCommutationPolarity(static_cast<int>(incremental->GetPolarity1()) == 1 ? 1 : 0);
    encoder->SetFeedbackPolarity(static_cast<int>(incremental->GetPolarity2()) == 1 ? 1 : 0);
    LoadCounts(*encoder, objectId);
    return made;
}

std::unique_ptr<model::Device> FeedbackTransfer::LoadSerialEncoder(const SourceCursor& source, int kind)
{
    const config::ConfigVersion* version = GetConfigVersion();
    if (version == nullptr)
        return nullptr;
    // The interface type is the kind less one: kind 2 creates type 1 and kind 5 type 4.
    // StoreSourceDevice makes the same comparison before it stores.
    std::unique_ptr<model::Device_Feedback_DigitalAbsoluteEncoder> encoder =
        model::CreateDigitalAbsoluteEncoder(kind - 1, version->GetProtocol());
    encoder->SetPrimarySignal(GetSelectedModel().GetDigital().GetSignalSet().FindSharedSignal(
        model::digital::SignalKind::EncoderInput, source.GetNumber()));

    SerialEncoderTexts texts;
    // Unlike the null torque angle below, the texts are required: if they do not read, there is no
    // device.
    if (!ReadSerialEncoderTexts(*GetCacheEditor(), GetVersionIndex(), texts))
        return nullptr;
    encoder->SetManufacturer(texts.manufacturer);
    encoder->SetModel(texts.model);
    unsigned short nullTorque = 0;
    // The layout and the serial commutation flag are loaded only when this angle reads. If it does
    // not, the encoder keeps its initial values for them and loading goes on; if it does, a
    // failure in either gives no device.
    if (GetCacheEditor()->getValue<unsigned short>(kSerialEncoderObject, kNullTorqueAngle, nullTorque)) {
        encoder->SetConfigurationWord(nullTorque);
        if (!LoadSerialLayout(*encoder) || !LoadSerialCommutation(*encoder))
            return nullptr;
    }
    if (!LoadInterfaceFields(*encoder) || !LoadCommutationFlags(*encoder, kSerialEncoderObject))
        return nullptr;
    // Has to come before the counts per turn are worked out, since that formula uses the
    // resolution set here, as well as the widths from the layout.
    LoadCounts(*encoder, kSerialEncoderObject);
    // Position counts per turn: the single-turn resolution's share of the commutation counts
    // (which the drive limits to 2^20 per turn).
    const std::int32_t width = encoder->GetSingleTurnDataWidth();
    // A width of 24 bits with a resolution of 2^20 gives the factor 2^4 = 16 and, at a single-turn
    // resolution of 24 bits, 16 x 2^20 = 2^24 counts. A width of 17 with 16 bits of resolution
    // keeps the factor 1 and halves 131072 counts to 65536.
    const double wideFactor = width < 21 ? 1.0 : std::ldexp(1.0, width - 20);
    encoder->SetCountsPerUnit(wideFactor * encoder->GetResolution() /
                              std::ldexp(1.0, width - encoder->GetSingleTurnResolution()));
    return encoder;
}

bool FeedbackTransfer::LoadSerialLayout(model::Device_Feedback_DigitalAbsoluteEncoder& encoder)
{
    const config::CacheEditor& editor = *GetCacheEditor();
    const int version = GetVersionIndex();
    std::uint16_t dataBits = 0, multiTurnWidth = 0, shift = 0, total = 0;
    // These four values are read before the encoder is changed, so a failure here leaves it
    // untouched.
    if (!SerialEncoderConfig::GetFormatBits(editor, version, dataBits) ||
        !SerialEncoderConfig::GetMultiTurnDataWidth(editor, version, multiTurnWidth) ||
        !SerialEncoderConfig::GetSingleTurnShift(editor, version, shift) ||
        !SerialEncoderConfig::GetTotalResolution(editor, version, total))
        return false;
    // The frame carries the single-turn resolution (the data bits less the shift) and, beyond it,
    // the multi-turn resolution.
    const int singleTurn = dataBits - shift;
    encoder.SetSingleTurnDataWidth(dataBits);
    encoder.SetMultiTurnDataWidth(multiTurnWidth);
    // With 24 data bits, a shift of 4 and a total of 32, the single turn has 20 bits and the
    // remaining 12 are multi-turn. A total of 17 is smaller than those 20 bits, so the single turn
    // gets 17 and the multi-turn resolution is held at 0 instead of going negative.
    encoder.SetSingleTurnResolution(std::min<int>(singleTurn, total));
    encoder.SetMultiTurnResolution(std::max(total - singleTurn, 0));
    std::uint16_t singleReserved = 0, multiReserved = 0;
    const std::int32_t type = encoder.GetInterfaceType();
    // Reserved bits are read for these two interfaces alone; the others get 0. The interface type
    // must therefore be set before this method runs.
    if (type == model::FeedbackInterface::BissC || type == model::FeedbackInterface::EnDat22) {
        if (!SerialEncoderConfig::GetSingleTurnReservedBits(editor, version, singleReserved) ||
            !SerialEncoderConfig::GetMultiTurnReservedBits(editor, version, multiReserved))
            return false;
    }
    encoder.SetSingleTurnReservedBits(singleReserved);
    encoder.SetMultiTurnReservedBits(multiReserved);
    return true;
}

// Loads the one flag that just the serial form of the word has; LoadCommutationFlags takes the two
// polarities from the same word. A word that decodes to another class of configuration makes the
// load fail.
bool FeedbackTransfer::LoadSerialCommutation(model::Device_Feedback_DigitalAbsoluteEncoder& encoder)
{
    unsigned int word = 0;
    if (!GetCacheEditor()->getValue<unsigned int>(kSerialEncoderObject, kCommutationWord, word))
        return false;
    try {
        const std::unique_ptr<config::CommutationConfigBase> config =
            config::CreateCommutationConfig(word, kSerialEncoderObject);
        const auto* serial = dynamic_cast<const config::SerialCommutationConfigBase*>(config.get());
        if (serial == nullptr)
            return false;
        encoder.SetSerialCommutation(static_cast<int>(serial->GetSerialPolarity()) == 1 ? 1 : 0);
    } catch (const std::invalid_argument& error) {
        // The encoder loads without the flag.
        Report("Failed to load serial encoder: ", error.what());
    }
    return true;
}

// The encoder's class decides which of the interface bits are read. StoreInterfaceFields is the
// counterpart and has to use the same fields and the same layout form for each class.
bool FeedbackTransfer::LoadInterfaceFields(model::Device_Feedback_DigitalAbsoluteEncoder& encoder)
{
    config::CacheEditor& editor = *GetCacheEditor();
    const int version = GetVersionIndex();
    if (auto* biss = dynamic_cast<model::Device_Feedback_DigitalAbsoluteEncoder_Biss*>(&encoder)) {
        std::uint8_t mode = 0, crc = 0;
        // The lambda copies the values into locals, so the layout itself is not needed once the
        // call returns.
        if (!InspectLayout(editor, version, [&](const auto& layout) {
                mode = ModeOf(layout);
                crc = CrcByteOf(layout);
            }))
            return false;
        biss->SetClockFrequency(mode);
        // A stored byte above the encoder's own maximum is cut down to it, so with a maximum of 40
        // a stored 200 would load as 40.
        biss->SetPreTrigger(std::min(crc, biss->GetMaxPreTrigger()));
        // The maker's data format is stored beside the layout; without one the default stays.
        int format = 0;
        if (ReadBissSerialFormat(editor, version, format))
            biss->SetDataFormat(format);
    } else if (auto* endat = dynamic_cast<model::Device_Feedback_DigitalAbsoluteEncoder_Endat22*>(&encoder)) {
        // The flag asks the drive for something on the next store; it never loads as set.
        endat->SetModeFlag(0);
    } else if (auto* ssi = dynamic_cast<model::Device_Feedback_DigitalAbsoluteEncoder_SSI*>(&encoder)) {
        // The SSI fields exist in the later form only, whatever the drive's version.
        std::uint8_t mode = 0, period = 0;
        if (!SerialEncoderConfig::InspectPost3_0(editor, [&](const SerialEncoderConfig::Post3_0Union& layout) {
                mode = ModeOf(layout);
                period = SsiByteOf(layout);
            }))
            return false;
        ssi->SetClockFrequency(mode);
        // A period outside the limits is ignored and the encoder keeps the one it had. The clock
        // frequency has already been set by then.
        if (period >= model::Device_Feedback_DigitalAbsoluteEncoder_SSI::kMinClockPeriod &&
            period <= model::Device_Feedback_DigitalAbsoluteEncoder_SSI::kMaxClockPeriod)
            ssi->SetClockPeriod(period);
    }
    // An encoder of none of these classes has no fields of its own to load and counts as a
    // success.
    return true;
}

// Reads, changes and rewrites the cached word, because the same word also carries the commutation
// type and the options. Building it from the device alone would lose those.
bool FeedbackTransfer::StoreCommutationFlags(const model::Device_Feedback& device, int objectId)
{
    config::CacheEditor* editor = GetCacheEditor();
    unsigned int word = 0;
    if (!editor->getValue<unsigned int>(objectId, kCommutationWord, word))
        return false;
    try {
        const std::unique_ptr<config::CommutationConfigBase> config = config::CreateCommutationConfig(word, objectId);
        if (config == nullptr)
            return false;
        config->SetPolarity1(PolarityOf(device.GetCommutationPolarity()));
        config->SetPolarity2(PolarityOf(device.GetFeedbackPolarity()));
        // The result is that of the cache write; the drive gets the word later, when WriteSources
        // sends the object.
        return editor->setValue<unsigned int>(objectId, kCommutationWord, config->Encode());
    } catch (const std::invalid_argument& error) {
        Report("Failed to store device: ", error.what());
    }
    return false;
}

// Reads the word from the cache again instead of taking it from StoreCommutationFlags. It runs
// after that method, so it starts from the polarities just written and keeps them.
bool FeedbackTransfer::StoreIncrementalOption(const model::Device_Feedback_Encoder& encoder, int objectId)
{
    config::CacheEditor* editor = GetCacheEditor();
    unsigned int word = 0;
    if (!editor->getValue<unsigned int>(objectId, kCommutationWord, word))
        return false;
    try {
        const std::unique_ptr<config::CommutationConfigBase> config = config::CreateCommutationConfig(word, objectId);
        auto* incremental = dynamic_cast<config::IncCommutationConfigBase*>(config.get());
        if (incremental == nullptr)
            return false;
        incremental->SetRotorOption(encoder.GetUseIndex() != 0);
        return editor->setValue<unsigned int>(objectId, kCommutationWord, incremental->Encode());
    } catch (const std::invalid_argument& error) {
        Report("Failed to store encoder: ", error.what());
    }
    return false;
}

bool FeedbackTransfer::StoreSerialCommutation(const model::Device_Feedback_DigitalAbsoluteEncoder& encoder)
{
    config::CacheEditor* editor = GetCacheEditor();
    unsigned int word = 0;
    if (!editor->getValue<unsigned int>(kSerialEncoderObject, kCommutationWord, word))
        return false;
    try {
        const std::unique_ptr<config::CommutationConfigBase> config =
            config::CreateCommutationConfig(word, kSerialEncoderObject);
        auto* serial = dynamic_cast<config::SerialCommutationConfigBase*>(config.get());
        // A word of another class has no serial flag to store, and this counts as success; the
        // same case fails in LoadSerialCommutation.
        if (serial == nullptr)
            return true;
        // With the flag set, protocol index 32 still sends 1, while index 33 sends 0 whatever the
        // encoder holds.
        const bool flag = encoder.GetSerialCommutation() != 0 && GetVersionIndex() < kFirstVersionWithoutSerialFlag;
        serial->SetSerialPolarity(PolarityOf(flag ? 1 : 0));
        return editor->setValue<unsigned int>(kSerialEncoderObject, kCommutationWord, serial->Encode());
    } catch (const std::invalid_argument& error) {
        Report("Failed to store serial encoder: ", error.what());
    }
    return false;
}

// Each step runs only if the one before it succeeded. A failure part of the way through leaves the
// cached layout reset and partly filled, and the false result is the caller's sign of it.
bool FeedbackTransfer::StoreSerialEncoder(const model::Device_Feedback_DigitalAbsoluteEncoder& encoder)
{
    config::CacheEditor& editor = *GetCacheEditor();
    const int version = GetVersionIndex();
    const std::int32_t type = encoder.GetInterfaceType();
    // The layout is written afresh; the encoder type goes in first, as the layout takes only the
    // fields of its type.
    if (!SerialEncoderConfig::ResetEncoderLayout(editor, version) ||
        !WriteSerialEncoderTexts(editor, version, {encoder.GetManufacturer(), encoder.GetModel()}) ||
        !editor.setValue<unsigned short>(kSerialEncoderObject, kNullTorqueAngle,
                                         static_cast<unsigned short>(encoder.GetConfigurationWord())) ||
        !SerialEncoderConfig::SetEncoderType(editor, version, static_cast<SerialEncoderConfig::EncoderType>(type)))
        return false;
    const auto bits = [](std::int32_t value) { return static_cast<std::uint16_t>(value); };
    const std::int32_t dataBits = encoder.GetSingleTurnDataWidth();
    const std::int32_t singleTurn = encoder.GetSingleTurnResolution();
    // The same two interfaces as in LoadSerialLayout. For the others the setters are skipped, and
    // that does not count as a failure.
    const bool reservedBits = type == model::FeedbackInterface::BissC || type == model::FeedbackInterface::EnDat22;
    // Undoes the split made in LoadSerialLayout: 24 data bits with a single-turn resolution of 20
    // and a multi-turn resolution of 12 store a shift of 4 and a total of 32. The commutation flag
    // and the interface fields follow last, once the layout has its type and widths.
    return SerialEncoderConfig::SetFormatBits(editor, version, bits(dataBits)) &&
           SerialEncoderConfig::SetMultiTurnDataWidth(editor, version, bits(encoder.GetMultiTurnDataWidth())) &&
           (!reservedBits || (SerialEncoderConfig::SetSingleTurnReservedBits(
                                  editor, version, bits(encoder.GetSingleTurnReservedBits())) &&
                              SerialEncoderConfig::SetMultiTurnReservedBits(
                                  editor, version, bits(encoder.GetMultiTurnReservedBits())))) &&
           SerialEncoderConfig::SetSingleTurnShift(editor, version, bits(dataBits - singleTurn)) &&
           SerialEncoderConfig::SetTotalResolution(editor, version,
                                                   bits(singleTurn + encoder.GetMultiTurnResolution())) &&
           StoreSerialCommutation(encoder) && StoreInterfaceFields(encoder);
}

// Runs after the layout has been reset and filled, so the edits here replace their own bits and
// leave the widths alone.
bool FeedbackTransfer::StoreInterfaceFields(const model::Device_Feedback_DigitalAbsoluteEncoder& encoder)
{
    config::CacheEditor& editor = *GetCacheEditor();
    const int version = GetVersionIndex();
    if (const auto* biss = dynamic_cast<const model::Device_Feedback_DigitalAbsoluteEncoder_Biss*>(&encoder)) {
        // The data format is written first, and the layout is edited only if that succeeded.
        return WriteBissSerialFormat(editor, version, biss->GetDataFormat()) &&
               ModifyLayout(editor, version, [&](auto& layout) {
                   SetMode(layout, biss->GetClockFrequency());
                   SetCrcByte(layout, biss->GetPreTrigger());
               });
    }
    if (const auto* endat = dynamic_cast<const model::Device_Feedback_DigitalAbsoluteEncoder_Endat22*>(&encoder))
        return ModifyLayout(editor, version, [&](auto& layout) { SetEndatFlag(layout, endat->GetModeFlag() != 0); });
    if (const auto* ssi = dynamic_cast<const model::Device_Feedback_DigitalAbsoluteEncoder_SSI*>(&encoder)) {
        // Uses the later form without asking for the version, just as the SSI branch of
        // LoadInterfaceFields does. Going through ModifyLayout would store the fields where
        // loading does not look for them on an older drive.
        return SerialEncoderConfig::ModifyPost3_0(editor, [&](SerialEncoderConfig::Post3_0Union& layout) {
            SetMode(layout, ssi->GetClockFrequency());
            SetSsiByte(layout, ssi->GetClockPeriod());
        });
    }
    // Other encoders have nothing further to store.
    return true;
}

// Works on model 1, which it selects first because CountsPerResolution takes the motor from the
// selected model. Storing goes from the counts to the word's flags and then to the fields of the
// encoder's class; a failed count write is remembered in ok, and the later steps still run.
bool FeedbackTransfer::StoreSourceDevice(model::Device& device, int, const SourceCursor& source, int)
{
    config::CacheEditor* editor = GetCacheEditor();
    SelectModel(1);
    const FeedbackObjectRef feedback = ResolveFeedbackSource(GetModel(1), source);
    const auto* bound = dynamic_cast<const model::Device_Feedback*>(&device);
    const int kind = feedback.instance;
    if (editor == nullptr || bound == nullptr || kind < kIncrementalKind || kind > kLastSerialKind)
        return false;
    const int objectId = feedback.objectId;
    // Fractions of a count are dropped: 1024.3 lines at 4 counts per line are 4097.2 counts,
    // stored as 4097. A quarter line gives exactly 1 count.
    const double counts = std::trunc(CountsPerResolution(*bound) * bound->GetResolution());
    // The range is tested before the cast because converting a double that does not fit an
    // unsigned int is undefined. A resolution that is not a number fails the comparisons as well,
    // so nothing is written for it.
    bool ok = counts >= 0.0 && counts <= 4294967295.0 &&
              editor->setValue<unsigned int>(objectId, kCommutationCounts, static_cast<unsigned int>(counts));
    // Model 1 needs a commutation for the word to be stored. Without one the store ends here, with
    // the counts already in the cache.
    if (GetModel(1).GetElectrical().GetCommutation() == nullptr)
        return false;
    ok = StoreCommutationFlags(*bound, objectId) && ok;
    if (kind == kIncrementalKind) {
        const auto* encoder = dynamic_cast<const model::Device_Feedback_Encoder*>(bound);
        // The store stands before ok so that it runs even when the counts or the flags failed.
        return encoder != nullptr && StoreIncrementalOption(*encoder, objectId) && ok;
    }
    // A serial encoder of another interface than the port's is not stored.
    const auto* serial = dynamic_cast<const model::Device_Feedback_DigitalAbsoluteEncoder*>(bound);
    // A port of kind 3 takes only an encoder of interface type 2. The type is checked before
    // StoreSerialEncoder, because that method starts by resetting the layout.
    return serial != nullptr && serial->GetInterfaceType() == kind - 1 && StoreSerialEncoder(*serial) && ok;
}

// Sends what the earlier stores left in the cache, and sends an object once even if several
// sources share it. It takes the sources from the selected model.
bool FeedbackTransfer::WriteSources(bool wait)
{
    // Indexed in the same order as the objects array below: the serial encoder, then the first and
    // second incremental objects. The two have to stay in step.
    bool uses[3] = {false, false, false};
    const model::DriveModel& selected = GetSelectedModel();
    for (const int slot : kWrittenSources) {
        const FeedbackObjectRef feedback =
            ResolveFeedbackSource(selected, selected.GetControl().driveConfiguration.GetControlSource(slot));
        // A source that resolves to no feedback object adds nothing to send.
        if (!feedback.IsFeedback())
            continue;
        uses[0] = uses[0] || feedback.objectId == kSerialEncoderObject;
        uses[1] = uses[1] || feedback.objectId == kIncrementalFeedbackObject1;
        uses[2] = uses[2] || feedback.objectId == kIncrementalFeedbackObject2;
    }
    bool ok = true;
    const int objects[3] = {kSerialEncoderObject, kIncrementalFeedbackObject1, kIncrementalFeedbackObject2};
    for (int i = 0; i < 3; ++i) {
        // An object that no written source uses is not sent. A failed transfer does not stop the
        // loop, so the remaining objects still go out and ok reports the failure.
        if (uses[i])
            ok = TransferObject(objects[i], kDirectionWrite, wait) && ok;
    }
    // The serial encoder's texts and format: the set-up objects of older drives; the storage
    // records of newer ones, which only a serial encoder changes.
    if (GetVersionIndex() <= kLastSetupObjectVersion) {
        // Up to protocol index 14 these objects go out on each call, whether or not a serial
        // encoder is in use. From index 15 on, the storage records are sent only when one is.
        for (const int objectId : {kSetupData, kMotor2Data, kEncoderDataObject, kFeedbackConfigObject})
            ok = TransferObject(objectId, kDirectionWrite, wait) && ok;
    } else if (uses[0]) {
        ok = TransferParameter(kFileTransferStructs, 0, kDirectionWrite, wait) && ok;
    }
    return ok;
}

}  // namespace jov::motion::drive::transfer::electrical
