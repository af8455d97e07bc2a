#pragma once

#include <QDialog>

#include <cstdint>
#include <vector>

class QPushButton;
class QTreeWidget;

namespace jov::mfcext::mvc {
class IFormSession;
}
namespace jov::motion::drive::model {
class Device;
class Device_PDIO;
}  // namespace jov::motion::drive::model

namespace jov::setup::qor {

// The dialog "Digital I/O Conflicts": a command-source dialog assigns a device whose signals need
// programmable digital inputs or outputs that serve other functions now. It lists those points
// with their functions; OK takes the functions off the points and writes the digital I/O group,
// Cancel changes nothing. A failed write answers Cancel with the points put back, so that the
// caller never goes on with the model and the cache apart.
class CPDIOConflictDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1231;
    enum ControlIds : int { IdOk = 1, IdCancel = 2, IdText = 3633, IdIcon = 3635, IdList = 3958 };

    explicit CPDIOConflictDlg(QWidget* parent = nullptr);

    // The session and the device being assigned (a device of the working model); lists the
    // conflicts. Without either, OK is disabled.
    void Update(mfcext::mvc::IFormSession* session, motion::drive::model::Device* device);

    // The rows shown: the point ("DI 1", "DO 2") and its functions.
    struct Row {
        QString point;
        QString functions;
    };
    std::vector<Row> Rows() const;
    bool IsOkEnabled() const;

    void accept() override;

private:
    void CollectConflicts();
    void FillList();

    mfcext::mvc::IFormSession* session_ = nullptr;
    motion::drive::model::Device* device_ = nullptr;
    std::vector<motion::drive::model::Device_PDIO*> points_;
    QTreeWidget* list_;
    QPushButton* ok_;
};

}  // namespace jov::setup::qor
