#include "gui/commutation/FormGroups.h"

#include "framework/IFormSession.h"
#include "model/DriveModelRegistry.h"
#include "transfer/TransferSet.h"

namespace jov::setup::qor {

void LoadMissingGroups(mfcext::mvc::IFormSession& session, std::initializer_list<int> groups)
{
    auto* transfers = session.GetTransferSet();
    if (transfers == nullptr)
        return;
    for (const int group : groups) {
        if (transfers->HasTransfer(group))
            continue;
        transfers->EnsureTransfer(group);
        transfers->TransferFromCache(group, motion::drive::model::kReferenceModel);
        transfers->TransferFromCache(group, motion::drive::model::kWorkingModel);
    }
}

}  // namespace jov::setup::qor
