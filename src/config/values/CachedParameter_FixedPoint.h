#pragma once

#include "config/values/CachedParameter.h"
#include "config/values/FixedPointFormat.h"
#include "config/values/ParamValidator.h"

#include <atomic>
#include <memory>

namespace jov::motion::drive::config {

/// A real value held as a fixed-point integer of 1 to 4 words: the raw integer times 2 to the
/// minus the format's fraction bits. T is double, float or long long.
///
/// Storing refuses values outside the format's range and values whose raw integer would not fit
/// the format's bits; it never saturates or wraps. Signed formats with fraction bits round halves
/// away from zero, every other format truncates toward zero.
template <class T>
class CachedParameter_FixedPoint : public CachedParameter<T> {
public:
    CachedParameter_FixedPoint(int parameterId, VersionRange versions, const FixedPointFormat& format, int groupKey = 0,
                               std::unique_ptr<ParamValidator<T>> validator = nullptr);

    int GetWordCount() const override;
    const FixedPointFormat* GetFormat() const override { return format_.load(std::memory_order_acquire); }
    const ParamValidator<T>* GetValidator() const noexcept { return validator_.get(); }

    /// The format's range test (long long values are compared as doubles).
    virtual bool IsInRange(const T& value) const;

protected:
    /// For the run-time-format form.
    CachedParameter_FixedPoint(int parameterId, VersionRange versions, const FixedPointFormat& format, int groupKey,
                               ParameterForm form);

    void ReplaceFormat(const FixedPointFormat& format) const { format_.store(&format, std::memory_order_release); }

private:
    bool store(const T& value, std::span<std::uint16_t> words) const override;
    bool load(std::span<const std::uint16_t> words, T& value) const override;

    // Only the run-time-format form replaces it, on a prototype shared by every drive; the atomic
    // keeps a reader on another thread from seeing a torn pointer.
    mutable std::atomic<const FixedPointFormat*> format_;
    std::unique_ptr<ParamValidator<T>> validator_;
};

extern template class CachedParameter_FixedPoint<double>;
extern template class CachedParameter_FixedPoint<float>;
extern template class CachedParameter_FixedPoint<long long>;

/// The run-time format face of a fixed-point parameter.
class ICachedParameter_FixedPoint_Dynamic {
public:
    virtual ~ICachedParameter_FixedPoint_Dynamic() = default;
    /// Replaces the format for every drive that uses this prototype. Object versions built before
    /// keep the word layout they were built with; a value that needs more words is then refused.
    virtual void SetFormat(const FixedPointFormat& format) const = 0;
};

/// A fixed-point double whose format is chosen at run time. It has no validator and no range test
/// of its own; values whose raw integer does not fit the current format are still refused.
class CachedParameter_FixedPoint_Dynamic : public CachedParameter_FixedPoint<double>,
                                           public ICachedParameter_FixedPoint_Dynamic {
public:
    CachedParameter_FixedPoint_Dynamic(int parameterId, VersionRange versions, const FixedPointFormat& initialFormat,
                                       int groupKey = 0)
        : CachedParameter_FixedPoint<double>(parameterId, versions, initialFormat, groupKey,
                                             ParameterForm::DynamicFixedPoint)
    {}

    bool IsInRange(const double&) const override { return true; }
    void SetFormat(const FixedPointFormat& format) const override { ReplaceFormat(format); }
};

}  // namespace jov::motion::drive::config
