#pragma once

#include "config/commands/CommandSet.h"

namespace jov::motion::drive::config {

/// The command set of CANopen SDO access (CAN and EtherCAT links). An object is addressed at its
/// own index, one sub-index per parameter group. The drive's communication objects (primary
/// channel, CANopen settings, PDO communication parameters and triggers, controlword and
/// statusword) are spread over the standard CiA 301/402 entries by a fixed table, and the
/// process-data mapping objects live at the CiA 301 mapping indexes.
class CANOpenCommandSet : public CommandSet {
public:
    explicit CANOpenCommandSet(const ConfigVersion* version) noexcept : CommandSet(version, kCANopenKind) {}

    bool GetObjectSelects(int objectId, bool read, SelectList& selects) const override;
    bool GetParameterSelect(int objectId, int parameterId, Select& select) const override;
    /// Finds the object from the index. Where several of the drive's objects share the index, the
    /// caller's `objectId` stays when it is one of them. On failure `objectId` becomes 193.
    bool GetSelectParameter(const std::shared_ptr<Select>& select, int& objectId, int& parameterId) const override;

    /// The CiA 301 mapping index of a process-data mapping object; -1 for any other id.
    static int GetMappingIndex(int objectId) noexcept;

private:
    bool GetCompositeSelect(const ObjectVersion& object, int parameterId, Select& select) const;
    bool GetPrimaryChannelSelect(const ObjectVersion& object, int parameterId, Select& select) const;
    bool ListParameters(const ObjectVersion& object, SelectList& selects) const;
    bool ListComposite(const ObjectVersion& object, SelectList& selects) const;
    bool ListProcessData(const ObjectVersion& object, bool read, SelectList& selects) const;
    /// The drive's object addressed at the index by its own index, or null.
    const ObjectVersion* FindObjectAtIndex(int index, int callerObjectId) const;
    /// The process-data mapping object at a CiA 301 mapping index, or -1.
    static int GetMappingObjectId(int index) noexcept;
};

}  // namespace jov::motion::drive::config
