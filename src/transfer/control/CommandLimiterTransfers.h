#pragma once

#include "transfer/control/ControlTransfer.h"

#include <array>
#include <cstddef>
#include <functional>
#include <span>
#include <utility>

namespace jov::motion::drive::model::control {
class CommandLimiter;
class JerkLimitVelProfiler;
}  // namespace jov::motion::drive::model::control

namespace jov::motion::drive::transfer::control {

// The store-if-changed step for values the model reaches through accessors rather than fields:
// the working value divided by the scale and quantised (and for 32-bit words truncated) goes into
// the cache, to the drive when each parameter is asked for, and what the cache then holds comes
// back through `setBoth` into both copies.
class AccessorStoreTransfer : public ControlTransfer {
public:
    using ControlTransfer::ControlTransfer;

protected:
    enum class Word { Double, Unsigned32 };
    bool StoreIfChangedValue(double reference, double working, const std::function<void(double)>& setBoth, int objectId,
                             int parameterId, Word word = Word::Double);
    // A 16-bit value stored unscaled and read back into both copies.
    bool StoreIfChanged16Value(std::int32_t reference, std::int32_t working,
                               const std::function<void(std::int32_t)>& setBoth, int objectId, int parameterId);

    template <class Record>
    using Accessor = std::pair<double (Record::*)() const, void (Record::*)(double)>;
    // StoreIfChangedValue for each accessor pair of a record, with the parameter ids in the same
    // order; every pair is stored, true when all succeeded.
    template <class Record, std::size_t N>
    bool StoreAccessors(Record& reference, Record& working, const std::array<Accessor<Record>, N>& accessors,
                        int objectId, std::span<const int> parameters, Word word = Word::Double)
    {
        bool ok = true;
        for (std::size_t i = 0; i < N; ++i) {
            // Named copies, not structured bindings: a lambda may not capture a binding in C++20.
            const auto get = accessors[i].first;
            const auto set = accessors[i].second;
            ok = StoreIfChangedValue((reference.*get)(), (working.*get)(),
                                     [&](double v) {
                                         (reference.*set)(v);
                                         (working.*set)(v);
                                     },
                                     objectId, parameters[i], word) &&
                 ok;
        }
        return ok;
    }
    // Stores the values of both command configurations and, when each parameter is asked for,
    // then writes the whole object to the drive; true when all of it succeeded.
    bool StoreBothConfigurations(const std::function<bool(int)>& storeConfiguration, int objectId,
                                 bool writeEachParameter, bool wait);
};

// The command limiters of both command configurations (object 55): rate limits of a current or
// velocity command, or the S-curve limits of a position command, as each configuration's limiter
// kind says. A store writes the cache and, only when each parameter is asked for, the drive.
class CommandLimiterTransfer : public AccessorStoreTransfer {
public:
    static constexpr int kProfilerObject = 55;

    CommandLimiterTransfer(DriveController* drive, ITransferHost* host);

    std::span<const int> GetDependencies() const override { return dependencies_; }
    // True when the limiters of the two copies now differ.
    bool FromCache(int model) override;
    bool ToCache(bool writeEachParameter, bool wait) override;
    bool Exchange(bool wait) override;
    void Sync() override;
    void GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max) override;
    double GetScale(int objectId, int parameter) override;
    double GetDisplayValue(int objectId, int parameter, double factor) override;

    // The configuration (0 or 1) a parameter of object 55 belongs to.
    static int ConfigurationOf(int parameter);

private:
    // The drive configuration, power board and working units, which the scales come from.
    static constexpr std::array<int, 3> dependencies_{18, 38, 57};
    model::control::CommandLimiter* Limiter(int copy, int configuration) const;
    bool LoadConfiguration(int configuration);
    bool StoreConfiguration(int configuration);
    bool StoreCurrentFD(int configuration, model::control::CommandLimiter& reference,
                        model::control::CommandLimiter& working);
    bool StoreVelocityFD(int configuration, model::control::CommandLimiter& reference,
                         model::control::CommandLimiter& working);
    bool StorePositionSC(int configuration, model::control::CommandLimiter& reference,
                         model::control::CommandLimiter& working);
};

// The jerk-limited velocity profilers of both command configurations (object 177, protocol index
// 22 on): the jerk time, an integer, and three limits kept as unsigned 32-bit words.
class JerkLimiterVelocityTransfer : public AccessorStoreTransfer {
public:
    static constexpr int kProfilerObject = 177;

    JerkLimiterVelocityTransfer(DriveController* drive, ITransferHost* host);

    std::span<const int> GetDependencies() const override { return dependencies_; }
    bool FromCache(int model) override;
    bool ToCache(bool writeEachParameter, bool wait) override;
    bool Exchange(bool wait) override;
    void Sync() override;
    void GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max) override;
    double GetScale(int objectId, int parameter) override;
    double GetDisplayValue(int objectId, int parameter, double factor) override;

private:
    // The drive configuration and working units, which the scales come from.
    static constexpr std::array<int, 2> dependencies_{18, 57};
    bool HasProfilerObject() const;
    // True when the copies' profilers of the configuration differ.
    bool LoadProfiler(int configuration);
    bool StoreProfiler(int configuration);
    bool ProfilersDiffer(int configuration) const;
};

}  // namespace jov::motion::drive::transfer::control
