#pragma once

#include "config/cache/ConfigParameter.h"

#include <cstdint>
#include <span>

namespace jov::motion::drive::config {

/// A parameter whose value, of type T, is encoded in its run of cache words.
///
/// `storeValue` and `loadValue` touch exactly `GetWordCount` words at the front of the span they
/// are given and never anything past it: a span shorter than that is refused. On a false result
/// the words (store) or the output (load) are unchanged.
template <class T>
class CachedParameter : public ConfigParameter {
public:
    using ValueType = T;

    const std::type_info& GetValueType() const noexcept final { return typeid(T); }

    bool storeValue(const T& value, std::span<std::uint16_t> words) const
    {
        const int count = GetWordCount();
        if (count < 0 || words.size() < static_cast<std::size_t>(count)) {
            return false;
        }
        return store(value, words.first(static_cast<std::size_t>(count)));
    }

    bool loadValue(std::span<const std::uint16_t> words, T& value) const
    {
        const int count = GetWordCount();
        if (count < 0 || words.size() < static_cast<std::size_t>(count)) {
            return false;
        }
        return load(words.first(static_cast<std::size_t>(count)), value);
    }

protected:
    using ConfigParameter::ConfigParameter;

private:
    /// `words` holds the parameter's words as `GetWordCount` counted them a moment before.
    virtual bool store(const T& value, std::span<std::uint16_t> words) const = 0;
    virtual bool load(std::span<const std::uint16_t> words, T& value) const = 0;
};

/// The parameter as the typed form of T, or null: what dynamic_cast answers, without its walk
/// through the class hierarchy (a parameter is read or written thousands of times a project).
template <class T>
const CachedParameter<T>* AsCachedParameter(const ConfigParameter* parameter) noexcept
{
    return parameter != nullptr && parameter->GetValueType() == typeid(T)
               ? static_cast<const CachedParameter<T>*>(parameter)
               : nullptr;
}

}  // namespace jov::motion::drive::config
