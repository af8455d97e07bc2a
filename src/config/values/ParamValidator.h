#pragma once

#include "config/values/FixedPointFormat.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <vector>

namespace jov::motion::drive::config {

/// A check that a new value of a parameter must pass before it is stored. A parameter owns its
/// validator; parameters with equal checks each hold their own copy (`Clone`).
template <class T>
class ParamValidator {
public:
    virtual ~ParamValidator() = default;
    virtual bool IsValid(const T& value) const = 0;
    virtual std::unique_ptr<ParamValidator<T>> Clone() const = 0;
};

/// minimum <= x <= maximum. For float and double a value below the minimum by less than 0.0001
/// also passes, so that a minimum shown rounded in a form is still accepted when typed back.
template <class T>
class ParamValidator_NumericRange : public ParamValidator<T> {
public:
    ParamValidator_NumericRange(T minimum, T maximum) : minimum_(minimum), maximum_(maximum) {}

    bool IsValid(const T& x) const override
    {
        if constexpr (std::is_floating_point_v<T>) {
            // The difference is taken in the value's own precision, then widened.
            const double below = static_cast<double>(static_cast<T>(minimum_ - x));
            if (below > 0.0 && below < 0.0001) {
                return true;
            }
        }
        return minimum_ <= x && x <= maximum_;
    }

    std::unique_ptr<ParamValidator<T>> Clone() const override
    {
        return std::make_unique<ParamValidator_NumericRange<T>>(*this);
    }

    T GetMinimum() const { return minimum_; }
    T GetMaximum() const { return maximum_; }

private:
    T minimum_;
    T maximum_;
};

template <class T>
class ParamValidator_FxPtRange;

/// The declared range intersected with the range of the parameter's own fixed-point format; no
/// tolerance at either end.
template <>
class ParamValidator_FxPtRange<double> : public ParamValidator_NumericRange<double> {
public:
    ParamValidator_FxPtRange(double minimum, double maximum, const FixedPointFormat& format)
        : ParamValidator_NumericRange<double>(minimum, maximum), format_(&format)
    {}

    bool IsValid(const double& x) const override
    {
        return x >= std::max(GetMinimum(), format_->GetMinimum()) && x <= std::min(GetMaximum(), format_->GetMaximum());
    }

    std::unique_ptr<ParamValidator<double>> Clone() const override
    {
        return std::make_unique<ParamValidator_FxPtRange<double>>(*this);
    }

private:
    const FixedPointFormat* format_;
};

template <class T>
class ParamValidator_MaskedRange;

/// minimum <= (x AND mask) <= maximum: bits outside the mask (flags beside an identifier) are
/// not checked.
template <>
class ParamValidator_MaskedRange<unsigned int> : public ParamValidator<unsigned int> {
public:
    ParamValidator_MaskedRange(unsigned int mask, unsigned int minimum, unsigned int maximum)
        : mask_(mask), minimum_(minimum), maximum_(maximum)
    {}

    bool IsValid(const unsigned int& x) const override
    {
        const unsigned int masked = x & mask_;
        return minimum_ <= masked && masked <= maximum_;
    }

    std::unique_ptr<ParamValidator<unsigned int>> Clone() const override
    {
        return std::make_unique<ParamValidator_MaskedRange<unsigned int>>(*this);
    }

private:
    unsigned int mask_;
    unsigned int minimum_;
    unsigned int maximum_;
};

template <class T>
class ParamValidator_Enum;

/// x is one of a list of allowed values; an empty list allows nothing.
template <>
class ParamValidator_Enum<unsigned short> : public ParamValidator<unsigned short> {
public:
    explicit ParamValidator_Enum(std::vector<unsigned short> allowed) : allowed_(std::move(allowed)) {}

    bool IsValid(const unsigned short& x) const override
    {
        return std::find(allowed_.begin(), allowed_.end(), x) != allowed_.end();
    }

    std::unique_ptr<ParamValidator<unsigned short>> Clone() const override
    {
        return std::make_unique<ParamValidator_Enum<unsigned short>>(*this);
    }

private:
    std::vector<unsigned short> allowed_;
};

// Short forms for declaring parameters.

template <class T>
std::unique_ptr<ParamValidator<T>> MakeNumericRange(T minimum, T maximum)
{
    return std::make_unique<ParamValidator_NumericRange<T>>(minimum, maximum);
}

inline std::unique_ptr<ParamValidator<double>> MakeFxPtRange(double minimum, double maximum,
                                                             const FixedPointFormat& format)
{
    return std::make_unique<ParamValidator_FxPtRange<double>>(minimum, maximum, format);
}

inline std::unique_ptr<ParamValidator<unsigned int>> MakeMaskedRange(unsigned int mask, unsigned int minimum,
                                                                     unsigned int maximum)
{
    return std::make_unique<ParamValidator_MaskedRange<unsigned int>>(mask, minimum, maximum);
}

inline std::unique_ptr<ParamValidator<unsigned short>> MakeEnum(std::initializer_list<unsigned short> allowed)
{
    return std::make_unique<ParamValidator_Enum<unsigned short>>(std::vector<unsigned short>(allowed));
}

}  // namespace jov::motion::drive::config
