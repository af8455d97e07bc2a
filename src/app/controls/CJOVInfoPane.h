#pragma once

#include "framework/views/CJOVSetupPane.h"

namespace jov::mfcext::mvc {
class CJOVSetupView;
}

namespace jov::setup::qor {

// The notice "Changes made on this View will be Applied to the Drive immediately." that views
// whose controls act on the drive at once show over a placeholder. It holds no data.
class CJOVInfoPane : public mfcext::mvc::CJOVSetupPane {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1056;
    enum ControlIds : int { IdIcon = 3817, IdText = 3821 };

    explicit CJOVInfoPane(QWidget* parent = nullptr);

    int GetTemplateId() const override { return kTemplateId; }
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    bool Validate() override { return true; }
    bool Apply() override { return true; }
    void UpdateControls() override {}
    void CollectGroups(std::vector<int>&) override {}
};

// Puts an info pane in the place of the view's placeholder control and hands it to the view,
// which owns it. Null when the view has no control of that id.
CJOVInfoPane* CreateInfoPane(mfcext::mvc::CJOVSetupView& view, int placeholderId);

// Takes the placeholder's place in its layout (or its geometry, without one) and hides it.
void PlaceOver(QWidget* placeholder, QWidget* widget);

}  // namespace jov::setup::qor
