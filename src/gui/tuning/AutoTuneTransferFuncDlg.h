#pragma once

#include <QDialog>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;

namespace jov::setup::qor {

// The identified transfer function as a fraction of two polynomials in z^-1 with its sample
// period, and its export to an XML file.
class AutoTuneTransferFuncDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 1161;
    enum ControlIds : int {
        IdOk = 1,
        IdExport = 4177,
        IdNumerator = 4336,
        IdBar = 3138,
        IdDenominator = 4337,
        IdSamplePeriod = 4338
    };
    // Asks for the export file: a path, or empty when the user cancelled.
    using FileChooser = std::function<QString(QWidget* parent)>;

    AutoTuneTransferFuncDlg(std::vector<double> numerator, std::vector<double> denominator,
                            double samplePeriodMicroseconds, QWidget* parent = nullptr);

    // Tests answer the file question themselves.
    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
    // "Export Transfer Func": the file question, the question before replacing a file, the export.
    void exportTransferFunction();

    QString numeratorText() const;
    QString denominatorText() const;
    QString samplePeriodText() const;
    QPushButton* exportButton() const { return export_; }

private:
    std::vector<double> numerator_;
    std::vector<double> denominator_;
    QLabel* numeratorLabel_;
    QLabel* denominatorLabel_;
    QLabel* periodLabel_;
    QPushButton* export_;
    FileChooser chooseFile_;
};

}  // namespace jov::setup::qor
