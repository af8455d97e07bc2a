#pragma once

#include "framework/navtree/CNavTree.h"

#include <QDockWidget>
#include <QElapsedTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace jov::motion::drive::model {
class DriveModel;
}

namespace jov::motion::drive::programs {
class MotionCache;
namespace index {
class Move;
}
}  // namespace jov::motion::drive::programs

namespace jov::mfcext::mvc {
class DriveSession;
}

namespace jov::setup::qor {

// The names the motion engine's pages take from the drive's motion programs: an index's stored
// name (empty: it has none) and each sequence's display name.
struct ProgramNames {
    std::array<std::string, 16> indexes;
    std::array<std::string, 16> sequences;

    static ProgramNames From(jov::motion::drive::programs::MotionCache& cache);
};

// What decides which pages the System Browser lists, read from the session's two drive models.
struct BrowserFacts {
    std::string driveName;
    std::string motorManufacturer;
    std::string motorModel;
    bool dualConfiguration = false;
    bool secondGainSet = false;
    std::int32_t velocityFeedbackKind = 0;  // drive-level control source 4
    std::array<std::int32_t, 4> signalCounts{};
    bool encoderOutput = false;
    std::uint32_t disabledFeatures = 0;  // functionality bits: a set bit disables a feature
    std::int32_t networkType = 1;
    bool autoTuneAvailable = false;
    bool commutationRule = false;
    int activeLoopMode = 0;
    // The motion engine's pages are offered when its commander allows a start; its sequences only
    // with the sequence flag too (the engine reports a version of its sequence program). Phase
    // detection once its commander exists.
    bool motionEngineCanRun = false;
    bool sequenceFlag = false;
    bool phaseDetectionNeeded = false;
    // The auto-tune choices of the auto-tune set-up view.
    bool currentLoopChoice = true;
    bool autoCommutateChoice = true;
    bool velocityLoopChoice = true;
    // The indexes' and sequences' pages are named after them.
    ProgramNames programNames;

    // `protocolIndex`: the drive's protocol version; `activeLoopMode`: the operating mode of the
    // active configuration.
    static BrowserFacts From(const jov::motion::drive::model::DriveModel& model0,
                             const jov::motion::drive::model::DriveModel& model1, int protocolIndex,
                             int activeLoopMode);
};

// The System Browser's tree: the drive's configuration pages, hiding those the drive or project
// does not have, with the drive's and the motor's names on the top items.
class CSystemBrowserNavTree : public jov::mfcext::mvc::CConfigurationTree {
    Q_OBJECT
public:
    explicit CSystemBrowserNavTree(QWidget* parent = nullptr);

    // Where the facts come from (the application's current session); without a source every
    // page is judged on default facts.
    void SetFactsSource(std::function<BrowserFacts()> source) { source_ = std::move(source); }
    // Where the names of the indexes and sequences come from. They are read apart from the other
    // facts: when the browser is rebuilt for a session and when a motion form changed them, never
    // while a parameter group of the drive is moving.
    void SetProgramNamesSource(std::function<ProgramNames()> source) { namesSource_ = std::move(source); }
    // Names the indexes' and sequences' pages after the programs again (nothing while the engine's
    // pages are not offered).
    void RefreshProgramNames();
    void Rebuild() override;
    QIcon ImageIcon(int image) const override;
    // A parameter group of the drive changed: re-reads the facts and re-judges the items that
    // depend on that group.
    void OnGroupChanged(int group);
    // The auto-tune set-up view switched one of its pages on or off (1391 current loop, 1752
    // AutoComm, 1394 velocity loop); 4134 selects the motor's parameters instead.
    void OnAutoTuneItem(int command, bool show);
    // A motion form published a move: an index names its page again; no move (the programs were
    // read again, or a sequence renamed) names the sequences' pages again.
    void OnMoveChanged(const jov::motion::drive::programs::index::Move* move);
    // The groups whose changes the browser follows.
    static const std::array<int, 9> kWatchedGroups;

    // Whether the record of the command is shown under these facts; rewrites the record's name.
    static bool ShouldShow(jov::mfcext::mvc::CWorkspaceObject& record, const BrowserFacts& facts);

protected:
    bool ShouldShow(jov::mfcext::mvc::CWorkspaceObject* record) override { return ShouldShow(*record, facts_); }

private:
    void AddRecords();
    // The facts of the source, with the auto-tune choices this tree was told and the names it read.
    BrowserFacts ReadFacts() const;
    // False, reading nothing, while the engine's pages are not offered.
    bool FetchProgramNames();
    std::function<BrowserFacts()> source_;
    std::function<ProgramNames()> namesSource_;
    BrowserFacts facts_;
    bool currentLoopChoice_ = true;
    bool autoCommutateChoice_ = true;
    bool velocityLoopChoice_ = true;
};

// The "System Browser" docking pane. Choosing an item sends its command.
class CSystemBrowser : public QDockWidget {
    Q_OBJECT
public:
    static constexpr int kTreeId = 3361;

    explicit CSystemBrowser(QWidget* parent = nullptr);
    ~CSystemBrowser() override;
    CSystemBrowserNavTree& Tree() const { return *tree_; }
    void RebuildTree()
    {
        tree_->Rebuild();
        tree_->RefreshProgramNames();
    }
    // Follows the parameter groups of the session's drive, from now on the current session.
    void WatchSession(jov::mfcext::mvc::DriveSession* session);
    // Follows the set that replaced the watched session's transfer set (an upload replaces it);
    // does nothing while the session keeps the set the browser follows.
    void FollowTransferSet(jov::mfcext::mvc::DriveSession* session);

Q_SIGNALS:
    void CommandChosen(int command);
    // A heading without a page under it was chosen: none of its pages is offered.
    void EmptyHeadingChosen(const QString& name);

private:
    class ProjectSubscriber;
    CSystemBrowserNavTree* tree_;
    std::unique_ptr<ProjectSubscriber> subscriber_;
    jov::mfcext::mvc::DriveSession* watched_ = nullptr;
    // The watched session's set count when the browser subscribed (DriveSession::GetTransferSetCount).
    unsigned watchedSetCount_ = 0;
    // The command chosen last and since when: a double-click is a click and an activation.
    int lastChosen_ = 0;
    QElapsedTimer sinceChosen_;
};

// The facts of the session's drive, as the browser reads them; defaults without a session.
BrowserFacts ReadBrowserFacts(jov::mfcext::mvc::DriveSession* session);
// The names of the session's motion programs (read from the drive the first time); none without
// a session.
ProgramNames ReadProgramNames(jov::mfcext::mvc::DriveSession* session);

}  // namespace jov::setup::qor
