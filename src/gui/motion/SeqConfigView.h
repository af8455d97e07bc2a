#pragma once

#include "app/session/DriveSession.h"
#include "framework/FormTemplateIds.h"
#include "framework/views/CJOVSetupView.h"
#include "gui/motion/MoveSource.h"
#include "gui/motion/StepEditors.h"
#include "model/motion/Motion.h"
#include "programs/MotionCache.h"

#include <QPoint>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace jov::motion::host::control {
class MotionEngineCommander;
}

namespace jov::setup::qor {
class CTreeCtrlEx;
}

namespace jov::setup::qor::indexing {

class DrivePoll;
class CActionEditPane;
class CIndexEditDlg;
class CSeqConfigView;
class SequenceStepListWidget;

// The view's face of the selected sequence of a page: its name and its ordered steps. Every
// change marks the motion cache modified and tells the view. Owns nothing.
class SequenceStepList {
public:
    // What the list shows of an index step running the index.
    static void IndexStepTexts(const motion::drive::programs::index::Index& target, QString& text, QString& comment);
    SequenceStepList(motion::drive::programs::MotionCache& cache, int page, int sequence, CSeqConfigView* view);

    motion::drive::programs::SequenceStep* Sequence() const;
    QString Name() const;
    // Stores a changed name; false when it is the stored one.
    bool SetName(const QString& name);
    int StepCount() const;
    motion::drive::programs::Step* StepAt(int i) const;
    // Inserts before step `position`; -1 or a position past the end appends.
    void Insert(std::unique_ptr<motion::drive::programs::Step> step, int position);
    // Takes step i out of the sequence; null when there is none.
    std::unique_ptr<motion::drive::programs::Step> Remove(int i);
    bool IsValid(int i) const;
    // The texts of the list's "Step" and "Comments" columns.
    void Texts(int i, mfcext::mvc::IFormSession* session, QString& step, QString& comment) const;
    void NotifyModified();

private:
    motion::drive::programs::MotionCache& cache_;
    int page_;
    int sequence_;
    CSeqConfigView* view_;
};

// "Sequencing": the sixteen sequences of the drive's sequence page. Step kinds are dragged from
// the functions tree into the step list; the editor of the selected step stands beside it. Apply
// stores the motion programs and then the user data. "Run", "Single-Step" and "Stop" drive the
// motion engine, with up to two breakpoints; a 300 ms timer follows the engine but never commands
// it. The step list and the engine's poll are made on the session's drive objects: when the
// session replaces them the view lets go and builds its list again on the new ones.
class CSeqConfigView : public mfcext::mvc::CJOVSetupView,
                       public IActionSubscriber,
                       public IMoveSubscriber,
                       private mfcext::mvc::IDriveObjectsHolder {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::Sequencing;
    static constexpr int kDialogId = 809;
    static constexpr int kPage = 1;
    static constexpr int kMaxSteps = 250;
    static constexpr int kNameCharacters = 50;
    static constexpr int kTimerMs = 300;

    enum ControlIds : int {
        IdFunctions = 1341,
        IdIo = 1369,
        IdSeqId = 1353,
        IdSeqMem = 1357,
        IdUserMem = 1358,
        IdName = 1346,
        IdPage = 1349,
        IdSteps = 1343,
        IdMoveUp = 3319,
        IdMoveDown = 3320,
        IdDelete = 1420,
        IdNextInvalid = 1422,
        IdRun = 1364,
        IdStop = 1362,
        IdSingleStep = 1359,
        IdEditorPlace = 1367
    };
    // What the view knows of the engine (the drive's motion-engine state, by the view's commands).
    enum ViewState : int {
        kUnknown = 0,
        kStopRequested = 1,
        kIdle = 2,
        kRunRequested = 3,
        kExecuting = 4,
        kPaused = 5
    };
    enum RowImage : int { kValidImage = 0, kInvalidImage = 1, kBreakpointImage = 2, kCurrentImage = 3 };
    // The list's columns.
    enum Column : int { kNumberColumn = 0, kStepColumn = 1, kCommentColumn = 2 };

    // Makes every move step that refers to the old index refer to the new one.
    class MoveRefSub : public motion::drive::programs::MotionCache::StepWorker {
    public:
        MoveRefSub(motion::drive::programs::index::Index* oldIndex, motion::drive::programs::index::Index* newIndex)
            : old_(oldIndex), new_(newIndex)
        {}
        bool Visit(motion::drive::programs::Step& item) override;

    private:
        motion::drive::programs::index::Index* old_;
        motion::drive::programs::index::Index* new_;
    };

    explicit CSeqConfigView(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);
    ~CSeqConfigView() override;

    void InitView() override;
    void OnOpened() override;
    bool RequiresStore() override { return true; }
    bool RequiresReboot() override { return false; }
    bool Validate() override;
    void Apply() override;
    void UpdateTitleAndControls() override;
    void OnPanesDetached() override;
    bool IsControlEditable(int id) override;
    bool CanStayWithScope() override { return false; }

    void onActionChanged(Action* action) override;
    void OnMoveChanged(MoveSource* source, Move* move) override;

    // The application opened or showed the view for a sequence.
    void Activate(int sequence);
    void SelectSequence(int sequence);
    int SelectedSequence() const;
    SequenceStepList* Steps() const { return steps_.get(); }

    // The step kinds of the functions tree, each an encoded word (group, kind, variant, operand).
    static const std::vector<std::uint32_t>& FunctionWords();
    // The step a word makes; null for a group word.
    std::unique_ptr<motion::drive::programs::Step> MakeFunctionStep(std::uint32_t word);
    // The index at place n of the index table; when the place holds none, the one `make` makes is
    // put there. Null when the place holds another kind of step, or nothing could be made.
    motion::drive::programs::index::Index*
    TableIndexAt(unsigned n, const std::function<std::unique_ptr<motion::drive::programs::index::Index>()>& make);
    // A step kind released at a point of the list's viewport: inserted before the row there, or
    // appended below the last row; false, inserting nothing, outside the list or while drags are
    // not allowed.
    bool DropFunction(std::uint32_t word, const QPoint& viewportPoint);
    // The same by row: -1 appends.
    bool InsertFunction(std::uint32_t word, int row);
    bool CanDragFunctions();

    void SelectRow(int row);
    int SelectedRow() const;
    void MoveUp();
    void MoveDown();
    void DeleteStep();
    void ToggleBreakpoint(int row);
    RowImage ImageOf(int row);
    void Run();
    void Stop();
    void SingleStep();
    void NextInvalidSequence();
    // One tick of the engine's follower.
    // One tick of the view's timer: the engine's state is read from the drive on a worker thread,
    // and the view follows it when the read lands (EnginePolls counts the landings).
    void Tick();
    unsigned EnginePolls() const;
    ViewState GetViewState() const { return viewState_; }
    // Why Run is greyed, as its tooltip says it; empty while Run is offered or the engine is busy.
    QString RunBlockedText() const { return runBlocked_; }

    CActionEditPane* StepPane() const { return pane_; }
    ActionEditor* StepEditor() const { return editor_.get(); }
    CIndexEditDlg* IndexDialog() const { return indexDlg_; }
    QTreeWidget* StepListWidget() const;
    CTreeCtrlEx* FunctionsTree() const { return functions_; }
    QTreeWidget* IoTree() const { return io_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    friend class SequenceStepList;
    friend class SequenceStepListWidget;

    motion::drive::programs::MotionCache* Cache() const;
    motion::drive::programs::MotionSequence* Page() const;
    motion::host::control::MotionEngineCommander* Engine();
    std::optional<motion::drive::model::SequenceStatus> Status();
    void FillFunctions();
    void FillIo();
    // Writes each pin's row of the I/O assignments: in use by the drive or by a step, or available.
    void ShowPinUse();
    void FillSequenceBox();
    void OnSequenceChosen();
    void RebuildList();
    void WriteRow(int row);
    // The index dialog's copy of the index that the step in `row` runs, while the dialog edits
    // it; null otherwise.
    const motion::drive::programs::index::Index* EditedIndexAt(int row) const;
    void RewriteRows();
    void ShowEditor();
    void CloseEditor();
    void OnRowSelectionChanged();
    void OnNameEdited();
    void OnListClicked(QTreeWidgetItem* item, int column);
    void UpdateStepButtons();
    void UpdateRunButtons();
    void UpdateMemory();
    bool MayRun();
    void ReadEngine();
    void FollowEngine();
    // Why MayRun says no (empty when it says yes).
    QString WhyNotRun();
    // The list row of the step the engine reports (it numbers the steps that have records).
    int EngineRow(const motion::drive::model::SequenceStatus& status) const;
    bool IsEngineBusy() const { return viewState_ == kExecuting || viewState_ == kPaused; }
    void RefreshControlsEnabled();
    void Report(const QString& text, bool error);
    void HoldDriveObjects();
    void LetGoOfDriveObjects(mfcext::mvc::DriveSession& session) override;
    // The session's new drive objects taken up (once no long drive operation has the drive).
    void TakeUpDriveObjects();

    std::unique_ptr<SequenceStepList> steps_;
    motion::drive::programs::Step* shownStep_ = nullptr;
    CIndexEditDlg* indexDlg_ = nullptr;
    std::unique_ptr<ActionEditor> editor_;
    CActionEditPane* pane_ = nullptr;
    bool updating_ = false;
    bool selecting_ = false;
    bool ownsPrograms_ = false;
    bool listening_ = false;
    bool awaitingObjects_ = false;  // let go of the drive objects, the new ones not taken yet
    int pending_ = -1;
    ViewState viewState_ = kUnknown;
    QString runBlocked_;
    ViewState lastActed_ = kUnknown;
    int lastHighlighted_ = 0;

    CTreeCtrlEx* functions_ = nullptr;
    QTreeWidget* io_ = nullptr;
    QComboBox* seqId_ = nullptr;
    QComboBox* page_ = nullptr;
    QLineEdit* name_ = nullptr;
    SequenceStepListWidget* list_ = nullptr;
    QWidget* editorPlace_ = nullptr;
    QTimer* timer_ = nullptr;
    DrivePoll* enginePoll_ = nullptr;
    // The commander the poll's read uses, taken on this thread before each read starts.
    motion::host::control::MotionEngineCommander* polledEngine_ = nullptr;
};

}  // namespace jov::setup::qor::indexing
