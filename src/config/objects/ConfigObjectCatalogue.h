#pragma once

#include "config/cache/ConfigObject.h"

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace jov::motion::drive::config {

/// The process-wide, ordered list of configuration-object prototypes: one instance of every
/// object class (a few classes more than once, with their arguments). A drive's configuration
/// version walks it in order and keeps the prototypes its protocol version and target variants
/// support, so the order here is the order of every drive's objects.
///
/// The prototypes never change after construction and serve every drive; whatever refers to them
/// must not outlive the catalogue, which lives until the program's statics are destroyed.
class ConfigObjectCatalogue {
public:
    using PrototypeList = std::vector<std::unique_ptr<ConfigObject>>;

    /// The catalogue, built on the first call (from any thread; the build runs once).
    static const ConfigObjectCatalogue& Get();

    /// A fresh set of prototypes in catalogue order, owned by the caller (tests and tools that
    /// want prototypes of their own).
    static PrototypeList BuildPrototypes();

    /// The prototypes in catalogue order.
    std::span<const ConfigObject* const> GetPrototypes() const noexcept { return order_; }
    std::size_t size() const noexcept { return order_.size(); }
    const ConfigObject& operator[](std::size_t position) const { return *order_.at(position); }

    ConfigObjectCatalogue(const ConfigObjectCatalogue&) = delete;
    ConfigObjectCatalogue& operator=(const ConfigObjectCatalogue&) = delete;

private:
    ConfigObjectCatalogue();

    PrototypeList prototypes_;
    std::vector<const ConfigObject*> order_;
};

}  // namespace jov::motion::drive::config
