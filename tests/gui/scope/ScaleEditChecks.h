#pragma once

// The channel scale of a scope's set-up pane as the user meets it: shown, never typed into, stepped
// by its spin button, and in step with the channel list's "Units / Div" column.

#include "framework/ControlId.h"
#include "gui/scope/CChannelListPane.h"
#include "gui/scope/SpinButtons.h"

#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace jov::setup::qor::guitest {

// scaleId and spinId: the pane's scale edit and its spin button.
inline void ExpectScaleShownAndStepped(QWidget& pane, CChannelListPane& channels, int scaleId, int spinId)
{
    auto* scale = mfcext::mvc::FindControl<QLineEdit>(&pane, scaleId);
    ASSERT_NE(scale, nullptr);
    QTableWidget* list = channels.list();
    const int row = list->currentRow();
    ASSERT_GE(row, 0);
    const auto listed = [list, row] { return list->item(row, 2)->text() + "/Div"; };
    EXPECT_FALSE(scale->isEnabled());
    EXPECT_EQ(scale->text(), listed());
    const QString before = scale->text();
    mfcext::mvc::FindControl<SpinButtons>(&pane, spinId)->upButton()->click();
    EXPECT_NE(scale->text(), before);
    EXPECT_EQ(scale->text(), listed());
    EXPECT_FALSE(scale->isEnabled());
}

}  // namespace jov::setup::qor::guitest
