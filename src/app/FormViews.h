#pragma once

namespace jov::mfcext::mvc {
class CJOVDocTemplateRegistry;
}

namespace jov::setup::qor {

// Adds the view of every form this build contains to the registry (each form's template id and
// document name come from FormTable). The executable calls it; it links the form libraries.
void RegisterFormViews(jov::mfcext::mvc::CJOVDocTemplateRegistry& registry);

}  // namespace jov::setup::qor
