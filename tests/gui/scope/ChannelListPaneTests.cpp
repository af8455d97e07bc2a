/*
 * Drives the channel list pane on a drive's scope engine and checks that its rows, the engine's
 * selected signals, the shared scope settings and the notifications to subscribers stay in step.
 * The fixture builds the pane on the engine, subscribes a recorder and clears what start-up
 * reported, so a test sees just the events it causes. Tests then add, change, remove or select
 * rows, or trigger a preset, and compare signal numbers in order, since a signal's position is its
 * row. The last test needs no drive and works on the settings alone.
 */
#include "gui/scope/CChannelListPane.h"

#include "ScopeDriveFixture.h"
#include "daq/signals/SignalCatalogue.h"
#include "gui/driveconfig/units/CUserUnitsView.h"
#include "gui/scope/ScopeSettings.h"

#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

namespace jov::setup::qor {
namespace {

namespace daq = motion::host::DataAcquisition;
using mfcext::mvc::FindControl;
using ListPane = CChannelListPane;

// Turns each notification into a word, kept in order of arrival, so a test can compare a whole
// sequence at once. The flag of OnChannelsChanged picks between two words, and a preset carries
// its index: 1 gives "preset1".
struct ChannelRecorder : IChannelListSubscriber {
    void OnChannelsChanged(bool listChanged) override { events << (listChanged ? "list" : "selection"); }
    void OnChannelDisplayChanged() override { events << "display"; }
    void OnChannelRemoved() override { events << "removed"; }
    void OnPresetApplied(int presetIndex) override { events << QStringLiteral("preset%1").arg(presetIndex); }
    void OnChannelAdded() override { events << "added"; }
    QStringList events;
};

class ChannelListPaneTest : public guitest::ScopeDriveFixture {
protected:
    void SetUp() override
    {
        ScopeDriveFixture::SetUp();
        pane = std::make_unique<ListPane>(nullptr, engine.get());
        // Subscribed before the pane is initialized, so the start-up events land in the recorder
        // too and have to be cleared below.
        pane->AddSubscriber(&recorder);
        pane->InitializePane();
        pane->resize(450, 300);
        pane->show();
        recorder.events.clear();
    }
    void TearDown() override
    {
        // The pane holds a raw engine pointer and the recorder's address, so it goes before the
        // base fixture is torn down. Left to member destruction it would also outlive the
        // recorder, which is declared after it.
        pane.reset();
        ScopeDriveFixture::TearDown();
    }
    // Converts the engine's signal ids back to classic numbers, keeping the engine's order, so the
    // result compares directly with the pane's channels().
    std::vector<std::int32_t> EngineSignals() const
    {
        std::vector<std::int32_t> ids;
        for (const daq::SignalPtr& signal : engine->GetSelectedSignals())
            ids.push_back(daq::ToClassicSignalNumber(signal->GetId()));
        return ids;
    }
    bool Enabled(int id) { return FindControl<QWidget>(pane.get(), id)->isEnabled(); }
    QString Cell(int row, int column) { return pane->list()->item(row, column)->text(); }

