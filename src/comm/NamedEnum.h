#pragma once

#include "config/support/FancyEnum.h"

#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

namespace jov::motion::host::Messages {

// A range-checked enumeration with a text per value (the C_ wrappers). Derived
// supplies the name table as a static Names(); a value without a name prints
// as nothing.
template <typename Derived, typename Base>
class NamedEnum : public Base {
public:
    using Storage = typename Base::StorageType;
    using NameTable = std::map<Storage, std::string>;
    using Base::Base;

    std::unique_ptr<Base> Clone() const override
    {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }

    std::ostream& Print(std::ostream& stream, Storage value) const override
    {
        const NameTable& names = Derived::Names();
        if (const auto found = names.find(value); found != names.end())
            stream << found->second;
        return stream;
    }

    // The name of the held value; empty when it has none.
    std::string ToString() const
    {
        std::ostringstream text;
        Print(text, this->Get());
        return text.str();
    }
};

}  // namespace jov::motion::host::Messages
