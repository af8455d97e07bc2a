#pragma once

#include "app/session/DriveSession.h"
#include "framework/FormTemplateIds.h"
#include "framework/views/CJOVSetupPane.h"
#include "framework/views/CJOVSetupView.h"
#include "gui/motion/MoveSource.h"

#include <memory>

class QComboBox;
class QLabel;

namespace jov::motion::drive::programs::index {
class Index;
}

namespace jov::setup::qor::indexing {

class CDynMoveEditPane;
class DrivePoll;
class CJogEditPane;
class CMoveCalcsDlg;
class CRegWndwEditPane;
class MoveEditor;

// Picks one of the sixteen indexes of the drive's index table and edits its type, name, comment
// and dynamics. The dialog edits a copy of the index: the copy reaches the motion cache when the
// dialog applies (on leaving the index, on Commit, on the form's apply), so that an edit given up
// leaves the cache as it was. An incomplete index is never stored: the user may go on without it.
class CIndexEditDlg : public mfcext::mvc::CJOVSetupPane, public MoveSource, public IMoveSubscriber {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 103;
    enum ControlIds : int { IdMotion = 1008, IdType = 1010, IdTypeLabel = 1155, IdName = 1000, IdComment = 1146 };

    CIndexEditDlg(mfcext::mvc::IFormSession& session, QWidget* parent = nullptr);
    ~CIndexEditDlg() override;

    int GetTemplateId() const override { return kTemplateId; }
    bool RequiresStore() override { return true; }
    bool RequiresReboot() override { return false; }
    void InitControls() override;
    // The "Motion" and "Registration" boxes follow the dialog's enabled state.
    void UpdateControls() override;
    bool Validate() override;
    void CollectGroups(std::vector<int>& /*groups*/) override {}
    bool Apply() override;
    void OnDetached() override;

    void Commit() override { Apply(); }
    IMoveSubscriber* GetOwnSubscriber() override { return this; }
    void OnMoveChanged(MoveSource* source, Move* move) override;

    void SetUnits(const QString& position, const QString& velocity);
    void SelectPosition(int n);
    MoveEditor* Editor() const { return editor_.get(); }
    motion::drive::programs::index::Index* EditedIndex() const { return working_.get(); }
    CDynMoveEditPane* DynamicsPane() const { return dynPane_; }
    CRegWndwEditPane* RegistrationPane() const { return regPane_; }

private:
    void MotionChanged();
    void TypeChanged();
    void TextChanged(int param, int control);
    void Show();
    void UpdatePanes();
    // The index the cache holds at position n; null when none.
    motion::drive::programs::index::Index* CachedIndex(int n) const;
    void Edit(std::unique_ptr<motion::drive::programs::index::Index> index, bool modified);
    void DropEditor();
    int SelectedPosition() const;
    // The Motion list's entries named as the cache holds their indexes.
    void NameEntries();

    mfcext::mvc::IFormSession& session_;
    QString positionUnits_ = QStringLiteral("cts");
    QString velocityUnits_ = QStringLiteral("cts/s");
    std::unique_ptr<motion::drive::programs::index::Index> working_;
    std::unique_ptr<MoveEditor> editor_;
    CDynMoveEditPane* dynPane_ = nullptr;
    CRegWndwEditPane* regPane_ = nullptr;
    QComboBox* motion_;
    QComboBox* type_;
    QLabel* typeLabel_;
    bool registered_ = false;
};

// The forms that edit a move beside its preview: the index edit dialog or the jog edit pane on
// the left, the move calculations on the right.
class CMoveConfigView : public mfcext::mvc::CJOVSetupView {
    Q_OBJECT
public:
    CMoveConfigView(int templateId, int kind, mfcext::mvc::IFormSession* session, QWidget* parent);
    ~CMoveConfigView() override;

    void InitView() override;
    void UpdateTitleAndControls() override;
    bool CanStayWithScope() override { return false; }

    CMoveCalcsDlg* Calculations() const { return calcs_; }

protected:
    // The form ends its work on the session when it closes: it is deleted later, the session may
    // go at once.
    void closeEvent(QCloseEvent* event) override;

    int kind_;
    CIndexEditDlg* indexDlg_ = nullptr;
    CJogEditPane* jogPane_ = nullptr;
    CMoveCalcsDlg* calcs_ = nullptr;
};

// "Indexing": the sixteen indexes of the drive's index table. While the drive's motion engine runs
// a program the indexes are only shown: a 1000 ms poll reads the engine's state on a worker thread
// and the form follows it.
class CIndexOnlyConfigView : public CMoveConfigView, private mfcext::mvc::IDriveObjectsHolder {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::Indexing;
    static constexpr int kDialogId = 132;
    static constexpr int kEnginePollMs = 1000;

    explicit CIndexOnlyConfigView(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);
    ~CIndexOnlyConfigView() override;

    void InitView() override;
    // Editing only while the drive is not connected, or its engine is off, ready or has a bad
    // program (not while it executes, loads or halts).
    bool IsEditable() override;
    // Reads the engine's state now, as the poll does.
    void PollEngine();
    unsigned EnginePolls() const;

    bool RequiresStore() override { return true; }
    bool RequiresReboot() override { return false; }
    void Apply() override;
    void OnPanesDetached() override;
    // Selects the index a command asked for.
    void OnOpened() override;

    CIndexEditDlg* IndexDialog() const { return indexDlg_; }

private:
    // Before each read, on this thread: the transfer set the read uses, its engine transfer made.
    void ArmEngineRead();
    void ReadEngineState();
    void EngineStateRead();
    // The session replaces its drive objects: the read still out ends before the set it uses goes.
    void LetGoOfDriveObjects(mfcext::mvc::DriveSession& session) override;

    DrivePoll* enginePoll_;
    // The set the read uses, taken before it starts; null: the read reads nothing.
    motion::drive::transfer::TransferSet* polledTransfers_ = nullptr;
    bool editable_ = true;          // as last seen
    bool engineStateRead_ = false;  // by the poll's worker, into the cache
};

// "Jog": the drive's jog speeds, acceleration and deceleration.
class CJogOnlyConfigView : public CMoveConfigView {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::Jog;
    static constexpr int kDialogId = 132;

    explicit CJogOnlyConfigView(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);

    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    void OnPanesDetached() override;

    CJogEditPane* JogPane() const { return jogPane_; }
};

}  // namespace jov::setup::qor::indexing
