#pragma once

#include <initializer_list>

namespace jov::mfcext::mvc {
class IFormSession;
}

namespace jov::setup::qor {

// Loads each group no form has loaded yet (its transfer does not exist) from the parameter cache
// into both model copies; a group that is loaded keeps what the engineer edited in the working
// copy.
void LoadMissingGroups(mfcext::mvc::IFormSession& session, std::initializer_list<int> groups);

}  // namespace jov::setup::qor
