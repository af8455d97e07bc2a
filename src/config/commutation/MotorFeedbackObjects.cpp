#include "config/commutation/MotorFeedbackObjects.h"

#include "config/cache/CacheEditor.h"
#include "config/commutation/CommutationConfigFactory.h"

#include <array>
#include <cstdint>

namespace jov::motion::drive::config {

namespace {

constexpr std::array kMotorFeedbackObjectIds{kSerialEncoderObjectId, kIncrementalMotorFeedbackObjectId1,
                                             kIncrementalMotorFeedbackObjectId2};

constexpr int kAnalogInputMotorFeedbackObjectId = 150;
/// The first protocol index with the object, and the first with its parameter 14.
constexpr int kFirstAnalogInputMotorFeedbackVersion = 15;
constexpr int kFirstVersionWithParameter14 = 22;

}  // namespace

std::span<const int> GetMotorFeedbackObjectIds() noexcept
{
    return kMotorFeedbackObjectIds;
}

int GetMotorFeedbackObjectId(int feedbackType, int kind) noexcept
{
    if (feedbackType == 0 || feedbackType == 1) {
        if (kind == 1) {
            return kIncrementalMotorFeedbackObjectId1;
        }
        if (kind == 2) {
            return kIncrementalMotorFeedbackObjectId2;
        }
    }
    if (feedbackType >= 2 && feedbackType <= 5 && kind == 1) {
        return kSerialEncoderObjectId;
    }
    return -1;
}

void WriteAnalogInputMotorFeedbackDefaults(int versionIndex, CacheEditor& editor)
{
    if (versionIndex < kFirstAnalogInputMotorFeedbackVersion) {
        return;
    }
    constexpr int id = kAnalogInputMotorFeedbackObjectId;
    editor.setValue<std::uint32_t>(id, 0, 1224);  // brushed, both polarities 1, encoder, method 2
    editor.setValue<std::int32_t>(id, 1, 32768);
    editor.setValue<double>(id, 2, 4.0);
    editor.setValue<double>(id, 3, 0.5);
    editor.setValue<double>(id, 4, 0.007507);
    editor.setValue<double>(id, 5, 0.0);
    editor.setValue<std::uint16_t>(id, 6, 0);
    editor.setValue<std::uint16_t>(id, 7, 0);
    editor.setValue<double>(id, 8, 0.5);
    editor.setValue<double>(id, 9, -0.5);
    editor.setValue<std::uint16_t>(id, 10, 0);
    editor.setValue<std::int32_t>(id, 11, 0);
    editor.setValue<std::int32_t>(id, 12, 2147483647);
    editor.setValue<double>(id, 13, 0.0);
    if (versionIndex >= kFirstVersionWithParameter14) {
        editor.setValue<double>(id, 14, 1.0);
    }
}

}  // namespace jov::motion::drive::config
