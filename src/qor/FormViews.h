#pragma once

namespace jov::mfcext::mvc {
class CJOVDocTemplateRegistry;
}

namespace jov::setup::qor {

class CQORApp;

// Adds the view of every form this build contains to the registry (each form's template id and
// document name come from FormTable). The executable calls it; it links the form libraries.
void RegisterFormViews(jov::mfcext::mvc::CJOVDocTemplateRegistry& registry);

// Gives the application the dialogs of the form libraries that its commands open.
void RegisterFormDialogs(CQORApp& app);

}  // namespace jov::setup::qor
