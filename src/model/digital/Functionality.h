#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace jov::motion::drive::model {

// Firmware features a drive may lack (bits of the disabled-feature mask).
namespace Feature {
inline constexpr int VelocityLoop = 0;  // the advanced velocity-loop controls
inline constexpr int PositionLoop = 1;
inline constexpr int EncoderFollowing = 4;
inline constexpr int Capture = 7;
inline constexpr int CommandProfiler = 8;
inline constexpr int SCurve = 9;
inline constexpr int Pvt = 10;
inline constexpr int Thermistor = 11;
inline constexpr int MotionEngine = 12;
}  // namespace Feature

// The drive's firmware identification and version, and the firmware features it lacks. The user
// interface and the procedures ask IsDisabled before they offer a feature.
class Functionality {
public:
    static constexpr int kEncoderCount = 3;

    Functionality();
    Functionality(const Functionality& other);
    // Parses the copied firmware version again; the third and fourth texts are not copied.
    Functionality& operator=(const Functionality& other);
    // The third and fourth texts and the parsed numbers are not compared.
    bool operator==(const Functionality& other) const;

    // Stores the text and parses the numbers of its last word ("3.8.5.2" gives 3, 8, 5, 2; a word
    // with fewer parts gives 0 for the missing ones, a text without a space 0.0.0.0).
    void SetFirmwareVersion(const std::string& text);
    const std::string& GetFirmwareVersion() const { return firmwareVersion_; }
    // 1 when the firmware's version is the greater, -1 when it is the smaller, 0 when equal.
    int CompareVersion(std::int32_t major, std::int32_t minor, std::int32_t revision, std::int32_t build) const;
    const std::array<std::int32_t, 4>& GetVersionNumbers() const { return version_; }

    // Encoder 0-2; another throws std::out_of_range "invalid map<K, T> key" and changes nothing.
    void SetFeedbackDefaults(std::int32_t encoder, std::int32_t subtype, std::int32_t interfaceType);
    std::int32_t GetFeedbackSubtype(std::int32_t encoder) const;
    std::int32_t GetFeedbackInterface(std::int32_t encoder) const;

    // Bit 0-31; others are ignored (and never disabled).
    void Disable(int bit);
    bool IsDisabled(int bit) const;
    std::uint32_t GetDisabledMask() const { return disabled_; }

    std::string firmwareName;
    std::string bootLoaderVersion;
    std::string thirdFirmwareText;
    std::string fourthFirmwareText;
    std::int32_t firmwareValue = 1;
    std::int32_t markerWord = 0;

private:
    std::string firmwareVersion_;
    std::uint32_t disabled_ = 0;
    std::map<std::int32_t, std::int32_t> feedbackSubtypes_;
    std::map<std::int32_t, std::int32_t> feedbackInterfaces_;
    std::array<std::int32_t, 4> version_{};
};

}  // namespace jov::motion::drive::model
