#pragma once

#include <string>
#include <vector>

namespace jov::motion::drive::transfer {
class TransferSet;
}

namespace jov::mfcext::mvc {

// What a form's drive transaction needs of the session it edits: the parameter-group transfers of
// the session's drive and the session's group-status table. The drive session answers it, and the
// form framework's view of a session extends it.
class ISessionGroups {
public:
    virtual ~ISessionGroups() = default;

    // The transfer set of the session's drive (created on first use); null without a drive.
    virtual motion::drive::transfer::TransferSet* GetTransferSet() = 0;
    // The group now holds the current data; the groups it feeds become stale.
    virtual void MarkGroupChanged(int group) = 0;
    // An edit of the kind was made: the groups it touches become stale.
    virtual void RefreshGroupState(int kind) = 0;
    // While answered (calls nest), a write the drive refuses with an answer of its own does not end
    // the connection: the caller puts the parameter cache back in step with the drive
    // (FormTransaction::WriteBack). Each refusal is kept as a text until taken. A session whose
    // link breaks at no failure ignores both.
    virtual void AnswerRefusedWrites(bool /*answer*/) {}
    virtual std::vector<std::string> TakeRefusedWrites() { return {}; }
};

}  // namespace jov::mfcext::mvc
