#pragma once

#include "framework/FormTemplateIds.h"
#include "framework/views/CJOVEditView.h"

#include <QPointer>

#include <functional>

class QComboBox;
class QLabel;
class QRadioButton;
class QVBoxLayout;

namespace jov::motion::drive::model {
class CommandConfiguration;
class DriveConfiguration;
namespace control {
class ControlSource;
}
namespace digital {
class ControlSignal;
}
}  // namespace jov::motion::drive::model

namespace jov::setup::qor {

class CCSConfigPane;
class CCommandProfilerPropPage;
class DriveConfigEditor;

// The form "Configure Command Source" of one operating configuration: its loop configuration,
// gain set and command source, with the setup pane of the source on the right, or a text that
// says why the source cannot be used, or the hardware resources that stand in its way. The
// configuration's own group is written after the source's pane has written its device.
class CCommandSourceView : public mfcext::mvc::CJOVEditView {
    Q_OBJECT
public:
    static constexpr int kDialogId = 484;
    enum ControlIds : int {
        IdLoopConfiguration = 3398,
        IdGainSet0 = 3568,
        IdGainSet1 = 3569,
        IdCommandSource = 3399,
        IdSourceFrame = 3178,
        IdSourcePlace = 3182,
        IdLimiterPlace = 3180,
    };
    // How the form names drive signals and sources in its conflict list (the program gives the
    // names of its connection forms); without them a plain kind and number.
    struct Names {
        std::function<QString(const motion::drive::model::digital::ControlSignal&)> signal;
        std::function<QString(const motion::drive::model::control::ControlSource&, int slot)> source;
    };
    static void SetNames(Names names);
    // A drive signal's name as the program's names give it (the digital I/O forms name the
    // resource that holds a pin by it).
    static QString NameOfSignal(const motion::drive::model::digital::ControlSignal& signal);

    CCommandSourceView(int templateId, int configuration, mfcext::mvc::IFormSession* session, QWidget* parent);
    ~CCommandSourceView() override;

    void OnInitialUpdate() override;
    void InitView() override;
    void UpdateTitleAndControls() override;
    // Refuses an unusable source; then the command configuration monitor's veto.
    bool Validate() override;
    // Group 18 from the working copy; a refusal reads the drive's configuration back.
    void Apply() override;
    void DropEdits() override;
    // The framework's discard (the save question's No) reverts the panes, then the form's own.
    void OnPanesReverted() override;
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    bool IsControlEditable(int id) override;
    bool CanStayWithScope() override { return false; }
    void OnPanesDetached() override;

    int ConfigurationIndex() const { return configuration_; }
    DriveConfigEditor* Editor() const;
    // The setup pane shown, or null.
    CCSConfigPane* SourcePane() const;
    // The message or conflict pane shown, or null.
    mfcext::mvc::CJOVSetupPane* InfoPane() const;
    QString SourceCaption() const;
    // The command limiter's page.
    CCommandProfilerPropPage* LimiterPage() const;
    bool IsSourceValid() const { return sourceValid_; }

private:
    void OnSourceSelected();
    void OnLoopSelected();
    void OnGainSetClicked(int gainSet);
    void ShowSourceSetup();
    void ShowSourceDialog(int templateId, const QString& caption);
    void ShowMessagePane(const QString& caption, const QString& text);
    bool CheckResourceConflicts(const QString& caption, int kind);
    void RemovePanes();
    void PlacePane(mfcext::mvc::CJOVSetupPane* pane);
    void SetCaption(const QString& caption);
    int SelectedSource() const;
    void TakeFixedSource(int kind);
    void ShowGainSet();

    int configuration_;
    motion::drive::model::DriveConfiguration* drive_ = nullptr;
    motion::drive::model::CommandConfiguration* command_ = nullptr;
    QPointer<CCSConfigPane> sourcePane_;
    QPointer<mfcext::mvc::CJOVSetupPane> infoPane_;
    QPointer<CCommandProfilerPropPage> limiterPage_;
    QVBoxLayout* limiterPlace_;
    bool sourceValid_ = false;
    QComboBox* loop_;
    QComboBox* source_;
    QRadioButton* gainSet0_;
    QRadioButton* gainSet1_;
    QLabel* caption_;
    QVBoxLayout* place_;
};

// Configuration 0 ("Configure Command Source 0").
class CCommandSource0View : public CCommandSourceView {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::CommandSource0;
    explicit CCommandSource0View(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr)
        : CCommandSourceView(kTemplateId, 0, session, parent)
    {}
};

// Configuration 1 ("Configure Command Source 1").
class CCommandSource1View : public CCommandSourceView {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::CommandSource1;
    explicit CCommandSource1View(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr)
        : CCommandSourceView(kTemplateId, 1, session, parent)
    {}
};

}  // namespace jov::setup::qor