    std::unique_ptr<ListPane> pane;
    ChannelRecorder recorder;
    ScopeSettings& settings = ScopeSettings::Instance();
};

TEST_F(ChannelListPaneTest, StartsWithTheFirstPresetsChannels)
{
    EXPECT_EQ(pane->channels(), (std::vector<std::int32_t>{25, 30}));
    EXPECT_EQ(EngineSignals(), (std::vector<std::int32_t>{25, 30}));
    EXPECT_EQ(Cell(0, 0), "1");
    EXPECT_EQ(Cell(1, 1), "Current Measured");
    EXPECT_EQ(Cell(1, 2), "1 A");
    EXPECT_EQ(Cell(1, 3), "0.000 A");
    // The last of the preset's two channels is the current one.
    EXPECT_EQ(settings.selectedSignal, 30);
    EXPECT_TRUE(Enabled(ListPane::IdAdd));
    EXPECT_TRUE(Enabled(ListPane::IdRemove));
}

TEST_F(ChannelListPaneTest, AddingASignalTwiceChangesNothing)
{
    pane->AddChannel(20);
    // Selecting the new row makes it the current channel first.
    EXPECT_EQ(recorder.events, (QStringList{"selection", "added", "list"}));
    recorder.events.clear();
    pane->AddChannel(20);
    EXPECT_TRUE(recorder.events.isEmpty());
    EXPECT_EQ(pane->channels(), (std::vector<std::int32_t>{25, 30, 20}));
}

TEST_F(ChannelListPaneTest, SixteenSignalsDisableAdding)
{
    // 14 ids, 1025 to 1038, on top of the preset's two channels make 16.
    for (std::int32_t id = 1025; id < 1039; ++id)
        pane->AddChannel(id);
    ASSERT_TRUE(BoxTexts().isEmpty()) << qPrintable(BoxTexts().join("|"));
    EXPECT_EQ(pane->channels().size(), 16u);
    EXPECT_FALSE(Enabled(ListPane::IdAdd));
    // Every channel has a colour of its own.
    EXPECT_EQ(Cell(15, 0), "16");
    pane->list()->selectRow(15);
    pane->RemoveSelectedChannel();
    EXPECT_TRUE(Enabled(ListPane::IdAdd));
}

TEST_F(ChannelListPaneTest, RemovingSelectsTheRowThatTakesItsPlace)
{
    pane->AddChannel(20);
    pane->list()->selectRow(2);
    recorder.events.clear();
    // Row 2 was the last, so no row moves up into its place and the selection falls back to signal
    // 30 above it.
    pane->RemoveSelectedChannel();
    EXPECT_EQ(pane->channels(), (std::vector<std::int32_t>{25, 30}));
    EXPECT_EQ(settings.selectedSignal, 30);
    EXPECT_TRUE(recorder.events.contains("removed"));
    pane->list()->selectRow(0);
    // With 25 gone from row 0, signal 30 moves up, becomes current and is numbered 1. It is
    // already selected, so the next removal needs no selectRow.
    pane->RemoveSelectedChannel();
    EXPECT_EQ(settings.selectedSignal, 30);
    EXPECT_EQ(Cell(0, 0), "1");
    pane->RemoveSelectedChannel();
    EXPECT_TRUE(pane->channels().empty());
    EXPECT_TRUE(EngineSignals().empty());
    EXPECT_FALSE(Enabled(ListPane::IdRemove));
    EXPECT_FALSE(Enabled(ListPane::IdChange));
}

TEST_F(ChannelListPaneTest, ChangingARowKeepsTheRowsAfterItInPlace)
{
    pane->AddChannel(20);
    pane->AddChannel(9);
    pane->list()->selectRow(1);
    pane->ChangeChannel(15);
    EXPECT_EQ(pane->channels(), (std::vector<std::int32_t>{25, 15, 20, 9}));
    EXPECT_EQ(EngineSignals(), (std::vector<std::int32_t>{25, 15, 20, 9}));
    EXPECT_EQ(Cell(1, 1), "Velocity Target");
}

TEST_F(ChannelListPaneTest, AFailedChangePutsBackTheSignalsItTookAway)
{
    // Looks up the first catalogued signal that has no high-resolution id, which the engine cannot
    // take. The assertion below stops the test if there is none.
    std::int32_t unsupported = 0;
    for (std::int32_t id = 1; id < 164 && unsupported == 0; ++id)
        if (daq::ToHiResSignalId(id) == 0 && SignalCategories::Instance().findSignal(id))
            unsupported = id;
    ASSERT_NE(unsupported, 0);
    pane->AddChannel(20);
    // The first row is changed so that signals 30 and 20 come after it, and their order shows
    // whether the failure restored everything.
    pane->list()->selectRow(0);
    pane->ChangeChannel(unsupported);
    EXPECT_EQ(BoxTexts().join("|"), "Could not change signal.");
    EXPECT_EQ(pane->channels(), (std::vector<std::int32_t>{25, 30, 20}));
    EXPECT_EQ(EngineSignals(), (std::vector<std::int32_t>{25, 30, 20}));
}

TEST_F(ChannelListPaneTest, TheVelocityPresetLeavesItsTwoChannels)
{
    // trigger() blocks while the modal dialog is open, so the answer is queued first and runs
    // inside the dialog's event loop.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<CCustomPresetOptions*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->accept();
    });
    pane->presetsMenu()->actions().at(1)->trigger();
    EXPECT_EQ(pane->channels(), (std::vector<std::int32_t>{15, 20}));
    EXPECT_EQ(EngineSignals(), (std::vector<std::int32_t>{15, 20}));
    EXPECT_TRUE(recorder.events.contains("preset1"));
    EXPECT_EQ(settings.presetId, 1);
    EXPECT_EQ(settings.trigger.triggerMode, ScopeSettings::Normal);
}

TEST_F(ChannelListPaneTest, SavingALayoutRenamesThePresetAndLoadsNothing)
{
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<CCustomPresetOptions*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        FindControl<QRadioButton>(dialog, CCustomPresetOptions::IdSaveLayout)->setChecked(true);
        FindControl<QLineEdit>(dialog, CCustomPresetOptions::IdName)->setText("Slow axis");
        dialog->accept();
    });
    pane->presetsMenu()->actions().at(2)->trigger();
    EXPECT_EQ(pane->presetsMenu()->actions().at(2)->text(), "Slow axis");
    EXPECT_TRUE(settings.hasPreset(2));
    // Still the first preset's channels: saving stores under preset 2 without switching to it.
    EXPECT_EQ(pane->channels(), (std::vector<std::int32_t>{25, 30}));
}

TEST_F(ChannelListPaneTest, SelectingARowMakesItTheCurrentChannel)
{
    pane->list()->selectRow(0);
    EXPECT_EQ(settings.selectedSignal, 25);
    EXPECT_EQ(recorder.events, QStringList{"selection"});
    // Written straight into the settings, behind the pane's back, so the row shows the new scale
    // only after OnScaleChanged().
    settings.channelRecord(25).scaleStep = 13;
    pane->OnScaleChanged();
    EXPECT_EQ(Cell(0, 2), "20 mA");
}

TEST(ChannelListEditorTest, OffersOnlyTheCurrentChannel)
{
    ChannelListEditor editor;
    QString label;
    EXPECT_FALSE(editor.getLabel(1, label));
    EXPECT_TRUE(editor.getLabel(0, label));
    EXPECT_EQ(label, "Num Channels");
    // The editor works on the shared settings, so they are reset before the test and again at its
    // end to keep signal 20 from leaking into other tests.
    ScopeSettings::Instance().reset();
    EXPECT_TRUE(editor.acceptIntParam(0, 20));
    int value = 0;
    EXPECT_TRUE(editor.getIntParam(0, value));
    EXPECT_EQ(value, 20);
    EXPECT_FALSE(editor.acceptIntParam(1, 5));
    ScopeSettings::Instance().reset();
}

}  // namespace
}  // namespace jov::setup::qor
