#include "transfer/electrical/FeedbackTransfer.h"

#include "config/cache/CacheEditor.h"
#include "config/commutation/CommutationConfigFactory.h"
#include "config/values/FixedPointFormat.h"
#include "model/DriveModel.h"
#include "model/devices/DeviceFactory.h"
#include "model/devices/FeedbackDevices.h"
#include "transfer/FeedbackObject.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>

namespace jov::motion::drive::transfer::electrical {

namespace {

constexpr int kCommutationWord = 0;
constexpr int kCommutationCounts = 1;
constexpr int kNullTorqueAngle = 5;
constexpr int kSerialBitsValue = 1077;
constexpr double kMaxCommutationCounts = 268435456.0;  // 2^30 x 0.25
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr int kIncrementalKind = 1;
// The feedback objects of the position, velocity and commutation feedbacks are written.
constexpr std::array<int, 3> kWrittenSources{3, 4, 6};

bool IsFeedbackObject(int objectId)
{
    return objectId == kIncrementalFeedbackObject1 || objectId == kIncrementalFeedbackObject2 ||
           objectId == kSerialEncoderObject;
}

config::Polarity PolarityOf(std::int32_t flag)
{
    return config::Polarity{flag != 0 ? 1 : 0};
}

}  // namespace

FeedbackTransfer::FeedbackTransfer(DriveController* drive, ITransferHost* host)
    : SourceTransfer(drive, kFeedbackGroup, host)
{}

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
    for (int objectId : {kIncrementalFeedbackObject1, kIncrementalFeedbackObject2, kSerialEncoderObject}) {
        if (!TransferObject(objectId, kDirectionRead, wait))
            return false;
    }
    return true;
}

bool FeedbackTransfer::GetIntRange(int valueId, int parameter, short& min, short& max)
{
    min = max = 0;
    if (valueId == kSerialBitsValue && (parameter == 1 || parameter == 2))
        max = 31;
    return true;
}

void FeedbackTransfer::GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max)
{
    SourceTransfer::GetScaledLimits(objectId, parameter, step, min, max);
    min = 0.0;
    max = std::numeric_limits<double>::max();
    if (IsFeedbackObject(objectId) && parameter == kCommutationCounts) {
        min = 1.0;
        max = kMaxCommutationCounts;
    } else if (objectId == kSerialEncoderObject && parameter == kNullTorqueAngle) {
        max = kTwoPi;
    }
}

