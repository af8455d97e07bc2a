#pragma once

#include "transfer/ClassTransfer.h"

namespace jov::motion::drive::model {
struct MotionEngineStartup;
struct SequenceStatus;
}  // namespace jov::motion::drive::model

namespace jov::motion::drive::transfer::motion {

// The motion engine's version, program page size and running state. Read only.
class MotionEngineTransfer : public ClassTransfer {
public:
    MotionEngineTransfer(DriveController* drive, ITransferHost* host);

    bool ToCache(bool, bool) override { return false; }
    bool FromCache(int model) override;
    // Reads the engine state from a connected drive that has a motion engine; without a
    // connection the state in the cache is cleared and the result is false.
    bool Exchange(bool wait) override;
    void Sync() override;

private:
    model::SequenceStatus& Record(int copy) const;
};

// How the motion engine starts: the four fields of its configuration word (object 108).
class MotionEngineStartupTransfer : public ClassTransfer {
public:
    MotionEngineStartupTransfer(DriveController* drive, ITransferHost* host);

    bool ToCache(bool writeEachParameter, bool wait) override;
    bool FromCache(int model) override;
    bool Exchange(bool wait) override;
    void Sync() override;

private:
    model::MotionEngineStartup& Record(int copy) const;
};

}  // namespace jov::motion::drive::transfer::motion
