#pragma once

#include <memory>
#include <string>
#include <vector>

namespace jov::mfcext::mvc {
class IFormSession;
}
namespace jov::motion::drive::model {
class DriveModel;
struct GainSet;
}  // namespace jov::motion::drive::model
namespace jov::motion::drive::transfer {
class TransferSet;
}

namespace jov::setup::qor {

// The editor of one loop's gains, shown as one slider per gain. It edits the working copy of the
// drive model; `store` writes its groups to the parameter cache and sends what changed to the
// drive, `load` reads them back from the cache. A snapshot taken when it is made and after each
// apply is what `discard` returns to.
//
// Threads: the gains form runs its periodic sync (store, load) on a worker while no widget
// touches the editor, and every other call on the user-interface thread.
class LoopGainEditor {
public:
    struct GainRange {
        double maximum = 0;
        double resolution = 0;
    };

    explicit LoopGainEditor(mfcext::mvc::IFormSession& session);
    virtual ~LoopGainEditor();
    LoopGainEditor(const LoopGainEditor&) = delete;
    LoopGainEditor& operator=(const LoopGainEditor&) = delete;

    virtual bool load() = 0;
    // With `wait`, each write waits for the drive's answer, so that a drive that does not answer
    // fails the store (the periodic sync, which runs on a worker, waits; the form never does).
    virtual bool store(bool wait) = 0;
    virtual bool discard() = 0;
    // Asks the drive for the group's values, without waiting for them.
    virtual bool uploadFromDrive() = 0;
    virtual void takeSnapshot() = 0;
    virtual bool isModified() const = 0;
    // The working copy holds gains the drive's copy does not: a store sends them to the drive.
    virtual bool hasChangesToSend() const = 0;

    int gainCount() const { return static_cast<int>(ranges_.size()); }
    virtual double value(int gain) const = 0;
    // False, and the model unchanged, for a value outside the gain's range; otherwise the value
    // is stored rounded to the gain's resolution.
    virtual bool setValue(int gain, double value) = 0;
    virtual double maximum(int gain) const;
    double resolution(int gain) const;
    // The low end of the gain's slider: 0, or one step for a gain whose top is "off".
    virtual double sliderMinimum(int gain) const;
    // The top of the gain's slider turns it off.
    bool offAtTop(int gain) const { return sliderMinimum(gain) > 0.0; }
    virtual std::string title(int gain) const = 0;
    virtual std::string units(int gain) const = 0;

    // The drive's protocol version index; -1 without a connected drive.
    int protocolIndex() const;
    // The session still has the drive's model and transfers (not after its drive went away).
    bool isAvailable() const;
    // The transfer groups `store` writes, in order.
    const std::vector<int>& groups() const { return groups_; }
    mfcext::mvc::IFormSession& session() const { return session_; }

protected:
    motion::drive::transfer::TransferSet* transfers() const;
    motion::drive::model::DriveModel& model0() const;
    motion::drive::model::DriveModel& model1() const;
    // The gain's range from the drive parameter behind it, in model units times `factor`.
    void readRange(int gain, int group, int objectId, int parameter, double factor = 1.0);
    // The common setter: refused above the maximum or below 0, else rounded to the resolution.
    bool setRounded(int gain, double value, double& field) const;

    std::vector<GainRange> ranges_;
    std::vector<int> groups_;

private:
    mfcext::mvc::IFormSession& session_;
};

// The torque loop: gain 0 Kp (or the loop gain), gain 1 Ki (or the cutoff frequency).
class CurrentLoopEditor : public LoopGainEditor {
public:
    enum Gain : int { Kp = 0, Ki = 1 };

    bool load() override;
    bool store(bool wait) override;
    bool discard() override;
    bool uploadFromDrive() override;
    void takeSnapshot() override;
    bool isModified() const override;
    bool hasChangesToSend() const override;
    double value(int gain) const override;
    bool setValue(int gain, double value) override;

protected:
    CurrentLoopEditor(mfcext::mvc::IFormSession& session, int objectId);

private:
    double snapshot_[2] = {0, 0};
};

// Drives up to protocol index 21: Kp and Ki, and the gains computed from the motor.
class CurrentLoopEditor_Legacy : public CurrentLoopEditor {
public:
    explicit CurrentLoopEditor_Legacy(mfcext::mvc::IFormSession& session);
    std::string title(int gain) const override;
    std::string units(int gain) const override;
    // Kp and Ki from the motor's stator, the bus voltage, the peak current and the current-loop
    // rate; false, and the model unchanged, when the result is out of range.
    bool calculateGains();
};

// Later drives: the loop gain and the cutoff frequency.
class CurrentLoopEditor_New : public CurrentLoopEditor {
public:
    explicit CurrentLoopEditor_New(mfcext::mvc::IFormSession& session);
    std::string title(int gain) const override;
    std::string units(int gain) const override;
};

// The flux loop of an induction motor and its field-weakening speed (shown in rpm).
class FluxLoopEditor : public LoopGainEditor {
public:
    enum Gain : int { Kp = 0, Ki = 1, FieldWeakening = 2 };