double FeedbackTransfer::GetScale(int objectId, int parameter)
{
    if (objectId == kSerialEncoderObject && parameter == kNullTorqueAngle) {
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
    double q = device.IsQuadrature() ? 4.0 : 1.0;
    // A linear motor's electrical cycles per length unit are its poles.
    const model::electrical::Motor& motor = GetSelectedModel().GetElectrical().GetMotor();
    if (motor.linear != 0 && motor.poles != 0.0)
        q /= motor.poles;
    return q;
}

bool FeedbackTransfer::LoadCounts(model::Device_Feedback& device, int objectId)
{
    unsigned int counts = 0;
    if (GetCacheEditor()->getValue<unsigned int>(objectId, kCommutationCounts, counts))
        device.SetResolution(counts / CountsPerResolution(device));
    if (device.GetResolution() == 0.0)
        device.SetResolution(1.0);
    device.SetUnitId(GetSelectedModel().GetElectrical().GetMotor().speedUnit);
    device.DeleteSensors();
    return true;
}

std::unique_ptr<model::Device> FeedbackTransfer::LoadSourceDevice(const SourceCursor& source, int, int)
{
    config::CacheEditor* editor = GetCacheEditor();
    model::DriveModel& selected = GetSelectedModel();
    const FeedbackObjectRef feedback = ResolveFeedbackSource(selected, source);
    // Serial encoders (kinds 2 to 5) are not built from the cache yet: their device stays.
    if (feedback.instance != kIncrementalKind || editor == nullptr)
        return nullptr;
    const int objectId = feedback.objectId;
    unsigned int word = 0;
    if (!editor->getValue<unsigned int>(objectId, kCommutationWord, word))
        return nullptr;
    std::unique_ptr<config::CommutationConfigBase> config;
    try {
        config = config::CreateCommutationConfig(word, objectId);
    } catch (const std::invalid_argument& error) {
        Report("Failed to load encoder: ", error.what());
        return nullptr;
    }
    const auto* incremental = dynamic_cast<const config::IncCommutationConfigBase*>(config.get());
    if (incremental == nullptr)
        return nullptr;

    std::unique_ptr<model::Device> made =
        model::CreateDevice(model::DeviceType::Feedback, model::Device_Feedback::kIncremental, source.GetNumber(),
                            &selected.GetDigital().GetSignalSet(), GetConfigVersion());
    auto* encoder = dynamic_cast<model::Device_Feedback_Encoder*>(made.get());
    if (encoder == nullptr)
        return nullptr;
    encoder->SetUseIndex(incremental->GetRotorOption() ? 1 : 0);
    encoder->SetCommutationPolarity(static_cast<int>(incremental->GetPolarity1()) == 1 ? 1 : 0);
    encoder->SetFeedbackPolarity(static_cast<int>(incremental->GetPolarity2()) == 1 ? 1 : 0);
    LoadCounts(*encoder, objectId);
    return made;
}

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
        return editor->setValue<unsigned int>(objectId, kCommutationWord, config->Encode());
    } catch (const std::invalid_argument& error) {
        Report("Failed to store device: ", error.what());
    }
    return false;
}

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

bool FeedbackTransfer::StoreSourceDevice(model::Device& device, int, const SourceCursor& source, int)
{
    config::CacheEditor* editor = GetCacheEditor();
    SelectModel(1);
    const FeedbackObjectRef feedback = ResolveFeedbackSource(GetModel(1), source);
    const auto* encoder = dynamic_cast<const model::Device_Feedback_Encoder*>(&device);
    // Only incremental encoders are stored; a serial encoder is not, and says so.
    if (editor == nullptr || feedback.instance != kIncrementalKind || encoder == nullptr)
        return false;
    const int objectId = feedback.objectId;
    const double counts = std::trunc(CountsPerResolution(*encoder) * encoder->GetResolution());
    bool ok = counts >= 0.0 && counts <= 4294967295.0 &&
              editor->setValue<unsigned int>(objectId, kCommutationCounts, static_cast<unsigned int>(counts));
    if (GetModel(1).GetElectrical().GetCommutation() == nullptr)
        return false;
    ok = StoreCommutationFlags(*encoder, objectId) && ok;
    ok = StoreIncrementalOption(*encoder, objectId) && ok;
    return ok;
}

bool FeedbackTransfer::WriteSources(bool wait)
{
    bool uses[3] = {false, false, false};
    const model::DriveModel& selected = GetSelectedModel();
    for (const int slot : kWrittenSources) {
        const FeedbackObjectRef feedback =
            ResolveFeedbackSource(selected, selected.GetControl().driveConfiguration.GetControlSource(slot));
        if (!feedback.IsFeedback())
            continue;
        uses[0] = uses[0] || feedback.objectId == kSerialEncoderObject;
        uses[1] = uses[1] || feedback.objectId == kIncrementalFeedbackObject1;
        uses[2] = uses[2] || feedback.objectId == kIncrementalFeedbackObject2;
    }
    bool ok = true;
    const int objects[3] = {kSerialEncoderObject, kIncrementalFeedbackObject1, kIncrementalFeedbackObject2};
    for (int i = 0; i < 3; ++i) {
        if (uses[i])
            ok = TransferObject(objects[i], kDirectionWrite, wait) && ok;
    }
    return ok;
}

}  // namespace jov::motion::drive::transfer::electrical
