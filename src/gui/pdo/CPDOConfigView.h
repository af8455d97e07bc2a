#pragma once

#include "framework/FormTemplateIds.h"
#include "framework/views/CJOVSetupView.h"
#include "gui/pdo/PdoItem.h"

#include <QString>
#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QToolButton;

namespace jov::motion::drive::model {
class ProcessDataSet;
}

namespace jov::motion::drive::config {
class ConfigVersion;
}

namespace jov::motion::files::dcf {
struct DcfPdoMapping;
}

namespace jov::setup::qor {

class CPDOConfigView;
class CPDOTransmitPane;

// The MIME type of a mappable object dragged from the "Available Objects" tree: its id as text.
inline constexpr const char* kMappableObjectMime = "application/x-qor-mappable-object";

// The "Available Objects" tree: category nodes with the objects a drive can map under them. Only
// objects drag; they carry their id.
class AvailableObjectTree : public QTreeWidget {
    Q_OBJECT
public:
    using QTreeWidget::QTreeWidget;

protected:
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
};

// The "Object Assignments" list: one top-level row per PDO, its mapped objects under it. It takes
// drops of mappable objects into the PDO under the cursor, when that PDO can take the object.
class PdoAssignmentList : public QTreeWidget {
    Q_OBJECT
public:
    explicit PdoAssignmentList(CPDOConfigView& view, QWidget* parent = nullptr);

    // The row the drop highlight is on, or null.
    QTreeWidgetItem* DropHighlight() const { return highlighted_; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void Highlight(QTreeWidgetItem* header);

    CPDOConfigView& view_;
    QTreeWidgetItem* highlighted_ = nullptr;
};

// The base of the four PDO mapping forms: which drive objects travel in each receive or transmit
// PDO of the drive. Objects are dragged from the available tree onto a PDO of the list (or added
// to the selected PDO with a double click or Enter), moved up and down and removed; every edit changes the
// working model at once and marks the form modified. Apply stores the process-data group
// (transfer 40) into the cache and on to the drive; discard takes the reference copy back.
class CPDOConfigView : public mfcext::mvc::CJOVSetupView {
    Q_OBJECT
public:
    static constexpr int kDialogId = 1373;
    enum ControlIds : int {
        IdLoadDefaults = 3318,
        IdMoveUp = 3319,
        IdMoveDown = 3320,
        IdExport = 3321,
        IdAvailable = 3322,
        IdAssignments = 4095,
        IdPanePlaceholder = 4098,
        IdNote = 4102,
        IdRemove = 1420,
    };
    // Columns of the assignment list.
    enum Column : int { ColMapping = 0, ColIndex = 1, ColBytes = 2 };

    ~CPDOConfigView() override;

    int Direction() const { return direction_; }

    void InitView() override;
    // Keeps the list wide enough for its longest object name next to the other columns.
    void KeepMappingColumnReadable();
    void UpdateTitleAndControls() override;
    void Apply() override;
    void DiscardChanges() override;
    void CollectGroups(std::vector<int>& groups) override;
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }

    AvailableObjectTree* AvailableTree() const { return available_; }
    PdoAssignmentList* AssignmentList() const { return list_; }
    // The PDO of a row of the list (its header's), or null.
    PdoItem* FindPdoRow(QTreeWidgetItem* row) const;
    QTreeWidgetItem* HeaderOf(QTreeWidgetItem* row) const;
    // The header row of the PDO, or null when it is not listed.
    QTreeWidgetItem* FindHeader(std::int32_t number) const;
    // The note under the list: the mapped objects it left out, or how to start an empty mapping.
    QString NoteText() const;

    // Drops `id` at `row`: on a header it goes first, on an object row right after that object.
    // False (nothing changed) when the PDO cannot take it.
    bool DropObject(std::int32_t id, QTreeWidgetItem* row);
    void MoveMappingUp();
    void MoveMappingDown();
    void RemoveMapping();
    virtual void OnLoadDefaults() = 0;

    // Asks for the file an export writes; empty cancels. The default asks with a save-file dialog.
    using PathQuestion = std::function<QString()>;
    void SetPathQuestion(PathQuestion question) { askPath_ = std::move(question); }

protected:
    CPDOConfigView(int templateId, int direction, mfcext::mvc::IFormSession* session, QWidget* parent);

    bool eventFilter(QObject* watched, QEvent* event) override;
    // Adds the variant's columns to the list.
    virtual void InitAssignmentList();
    // Writes the header row's columns.
    virtual void UpdatePdoRow(QTreeWidgetItem* header);
    // The selection of the list changed.
    virtual void OnSelectionChanged();
    // What the network makes of the PDOs as they stand, for the note under the list; empty when
    // nothing is wrong.
    virtual QString NetworkWarning() const { return {}; }
    // The note under the list: mapped objects the drive does not know, an empty mapping, and the
    // network's warning.
    void UpdateNote();
    const std::vector<std::unique_ptr<PdoItem>>& Items() const { return items_; }

