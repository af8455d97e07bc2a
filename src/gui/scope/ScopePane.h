#pragma once

#include "framework/views/CJOVEditPane.h"

namespace jov::setup::qor {

// A pane of the scope windows: it stores nothing in the drive and needs no reboot.
class ScopePane : public mfcext::mvc::CJOVEditPane {
public:
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    int GetTemplateId() const override { return templateId_; }

protected:
    ScopePane(int templateId, QWidget* parent) : CJOVEditPane(parent), templateId_(templateId) {}

private:
    int templateId_;
};

}  // namespace jov::setup::qor
