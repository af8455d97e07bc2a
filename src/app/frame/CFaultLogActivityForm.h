#pragma once

#include "app/frame/FaultLog.h"
#include "app/frame/FaultLogPane.h"
#include "framework/IDriveMonitor.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace jov::setup::qor {

// The "Critical Event Activity" pane: the drive's fault log as a time-stamped list of fault
// bits becoming active or inactive. It reads the log while its drive may be polled and the pane
// is shown.
class CFaultLogActivityForm : public FaultLogPane, public jov::mfcext::mvc::IDriveMonitor {
    Q_OBJECT
public:
    enum Id : int { IdRefresh = 32895, IdExport = 32839 };
    // The log is read a page at a time, up to this many pages (and no further than its end).
    static constexpr int kMaxPages = 8;

    explicit CFaultLogActivityForm(QWidget* parent = nullptr);
    ~CFaultLogActivityForm() override;

    jov::mfcext::mvc::DriveSession* GetSession() const override { return Session(); }
    void StopMonitoring() override { monitoring_ = false; }
    void Monitor(bool on) override;
    bool IsMonitoring() const { return monitoring_; }

    // Reads the log again and lists its changes (only while monitoring and shown).
    void Refresh() override;
    void ClearLog();

protected:
    void OnSessionChanged() override { ClearLog(); }
    bool LessThan(const QTreeWidgetItem& left, const QTreeWidgetItem& right, int column) const override;
    void WriteExport(QTextStream& out) override;
    QString ExportFailedText() const override;

private:
    // Reads the pages of the log into the first page list; false when none could be read.
    void ReadPages();

    bool monitoring_ = false;
    std::uint64_t lastTime_ = 0;
    std::vector<std::vector<fault_log::Entry>> pages_;
};

}  // namespace jov::setup::qor
