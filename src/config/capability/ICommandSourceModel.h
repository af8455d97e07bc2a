#pragma once

#include "config/capability/CommandSourceId.h"

#include <optional>

namespace jov::motion::drive::config {

/// What the capability lookups need of a drive's model: its command sources. The drive model
/// implements it.
class ICommandSourceModel {
public:
    virtual ~ICommandSourceModel() = default;

    /// The command source in slot `slot` (0 to 11), or nothing when the slot holds none.
    virtual std::optional<CommandSourceId> GetCommandSource(int slot) const = 0;
    /// The feedback class (1 incremental, 2 serial, 0 none) of the feedback device bound to the
    /// feedback-input source in slot `slot`.
    virtual int GetFeedbackClass(int slot) const = 0;
};

}  // namespace jov::motion::drive::config
