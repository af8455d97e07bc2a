#pragma once

#include "gui/scope/ScopePane.h"
#include "gui/scope/OfflineScopeRenderer.h"
#include "gui/scope/ScopeSubscribers.h"

#include <memory>
#include <string>
#include <vector>

class QTimer;

namespace jov::setup::qor::ImportScopeData {

// The small pane with which the user pages through an imported scope file in either scope: first,
// previous and next page, a fast forward of one page per tick, the time per division and the scale
// of the selected channel. It owns the file's reader and the renderer that draws a page; it is
// hidden until an import succeeds.
class ScopeOfflineDisplayPane : public ScopePane, public IChannelListSubscriber {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 893;
    enum ControlId : int {
        IdNext = 4434,
        IdPrevious = 4435,
        IdStop = 4436,
        IdFastForward = 4437,
        IdFirst = 4438,
        IdFileName = 4214,
        IdSamplePeriod = 4442,
        IdScale = 1,
        IdScaleSpin = 1452,
        IdTimeLabel = 4440,
        IdTimePerDivision = 4439,
        IdPageNumber = 4443,
    };
    // The files' kinds as the pane knows them.
    enum Kind : std::int32_t { ClassicFile = 0, HiResFile = 1 };
    // Fetches the current page again (with the page buttons' ids for the others).
    static constexpr int kCurrentPage = 1;

    // factory: how the owning view draws a file (its offline renderer).
    ScopeOfflineDisplayPane(QWidget* parent, OfflineRendererFactory factory);
    ~ScopeOfflineDisplayPane() override;

    // The scale edit shows the channel's scale; only its spin button changes it.
    bool IsControlEnabled(int id) override { return id != IdScale; }
    void InitControls() override;
    void UpdateControls() override {}
    bool Validate() override { return true; }
    void CollectGroups(std::vector<int>& /*groups*/) override {}
    bool Apply() override { return true; }

    void subscribe(IOfflineDisplaySubscriber* subscriber);
    void unsubscribe(IOfflineDisplaySubscriber* subscriber);

    // Takes the file for display; the pane owns the reader after a true answer.
    bool load(std::unique_ptr<IDataFileReader>& reader, const std::vector<SignalInfo>& signals, const std::string& path,
              std::int32_t kind);
    // Hands a page to the renderer (without one the page is dropped).
    void showPage(IDataFileReader::PagePtr page);
    void enableNavigation(bool hasMore, bool hasPrevious);
    void setActive(bool show);
    // Acts as the stop button when fast forward runs; false when it does not.
    bool stopFastForwardIfRunning();

    // The page buttons (first, previous, next, or kCurrentPage); false after a failure, which ends
    // the offline display.
    bool step(int command);
    void fastForwardStep();
    void stopFastForward();
    void selectTimePerDivision(int row);
    void changeScaleBy(int delta);

    bool fastForwardRunning() const { return fastForward_; }
    bool timerRunning() const;
    IDataFileReader* reader() const { return reader_.get(); }
    IOfflineScopeRenderer* renderer() const { return renderer_.get(); }

    // IChannelListSubscriber
    void OnChannelsChanged(bool /*listChanged*/) override { showScaleText(); }
    void OnChannelDisplayChanged() override {}
    void OnChannelRemoved() override {}
    void OnPresetApplied(int /*presetIndex*/) override {}
    void OnChannelAdded() override {}

private:
    void BuildControls();
    void showScaleText();
    void changeScale(int delta);
    void abandon();
    void stopTimer();
    void dropFile();
    template <typename Operation>
    void Notify(Operation operation);

    OfflineRendererFactory factory_;
    std::unique_ptr<IDataFileReader> reader_;
    std::unique_ptr<IOfflineScopeRenderer> renderer_;
    std::vector<SignalInfo> signals_;
    std::vector<IOfflineDisplaySubscriber*> subscribers_;
    QTimer* timer_;
    bool fastForward_ = false;
    std::int32_t kind_ = ClassicFile;
};

}  // namespace jov::setup::qor::ImportScopeData
