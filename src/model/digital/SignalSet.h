#pragma once

#include "model/digital/ControlSignal.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace jov::motion::drive::model {

// The drive's inventory of control signals, with the control board's identification texts, the
// numbers of analog and digital inputs and outputs, and the sizes of four storage areas.
//
// The reference model's set creates (owns) the signals; the working model's set is assigned from
// it and then holds the very same signal objects, so that a signal found in either set compares
// identical. Signals are shared, so either set may go first without leaving the other pointing at
// freed signals.
class SignalSet {
public:
    // Index of the four counts (not a signal kind).
    enum CountIndex : int { AnalogInputs = 0, AnalogOutputs = 1, DigitalInputs = 2, DigitalOutputs = 3 };
    // Index of the four storage areas.
    enum StorageArea : int { MotionEngineScripts = 0, GainScheduling = 1, CammingTables = 2, Files = 3 };
    static constexpr int kCountCount = 4;
    static constexpr int kStorageAreaCount = 4;

    SignalSet() = default;
    SignalSet(const SignalSet&) = delete;
    // Copies texts, counts and storage sizes; takes the other's signal list only when this set does
    // not own signals itself (see the class comment).
    SignalSet& operator=(const SignalSet& other);
    // Same counts, storage sizes and texts (the three hardware identifiers aside), and every signal
    // of this set is the very object the other finds under the same kind and number.
    bool operator==(const SignalSet& other) const;

    const std::string& GetBoardName() const { return boardName_; }
    void SetBoardName(const std::string& text) { boardName_ = text; }
    const std::string& GetBoardVersion() const { return boardVersion_; }
    void SetBoardVersion(const std::string& text) { boardVersion_ = text; }
    const std::string& GetBuildDate() const { return buildDate_; }
    void SetBuildDate(const std::string& text) { buildDate_ = text; }
    const std::string& GetBuildTime() const { return buildTime_; }
    void SetBuildTime(const std::string& text) { buildTime_ = text; }
    const std::string& GetSerialNumber() const { return serialNumber_; }
    void SetSerialNumber(const std::string& text) { serialNumber_ = text; }
    const std::string& GetProductName() const { return productName_; }
    void SetProductName(const std::string& text) { productName_ = text; }
    const std::string& GetProductSerialNumber() const { return productSerialNumber_; }
    void SetProductSerialNumber(const std::string& text) { productSerialNumber_ = text; }
    // Decimal renderings of the hardware identifiers; firmware packages are matched against them.
    const std::string& GetControlBoardHardwareId() const { return controlBoardHardwareId_; }
    void SetControlBoardHardwareId(const std::string& text) { controlBoardHardwareId_ = text; }
    const std::string& GetCommBoardHardwareId() const { return commBoardHardwareId_; }
    void SetCommBoardHardwareId(const std::string& text) { commBoardHardwareId_ = text; }
    const std::string& GetFeedbackBoardHardwareId() const { return feedbackBoardHardwareId_; }
    void SetFeedbackBoardHardwareId(const std::string& text) { feedbackBoardHardwareId_ = text; }

    // 0 for an index outside 0-3.
    std::int32_t GetSignalCount(int countIndex) const;
    // Stores the count and appends n new signals numbered 0 to n - 1 of the index's kind (analog
    // input, analog output, digital input, digital output). Signals already listed stay. An index
    // outside 0-3 or a negative n changes nothing.
    void SetSignalCount(int countIndex, std::int32_t n);

    // 0 for an index outside 0-3; a set outside 0-3 changes nothing.
    std::int32_t GetStorageAreaSize(int area) const;
    void SetStorageAreaSize(int area, std::int32_t size);
    // Both the motion-engine script storage and the file storage exist.
    bool IsMotionEngineStorageAvailable() const;

    // Appends the signal; the set owns it from now on. Null is ignored.
    void AddSignal(std::unique_ptr<digital::ControlSignal> signal);
    bool OwnsSignals() const { return ownsSignals_; }
    // The first signal of that kind and number, or null.
    digital::ControlSignal* FindSignal(std::int32_t kind, std::int32_t number) const;
    // The same signal as a shared reference, for holders (devices) that keep it; null when absent.
    std::shared_ptr<digital::ControlSignal> FindSharedSignal(std::int32_t kind, std::int32_t number) const;
    bool HasSignalOfKind(std::int32_t kind) const;
    const std::vector<std::shared_ptr<digital::ControlSignal>>& GetSignals() const { return signals_; }
    // The capture (0-2) whose signal uses the digital input; 3 when none does or the input is not
    // below the digital-input count.
    std::int32_t GetCaptureForInput(std::int32_t input) const;

private:
    std::string boardName_;
    std::string boardVersion_;
    std::string buildDate_;
    std::string buildTime_;
    std::string serialNumber_;
    std::string productName_;
    std::string productSerialNumber_;
    std::string controlBoardHardwareId_;
    std::string commBoardHardwareId_;
    std::string feedbackBoardHardwareId_;
    std::array<std::int32_t, kCountCount> counts_{};
    std::array<std::int32_t, kStorageAreaCount> storageSizes_{};
    bool ownsSignals_ = false;
    std::vector<std::shared_ptr<digital::ControlSignal>> signals_;
};

}  // namespace jov::motion::drive::model
