#pragma once

#include "transfer/ClassTransfer.h"

#include <array>

namespace jov::motion::drive::model {
class PhaseDetect;
}

namespace jov::motion::drive::transfer::motion {

// The phase-detection limits of the commutation feedback: motion mode, maximum motion, maximum
// current and time limit, held in the incremental-encoder object (124 or 125) of drive-level
// source 6. A commutation source served by another object has none of them.
class PhaseDetectTransfer : public ClassTransfer {
public:
    PhaseDetectTransfer(DriveController* drive, ITransferHost* host);

    std::span<const int> GetDependencies() const override { return dependencies_; }
    bool ToCache(bool writeEachParameter, bool wait) override;
    bool FromCache(int model) override;
    bool Exchange(bool wait) override;
    void Sync() override;
    void GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max) override;
    double GetDisplayValue(int objectId, int parameter, double factor) override;
    double GetScale(int objectId, int parameter) override;
    double GetScale2(int objectId, int parameter) override;

private:
    static constexpr std::array<int, 1> dependencies_{38};

    model::PhaseDetect& Record(int copy) const;
    // The feedback object of the commutation source in the selected copy.
    int FeedbackObject();
    static bool IsEncoderObject(int objectId);
};

}  // namespace jov::motion::drive::transfer::motion
