#pragma once

#include "config/commands/CommandSet.h"

namespace jov::motion::drive::config {

/// The command set of the maker's own packet protocol (RS-232, RS-485, USB and UDP links). An
/// object is addressed at its own index, one sub-index per parameter group; the COB-ID object and
/// the process-data mapping objects share the drive's two communication-object indexes, whose
/// layout depends on the drive's communication interface.
class JOVKalmirCommandSet : public CommandSet {
public:
    explicit JOVKalmirCommandSet(const ConfigVersion* version) noexcept : CommandSet(version, kKalmirKind) {}

    bool GetObjectSelects(int objectId, bool read, SelectList& selects) const override;
    bool GetParameterSelect(int objectId, int parameterId, Select& select) const override;
    /// `objectId` is the object the select was made for; only the communication-object indexes
    /// replace it.
    bool GetSelectParameter(const std::shared_ptr<Select>& select, int& objectId, int& parameterId) const override;

private:
    bool GetProcessDataSelect(int objectId, int parameterId, Select& select) const;
    bool GetCobIdSelect(const ObjectVersion& cobIds, int parameterId, Select& select) const;
    bool ListParameters(const ObjectVersion& object, SelectList& selects) const;
    bool ListCobIds(const ObjectVersion& cobIds, SelectList& selects) const;
    bool ListProcessData(const ObjectVersion& object, bool read, SelectList& selects) const;
    bool GetCommunicationObjectParameter(int index, int wordOffset, int& objectId, int& parameterId) const;
};

}  // namespace jov::motion::drive::config
