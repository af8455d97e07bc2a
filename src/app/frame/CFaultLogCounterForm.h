#pragma once

#include "app/frame/FaultLogPane.h"

namespace jov::setup::qor {

// The "Event Counters" pane: how often the drive has seen each event it counts, read from the
// drive on Refresh, and their export with the drive's total run time.
class CFaultLogCounterForm : public FaultLogPane {
    Q_OBJECT
public:
    enum Id : int { IdRefresh = 32893, IdExport = 32894 };

    explicit CFaultLogCounterForm(QWidget* parent = nullptr);

    // Reads the counters from a connected drive and lists those of the counted events.
    void Refresh() override;
    // "Total Run Time: ..." read from the drive now; empty when it cannot be read.
    QString ReadRunTime() const;

protected:
    bool LessThan(const QTreeWidgetItem& left, const QTreeWidgetItem& right, int column) const override;
    void WriteExport(QTextStream& out) override;
    QString ExportFailedText() const override;
};

}  // namespace jov::setup::qor
