#pragma once

#include <cstdint>

namespace jov::motion::fieldbus {

// The program's source of cyclic process data (the PVT spoolers). A plug-in's
// exchange thread calls it every cycle; the program keeps ownership. The order
// of the operations is shared with the plug-ins and must not change.
class IProcessSource {
public:
    virtual ~IProcessSource() = default;

    // Bytes of the process-data block of a kind.
    virtual int GetDataSize(int kind) = 0;
    // Hands over the input block read this cycle.
    virtual bool ConsumeInputs(int kind, const std::uint8_t* data, int length, int* context) = 0;
    // Opens the output phase (the source locks its queue).
    virtual void BeginOutputs() = 0;
    // Whether another output block is ready to send.
    virtual bool HasOutput() = 0;
    // Writes the next output block; false = nothing written.
    virtual bool FillOutput(void* context, int kind, std::uint8_t* buffer, int capacity, int* written) = 0;
    // Closes the output phase.
    virtual void EndOutputs() = 0;
    // Whether the drive reports the stream as executing.
    virtual bool IsActive() = 0;
    // Seconds of motion sent and not yet executed by the drive (0.05 when none).
    virtual double GetBufferedTime() = 0;
    // True when the drive's protocol-version index is below versionIndex.
    virtual bool IsProtocolBefore(int versionIndex);
};

// Told after each output block sent (packet plug-ins) or each cycle once every
// slave is ready (EtherCAT).
class IProcessTracker {
public:
    virtual ~IProcessTracker() = default;
    virtual void OnCycleDone() = 0;
};

}  // namespace jov::motion::fieldbus
