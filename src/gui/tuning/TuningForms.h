#pragma once

#include <QString>

class QGroupBox;

namespace jov::mfcext::mvc {
class CJOVSetupView;
}

namespace jov::setup::qor {

// The hidden placeholder of a form's information pane.
QGroupBox* MakeInfoPlaceholder(mfcext::mvc::CJOVSetupView& view, int id);
// A group box of a form with the placeholder that its pane takes over.
QGroupBox* MakePaneGroup(mfcext::mvc::CJOVSetupView& view, const QString& title, int groupId, int placeholderId);

}  // namespace jov::setup::qor