    // `fieldWeakeningScale`: the drive's field-weakening value per rpm (CreateFluxLoopEditor takes
    // it from the drive's parameter).
    FluxLoopEditor(mfcext::mvc::IFormSession& session, double fieldWeakeningScale);
    bool load() override;
    bool store(bool wait) override;
    bool discard() override;
    bool uploadFromDrive() override;
    void takeSnapshot() override;
    bool isModified() const override;
    bool hasChangesToSend() const override;
    double value(int gain) const override;
    bool setValue(int gain, double value) override;
    std::string title(int gain) const override;
    std::string units(int gain) const override;
    // Model value of the field-weakening speed per rpm shown.
    double fieldWeakeningScale() const { return scale_; }

private:
    double scale_ = 1.0;
    double snapshot_[3] = {0, 0, 0};
};

// The editors of a gain set: the velocity gains (and the velocity-loop filter settings) or the
// position gains.
class GainSetEditor : public LoopGainEditor {
public:
    bool load() override;
    bool store(bool wait) override;
    bool uploadFromDrive() override;
    void takeSnapshot() override;
    bool isModified() const override;
    bool hasChangesToSend() const override;
    int gainSetNumber() const { return number_; }
    int group() const { return group_; }

protected:
    GainSetEditor(mfcext::mvc::IFormSession& session, int number);
    ~GainSetEditor() override;
    motion::drive::model::GainSet& gainSet() const;
    const motion::drive::model::GainSet& driveGainSet() const;
    const motion::drive::model::GainSet& snapshot() const { return *snapshot_; }

private:
    int number_;
    int group_;
    std::unique_ptr<motion::drive::model::GainSet> snapshot_;
};

// Velocity gains 0 to 2 and the acceleration feed-forward (gain 3).
class VelocityLoopEditor : public GainSetEditor {
public:
    enum class Variant { V1_0, V2_0, V3_0 };
    enum Gain : int { Gain1 = 0, Gain2 = 1, Gain3 = 2, AccelerationFeedForward = 3 };
    static constexpr double kFilterCutoffLimit = 5000.0;

    VelocityLoopEditor(mfcext::mvc::IFormSession& session, int number, Variant variant);
    bool discard() override;
    void takeSnapshot() override;
    // The gains and the velocity-loop settings.
    bool hasChangesToSend() const override;
    double value(int gain) const override;
    bool setValue(int gain, double value) override;
    double maximum(int gain) const override;
    double sliderMinimum(int gain) const override;
    std::string title(int gain) const override;
    std::string units(int gain) const override;
    Variant variant() const { return variant_; }

    // The velocity-feedback filter of the velocity-loop settings: its cutoff (accepted strictly
    // between 0 and 5000 Hz) and whether it is on.
    bool setFilterCutoff(double hertz);
    double filterCutoff() const;
    void setFilterActive(bool on);
    bool filterActive() const;
    // A drive velocity to the user's velocity unit and back.
    double toVelocityUnits(double value) const { return value * velocityFactor_; }
    double fromVelocityUnits(double value) const { return value / velocityFactor_; }

private:
    Variant variant_;
    double velocityFactor_ = 1.0;
    double filterSnapshot_ = 0;
    unsigned char filterActiveSnapshot_ = 0;
};

// Position gains 0 to 2, the velocity feed-forward (3) and the acceleration feed-forward (4).
class PositionLoopEditor : public GainSetEditor {
public:
    enum class Variant { Legacy, New };
    enum Gain : int { Gain1 = 0, Gain2 = 1, Gain3 = 2, VelocityFeedForward = 3, AccelerationFeedForward = 4 };

    PositionLoopEditor(mfcext::mvc::IFormSession& session, int number, Variant variant);
    bool discard() override;
    double value(int gain) const override;
    bool setValue(int gain, double value) override;
    double maximum(int gain) const override;
    double sliderMinimum(int gain) const override;
    std::string title(int gain) const override;
    std::string units(int gain) const override;
    Variant variant() const { return variant_; }

private:
    // Operating mode 3 of the command configuration that uses this gain set: the position loop
    // drives the current loop directly.
    bool drivesCurrent_ = false;
    Variant variant_;
};

// The editors for the session's drive, by its protocol version.
std::unique_ptr<CurrentLoopEditor> CreateCurrentLoopEditor(mfcext::mvc::IFormSession& session);
std::unique_ptr<FluxLoopEditor> CreateFluxLoopEditor(mfcext::mvc::IFormSession& session);
std::unique_ptr<VelocityLoopEditor> CreateVelocityLoopEditor(mfcext::mvc::IFormSession& session, int gainSet);
std::unique_ptr<PositionLoopEditor> CreatePositionLoopEditor(mfcext::mvc::IFormSession& session, int gainSet);

// The "off" gain of the later drives (dampening): its slider runs from one step to one step past
// the drive's maximum, the top meaning off (stored as 0).
struct OffTopGain {
    double parameterMaximum;
    double resolution;
    double Maximum() const { return parameterMaximum + resolution; }
    // False for a value below one step or above the maximum; else the value to store.
    bool ToStored(double value, double& stored) const;
    double FromStored(double stored) const { return stored < resolution ? Maximum() : stored; }
};

}  // namespace jov::setup::qor
