#pragma once

#include <QDialog>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;

namespace jov::setup::qor {

// The identified transfer function as a fraction of two polynomials in z^-1 with its sample
// period, its export to an XML file, and the import of such a file to see (and export again) a
// transfer function kept earlier.
class AutoTuneTransferFuncDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 1161;
    enum ControlIds : int {
        IdOk = 1,
        IdExport = 4177,
        IdImport = 4178,
        IdSource = 4339,
        IdNumerator = 4336,
        IdBar = 3138,
        IdDenominator = 4337,
        IdSamplePeriod = 4338
    };
    // Asks for the export file: a path, or empty when the user cancelled.
    using FileChooser = std::function<QString(QWidget* parent)>;

    AutoTuneTransferFuncDlg(std::vector<double> numerator, std::vector<double> denominator,
                            double samplePeriodMicroseconds, QWidget* parent = nullptr);

    // Tests answer the file questions themselves.
    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
    void setImportFileChooser(FileChooser chooser) { chooseImport_ = std::move(chooser); }
    // "Export Transfer Func": the file question, the question before replacing a file, the export.
    void exportTransferFunction();
    // "Import Transfer Func": the file question, then the file's transfer function is shown (and
    // exported from then on) in place of the one before; a file that is refused changes nothing
    // and a message says what is wrong with it.
    void importTransferFunction();
    // True once a file's transfer function is shown.
    bool imported() const { return imported_; }
    const std::vector<double>& numerator() const { return numerator_; }
    const std::vector<double>& denominator() const { return denominator_; }

    QString numeratorText() const;
    QString denominatorText() const;
    QString samplePeriodText() const;
    // Where the transfer function shown comes from: empty for the identified one, else the file.
    QString sourceText() const;
    QPushButton* exportButton() const { return export_; }
    QPushButton* importButton() const { return import_; }

private:
    void ShowPolynomials();

    std::vector<double> numerator_;
    std::vector<double> denominator_;
    QLabel* numeratorLabel_;
    QLabel* denominatorLabel_;
    QLabel* periodLabel_;
    QLabel* sourceLabel_;
    QPushButton* export_;
    QPushButton* import_;
    FileChooser chooseFile_;
    FileChooser chooseImport_;
    double samplePeriod_;
    bool imported_ = false;
};

}  // namespace jov::setup::qor
