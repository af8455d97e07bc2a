#pragma once

#include "transfer/SourceTransfer.h"

#include <array>
#include <string>

namespace jov::motion::drive::model {
class Device_Feedback;
class Device_Feedback_Encoder;
class Device_Feedback_DigitalAbsoluteEncoder;
}  // namespace jov::motion::drive::model

namespace jov::motion::drive::transfer::electrical {

// The feedback devices on the drive's two feedback ports, from the commutation word and the
// commutation counts of their feedback objects (124 and 125 for incremental encoders, 126 for the
// serial encoder: BiSS-C, EnDat 2.2, Tamagawa or SSI). A serial encoder's data layout lives in
// object 126, its maker texts and BiSS serial format in the set-up objects or the storage records
// (SerialEncoderRecords.h).
class FeedbackTransfer : public SourceTransfer {
public:
    FeedbackTransfer(DriveController* drive, ITransferHost* host);

    std::span<const int> GetDependencies() const override { return dependencies_; }
    // Reads 124, 125 and 126; stops at the first failure.
    bool Exchange(bool wait) override;
    // Value 1077, parameters 1 and 2: 0 to 31.
    bool GetIntRange(int valueId, int parameter, short& min, short& max) override;
    void GetFieldRange(int, int, int, unsigned short&, unsigned short&) override {}
    void GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max) override;
    // The serial encoder's null-torque angle in radians per count; 1.0 for the rest.
    double GetScale(int objectId, int parameter) override;
    // The resolution of a feedback object (field 1) as the model keeps it, for the editors' range
    // checks: the drive's bounds of its counts parameter in the model's unit. Nothing for the rest.
    bool GetRange(int valueId, int parameter, double& step, double& min, double& max) override;

    bool NextSource(SourceCursor& source) override;
    std::unique_ptr<model::Device> LoadSourceDevice(const SourceCursor& source, int slot, int configuration) override;
    bool StoreSourceDevice(model::Device& device, int slot, const SourceCursor& source, int configuration) override;
    bool ClearSourceDevice(const SourceCursor&, int) override { return true; }
    // Writes the feedback objects of the position, velocity and commutation feedbacks, then the
    // objects or the storage records that hold the serial encoder's texts and format.
    bool WriteSources(bool wait) override;

private:
    static constexpr std::array<int, 4> dependencies_{11, 12, 18, 30};

    // Counts per line of resolution: 4 for a quadrature encoder, per electrical cycle on a linear
    // motor.
    double CountsPerResolution(const model::Device_Feedback& device) const;
    double CountsPerResolution(bool quadrature) const;
    bool LoadCounts(model::Device_Feedback& device, int objectId);
    std::unique_ptr<model::Device> LoadEncoder(const SourceCursor& source, int objectId);
    std::unique_ptr<model::Device> LoadSerialEncoder(const SourceCursor& source, int kind);
    bool LoadSerialLayout(model::Device_Feedback_DigitalAbsoluteEncoder& encoder);
    bool LoadSerialCommutation(model::Device_Feedback_DigitalAbsoluteEncoder& encoder);
    bool LoadInterfaceFields(model::Device_Feedback_DigitalAbsoluteEncoder& encoder);
    bool LoadCommutationFlags(model::Device_Feedback& device, int objectId);
    bool StoreCommutationFlags(const model::Device_Feedback& device, int objectId);
    bool StoreIncrementalOption(const model::Device_Feedback_Encoder& encoder, int objectId);
    bool StoreSerialEncoder(const model::Device_Feedback_DigitalAbsoluteEncoder& encoder);
    bool StoreSerialCommutation(const model::Device_Feedback_DigitalAbsoluteEncoder& encoder);
    bool StoreInterfaceFields(const model::Device_Feedback_DigitalAbsoluteEncoder& encoder);
    void Report(const std::string& text, const char* what);
};

}  // namespace jov::motion::drive::transfer::electrical
