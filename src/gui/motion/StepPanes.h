#pragma once

#include "framework/views/CJOVEditPane.h"

#include <functional>
#include <memory>

class QGridLayout;
class QGroupBox;

namespace jov::setup::qor::indexing {

class ActionEditor;

// The pane of a step's action beside the sequence view's list: a group box with the member's
// controls above the comment. The pane borrows the view's editor. Every committed change goes
// through the editor, which publishes it to the view.
class CActionEditPane : public mfcext::mvc::CJOVEditPane {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 152;
    enum ControlIds : int { IdGroup = 1112, IdCommentLabel = 1141, IdComment = 1146 };

    CActionEditPane(int templateId, const QString& title, QWidget* parent = nullptr);

    bool RequiresStore() override { return true; }
    bool RequiresReboot() override { return false; }
    int GetTemplateId() const override { return templateId_; }
    void InitControls() override { UpdateControls(); }
    // Shows every value of the editor (the member's first, then the comment).
    void UpdateControls() override;
    bool Validate() override { return true; }
    void CollectGroups(std::vector<int>& /*groups*/) override {}
    bool Apply() override { return true; }

    void Bind(ActionEditor* editor);
    ActionEditor* Editor() const;
    void SetActionTitle(const QString& text);

protected:
    // The member's rows, above the comment.
    QGridLayout* Rows() const { return rows_; }
    // A label and a drop-down list in the next row.
    void AddList(int labelId, const QString& label, int listId);
    // A "Set" and a "Clear" button in the next row (with a label when it is given).
    void AddSetClear(const QString& label, int setId, int clearId);
    // The set/clear choice of a parameter (1 set, 0 clear) shown on, and taken from, two buttons.
    void ShowSetClear(int param, int setId, int clearId);
    void OnSetClearClicked(int param, int setId, int clearId);
    // The editor wants this choice written even when its button is already checked.
    virtual bool RewritesSetClear() const { return false; }
    // A list bound to an enumerated parameter: a choice sets it and shows it again.
    void BindList(int param, int listId, std::function<void()> after = {});
    void AddEdit(int labelId, const QString& label, int editId, int unitsId, const QString& units);
    void NextRow() { ++row_; }

private:
    int templateId_;
    QGroupBox* group_;
    QGridLayout* rows_;
    int row_ = 0;
};

// Set/Clear of one digital output (148) or logic bit (146).
class CCtrlBitEditPane : public CActionEditPane {
    Q_OBJECT
public:
    struct Layout {
        int templateId;
        const char* title;
        int labelId;
        const char* label;
        int listId;
        int setId;
        int clearId;
    };
    CCtrlBitEditPane(const Layout& layout, QWidget* parent = nullptr);
    void InitControls() override;
    void UpdateControls() override;

protected:
    bool RewritesSetClear() const override;

private:
    Layout layout_;
};

class CCtrlOutputEditPane : public CCtrlBitEditPane {
    Q_OBJECT
public:
    explicit CCtrlOutputEditPane(QWidget* parent = nullptr);
};

class CCtrlLogicBitEditPane : public CCtrlBitEditPane {
    Q_OBJECT
public:
    explicit CCtrlLogicBitEditPane(QWidget* parent = nullptr);
};

// The then part of the if/then panes: the then choice (3560) and its target (1411), below the
// tested bit.
class CTestEditPane : public CActionEditPane {
    Q_OBJECT
public:
    enum ControlIds : int { IdThenLabel = 3561, IdThen = 3560, IdTarget = 1411 };
    struct Layout {
        int templateId;
        const char* title;
        int labelId;
        const char* label;
        int listId;
        bool sorted;
        int setId;
        int clearId;
    };
    CTestEditPane(const Layout& layout, QWidget* parent = nullptr);
    void InitControls() override;
    void UpdateControls() override;

private:
    void ShowTarget();
    Layout layout_;
};

class CTestInputEditPane : public CTestEditPane {
    Q_OBJECT
public:
    explicit CTestInputEditPane(QWidget* parent = nullptr);
};
class CTestEventEditPane : public CTestEditPane {
    Q_OBJECT
public:
    explicit CTestEventEditPane(QWidget* parent = nullptr);
};
class CTestLogicBitEditPane : public CTestEditPane {
    Q_OBJECT
public:
    explicit CTestLogicBitEditPane(QWidget* parent = nullptr);
};

// The time-out of a wait (1237): "Use Time-out", its duration, what follows it and the target.
class CWaitTimeoutEditPane : public mfcext::mvc::CJOVEditPane {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1237;
    enum ControlIds : int {
        IdUseTimeout = 3969,
        IdDurationLabel = 3556,
        IdDuration = 1377,
        IdMs = 3558,
        IdActionLabel = 3561,
        IdAction = 3560,
        IdTargetLabel = 1415,
        IdTarget = 1411
    };
    explicit CWaitTimeoutEditPane(QWidget* parent = nullptr);

    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    int GetTemplateId() const override { return kTemplateId; }
    void InitControls() override;
    void UpdateControls() override;
    bool Validate() override { return true; }
    void CollectGroups(std::vector<int>& /*groups*/) override {}
    bool Apply() override { return true; }

private:
    void ShowDuration();
    void ShowAction();
    void ShowTarget();
};

// A wait with a time-out: the member's controls, then the time-out sub-pane, then the comment.
class CWaitLimiterEditPane : public CActionEditPane {
    Q_OBJECT
public:
    CWaitLimiterEditPane(int templateId, const QString& title, QWidget* parent = nullptr);
    void InitControls() override;
    void UpdateControls() override;
    CWaitTimeoutEditPane* TimeoutPane() const { return timeout_; }

protected:
    virtual void FillLists() {}
    virtual void ShowOwnValues() {}

private:
    CWaitTimeoutEditPane* timeout_ = nullptr;
};

// The input (143), user-bit (818) and event (819) waits: the awaited bit and, but for the event,
// whether it must be set or clear.
class CWaitBitEditPane : public CWaitLimiterEditPane {
    Q_OBJECT
public:
    struct Layout {
        int templateId;
        const char* title;
        int labelId;
        const char* label;
        int listId;
        bool sorted;
        int setId;  // 0: no set/clear buttons
        int clearId;
    };
    CWaitBitEditPane(const Layout& layout, QWidget* parent = nullptr);

protected:
    void FillLists() override;
    void ShowOwnValues() override;

private:
    Layout layout_;
};

class CWaitInputEditPane : public CWaitBitEditPane {
    Q_OBJECT
public:
    explicit CWaitInputEditPane(QWidget* parent = nullptr);
};
class CWaitUserBitEditPane : public CWaitBitEditPane {
    Q_OBJECT
public:
    explicit CWaitUserBitEditPane(QWidget* parent = nullptr);
};
class CWaitEventEditPane : public CWaitBitEditPane {
    Q_OBJECT
public:
    explicit CWaitEventEditPane(QWidget* parent = nullptr);
};

// A wait for a drive value (1208): the value, the comparison and the compare value.
class CWaitValueEditPane : public CWaitLimiterEditPane {
    Q_OBJECT
public:
    enum ControlIds : int {
        IdValueLabel = 3914,
        IdValue = 3917,
        IdComparison = 3918,
        IdCompare = 3619,
        IdUnits = 3919
    };
    explicit CWaitValueEditPane(QWidget* parent = nullptr);

protected:
    void FillLists() override;
    void ShowOwnValues() override;

private:
    void ShowCompareValue();
};

// A wait for a time (141).
class CWaitTimeEditPane : public CActionEditPane {
    Q_OBJECT
public:
    enum ControlIds : int { IdTimeLabel = 1375, IdTime = 1149, IdMs = 1372 };
    explicit CWaitTimeEditPane(QWidget* parent = nullptr);
    void UpdateControls() override;
};

// The start (151) and jump (154) panes: one list of candidates.
class CTargetEditPane : public CActionEditPane {
    Q_OBJECT
public:
    enum ControlIds : int { IdTarget = 1411 };
    CTargetEditPane(int templateId, const QString& title, int labelId, const QString& label, bool sorted,
                    QWidget* parent = nullptr);
    void InitControls() override;
    void UpdateControls() override;

private:
    bool sorted_;
};

class CSeqStartEditPane : public CTargetEditPane {
    Q_OBJECT
public:
    explicit CSeqStartEditPane(QWidget* parent = nullptr);
};
class CStepJumpEditPane : public CTargetEditPane {
    Q_OBJECT
public:
    explicit CStepJumpEditPane(QWidget* parent = nullptr);
};

// A label step (153): the label.
class CStepLabelEditPane : public CActionEditPane {
    Q_OBJECT
public:
    enum ControlIds : int { IdLabelLabel = 1409, IdLabel = 1410 };
    explicit CStepLabelEditPane(QWidget* parent = nullptr);
    void UpdateControls() override;
};

// The pane of an editor's dialog template, or null for a template without one.
std::unique_ptr<CActionEditPane> CreateStepPane(int templateId, QWidget* parent);

}  // namespace jov::setup::qor::indexing
