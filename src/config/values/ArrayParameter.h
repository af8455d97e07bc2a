#pragma once

#include "config/values/CachedParameter.h"
#include "config/values/CachedParameter_Native.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace jov::motion::drive::config {

/// The array face of an array parameter: its element count and the parameter that encodes one
/// element. Element i occupies the i-th run of the element's words.
class IArrayParameter {
public:
    virtual ~IArrayParameter() = default;
    virtual int GetElementCount() const = 0;
    virtual const ConfigParameter& GetElementParameter() const = 0;
};

/// N elements of type E, each encoded by an element parameter that the array owns (same id and
/// versions as the array, native form, optional validator). A whole-array store or load either
/// succeeds for every element or changes nothing.
template <class E, std::size_t N>
class ArrayParameter : public CachedParameter<std::array<E, N>>, public IArrayParameter {
public:
    ArrayParameter(int parameterId, VersionRange versions, int groupKey = 0,
                   std::unique_ptr<ParamValidator<E>> elementValidator = nullptr)
        : CachedParameter<std::array<E, N>>(parameterId, versions, ParameterForm::Array, groupKey),
          element_(parameterId, versions, 0, std::move(elementValidator))
    {}

    int GetWordCount() const override { return static_cast<int>(N) * element_.GetWordCount(); }
    int GetElementCount() const override { return static_cast<int>(N); }
    const ConfigParameter& GetElementParameter() const override { return element_; }
    const CachedParameter_Native<E>& GetElement() const noexcept { return element_; }

private:
    bool store(const std::array<E, N>& values, std::span<std::uint16_t> words) const override
    {
        std::vector<std::uint16_t> scratch(words.begin(), words.end());
        bool allStored = true;
        for (std::size_t i = 0; i < N; ++i) {
            allStored = element_.storeValue(values[i], ElementWords(std::span<std::uint16_t>(scratch), i)) && allStored;
        }
        if (allStored) {
            std::copy(scratch.begin(), scratch.end(), words.begin());
        }
        return allStored;
    }

    bool load(std::span<const std::uint16_t> words, std::array<E, N>& values) const override
    {
        std::array<E, N> scratch = values;
        bool allLoaded = true;
        for (std::size_t i = 0; i < N; ++i) {
            allLoaded = element_.loadValue(ElementWords(words, i), scratch[i]) && allLoaded;
        }
        if (allLoaded) {
            values = scratch;
        }
        return allLoaded;
    }

    template <class Word>
    std::span<Word> ElementWords(std::span<Word> words, std::size_t i) const
    {
        const auto size = static_cast<std::size_t>(element_.GetWordCount());
        return words.subspan(i * size, size);
    }

    CachedParameter_Native<E> element_;
};

}  // namespace jov::motion::drive::config