    void FillAvailableObjects();
    void FillAssignments();
    void UpdateMoveButtons();
    // Refills the mapped objects under the header and selects the row of the position (-1: the
    // header).
    void FillPdoRows(QTreeWidgetItem* header, int selectPosition);
    motion::drive::model::ProcessDataSet* PdoSet() const;
    bool IsCANopenSet() const;
    QWidget* PaneArea() const { return paneArea_; }
    QPushButton* ExportButton() const { return export_; }
    void AddObjectToSelectedPdo(QTreeWidgetItem* object);
    QString AskExportPath(const QString& caption, const QString& filter, const QString& suffix);

private:
    int direction_;
    AvailableObjectTree* available_;
    PdoAssignmentList* list_;
    QWidget* paneArea_;
    QLabel* note_;
    QPushButton* loadDefaults_;
    QPushButton* export_;
    QToolButton* up_;
    QToolButton* down_;
    QToolButton* remove_;
    std::vector<std::unique_ptr<PdoItem>> items_;
    PathQuestion askPath_;
    bool listInitialised_ = false;
};

// The CANopen mapping forms: the PDO's COB-ID and transmission type in the list, the transmission
// pane of the selected PDO below it, and Load Defaults for the communication settings.
class CPDOConfigView_CANOpen : public CPDOConfigView {
    Q_OBJECT
public:
    ~CPDOConfigView_CANOpen() override;
    void OnLoadDefaults() override;
    // Writes the drive's device configuration file (DCF); a failure is reported.
    void OnExportDcf();
    // The mapping object of every PDO of the set, with its entries as the set holds them.
    static std::vector<motion::files::dcf::DcfPdoMapping>
    PdoMappings(const motion::drive::model::ProcessDataSet& set, const motion::drive::config::ConfigVersion& version);
    // The communication defaults of a PDO number: disabled, base + node id, "Async". False (and
    // nothing changed) for a number without defaults.
    bool SetDefaultCommunication(PdoItem& item);
    CPDOTransmitPane* TransmitPane() const { return pane_; }
    // Receive or transmit PDOs of the set enabled on one COB-ID, and receive PDOs enabled on the
    // address a transmit PDO of CiA 301's predefined connection set sends on; empty when none.
    static QString CobIdConflicts(const motion::drive::model::ProcessDataSet& set, int direction);
    // A conflict of COB-IDs that the changes bring is asked about before they go to the drive.
    bool Validate() override;

protected:
    CPDOConfigView_CANOpen(int templateId, int direction, mfcext::mvc::IFormSession* session, QWidget* parent);
    bool event(QEvent* event) override;
    void InitAssignmentList() override;
    void UpdatePdoRow(QTreeWidgetItem* header) override;
    void OnSelectionChanged() override;
    // PDOs enabled on one COB-ID, and receive PDOs enabled on a transmit-PDO address.
    QString NetworkWarning() const override;

private:
    void ShowTransmitPane();
    void RemoveTransmitPane();

    CPDOTransmitPane* pane_ = nullptr;
    std::int32_t paneNumber_ = -1;
};

class CPDOConfigView_CANOpen_Rx : public CPDOConfigView_CANOpen {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::CanRpdoMapping;
    explicit CPDOConfigView_CANOpen_Rx(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr)
        : CPDOConfigView_CANOpen(kTemplateId, 0, session, parent)
    {}
};

class CPDOConfigView_CANOpen_Tx : public CPDOConfigView_CANOpen {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::CanTpdoMapping;
    explicit CPDOConfigView_CANOpen_Tx(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr)
        : CPDOConfigView_CANOpen(kTemplateId, 1, session, parent)
    {}
};

// The EtherCAT mapping forms: Load Defaults puts the default objects into PDO 1, Export writes
// the drive's EtherCAT slave information file.
class CPDOConfigView_EtherCAT : public CPDOConfigView {
    Q_OBJECT
public:
    void OnLoadDefaults() override;
    void OnExportEsi();
    // Replaces the template beside the program (tests).
    void SetTemplatePath(const QString& path) { templatePath_ = path; }

protected:
    CPDOConfigView_EtherCAT(int templateId, int direction, mfcext::mvc::IFormSession* session, QWidget* parent);
    bool ResetDefaultMapping();

private:
    QString templatePath_;
};

class CPDOConfigView_EtherCAT_Rx : public CPDOConfigView_EtherCAT {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::EtherCatRpdoMapping;
    explicit CPDOConfigView_EtherCAT_Rx(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr)
        : CPDOConfigView_EtherCAT(kTemplateId, 0, session, parent)
    {}
};

class CPDOConfigView_EtherCAT_Tx : public CPDOConfigView_EtherCAT {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::EtherCatTpdoMapping;
    explicit CPDOConfigView_EtherCAT_Tx(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr)
        : CPDOConfigView_EtherCAT(kTemplateId, 1, session, parent)
    {}
};

}  // namespace jov::setup::qor
