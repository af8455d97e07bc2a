#include "framework/FormTestSupport.h"
#include "framework/QtTestEnvironment.h"
#include "gui/tuning/AutoTuneTransferFuncDlg.h"
#include "gui/tuning/AutoTuneTransferFunction.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace jov::setup::qor {
namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(TransferFunctionText, ValidWithANonZeroDenominator)
{
    const std::pair<std::vector<double>, bool> cases[] = {
        {{}, false}, {{0, 0, 0}, false}, {{0, 0.5}, true}, {{1}, true}, {{-2, 0}, true}};
    for (const auto& [denominator, valid] : cases)
        EXPECT_EQ(AutoTuneTransferFunction({}, denominator).IsValid(), valid) << denominator.size();
}

TEST(TransferFunctionText, PolynomialsInZToTheMinusOne)
{
    struct Case {
        std::vector<double> numerator, denominator;
        bool result;
        std::string numeratorText, denominatorText;
    };
    const Case cases[] = {
        {{0.5, -0.25}, {1, -1.9, 0.9}, true, "0.5 - 0.2500z^-1", "1 - 1.9000z^-1 + 0.9000z^-2"},
        {{2}, {1}, false, "2", "1"},
        {{2, 0}, {1, 0}, false, "2 + 0.0000z^-1", "1 + 0.0000z^-1"},
        {{0.00012345, 0}, {1, 0.25}, true, "0.000123 + 0.0000z^-1", "1 + 0.2500z^-1"},
        {{}, {1, 0.5}, false, "", ""},
        {{1, 0.5}, {}, false, "", ""},
    };
    for (const Case& c : cases) {
        std::string numerator = "old";
        std::string denominator = "old";
        EXPECT_EQ(AutoTuneTransferFunction(c.numerator, c.denominator).FormatPolynomials(numerator, denominator),
                  c.result)
            << c.numeratorText;
        EXPECT_EQ(numerator, c.numeratorText);
        EXPECT_EQ(denominator, c.denominatorText);
    }
}

TEST(TransferFunctionText, ExportMatchesTheGoldenFile)
{
    QTemporaryDir folder;
    const std::string path = folder.filePath("tf.xml").toStdString();
    AutoTuneTransferFunction function({0.5, -0.25, 0, 1e-7, 123456.789, -3, 0.1, 2, 1.0 / 3}, {1, -1.9, 0.9});
    ASSERT_TRUE(function.SaveXml(path)) << function.GetLastError();
    EXPECT_EQ(ReadFile(path), ReadFile(QOR_TUNING_FIXTURES "/transfer-function.xml"));
    EXPECT_TRUE(function.GetLastError().empty());
}

TEST(TransferFunctionText, CoefficientsPastNineGoOnInDecimals)
{
    const std::string text = AutoTuneTransferFunction(std::vector<double>(11, 1.0), {1}).XmlText();
    EXPECT_NE(text.find("<Coef9>1</Coef9>"), std::string::npos);
    EXPECT_NE(text.find("<Coef10>1</Coef10>"), std::string::npos);
    EXPECT_NE(text.find("<Coef11>1</Coef11>"), std::string::npos);
}

TEST(TransferFunctionText, MissingFolderFailsWithTheFileName)
{
    QTemporaryDir folder;
    const std::string path = folder.filePath("missing/tf.xml").toStdString();
    AutoTuneTransferFunction function({1}, {1});
    EXPECT_FALSE(function.SaveXml(path));
    EXPECT_EQ(function.GetLastError().rfind("Failed to write XML File at " + path + "\nException Details: \n", 0), 0u)
        << function.GetLastError();
}

class TransferFunctionDialog : public ::testing::Test {
protected:
    QApplication& qtApp = qortest::EnsureApplication();
    qortest::RecordingApp app;
    QTemporaryDir folder;
};

TEST_F(TransferFunctionDialog, ShowsTheFractionAndTheWholeSamplePeriod)
{
    AutoTuneTransferFuncDlg dialog({0.5, -0.25}, {1, -1.9, 0.9}, 49.9);
    EXPECT_EQ(dialog.windowTitle(), "AutoTune Transfer Func");
    EXPECT_EQ(dialog.numeratorText(), "0.5 - 0.2500z^-1");
    EXPECT_EQ(dialog.denominatorText(), "1 - 1.9000z^-1 + 0.9000z^-2");
    EXPECT_EQ(dialog.samplePeriodText(), "49 uSec");
    // Polynomials that are both constant show nothing.
    AutoTuneTransferFuncDlg constant({2}, {1}, 50);
    EXPECT_TRUE(constant.numeratorText().isEmpty());
    EXPECT_TRUE(constant.samplePeriodText().isEmpty());
}

TEST_F(TransferFunctionDialog, SecondExportToTheSameFileAsksFirst)
{
    const QString path = folder.filePath("tf.xml");
    AutoTuneTransferFuncDlg dialog({0.5, -0.25}, {1, -1.9, 0.9}, 50);
    dialog.setFileChooser([&](QWidget*) { return path; });
    dialog.exportButton()->click();
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_TRUE(app.boxes.empty());
    const std::string first = ReadFile(path.toStdString());

    AutoTuneTransferFuncDlg other({1, 0.5}, {1, -0.5}, 50);
    other.setFileChooser([&](QWidget*) { return path; });
    app.boxAnswer = QMessageBox::No;
    other.exportButton()->click();
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(app.boxes[0].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(ReadFile(path.toStdString()), first);
    app.boxAnswer = QMessageBox::Yes;
    other.exportButton()->click();
    EXPECT_EQ(app.boxes.size(), 2u);
    EXPECT_NE(ReadFile(path.toStdString()), first);
}

TEST_F(TransferFunctionDialog, FailedExportShowsWhy)
{
    AutoTuneTransferFuncDlg dialog({1, 0.5}, {1, -0.5}, 50);
    dialog.setFileChooser([&](QWidget*) { return folder.filePath("missing/tf.xml"); });
    dialog.exportButton()->click();
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_TRUE(app.boxes[0].text.startsWith("Failed to write XML File at ")) << app.boxes[0].text.toStdString();
    EXPECT_EQ(app.boxes[0].title, "AutoTune Transfer Function Export");
    // A cancelled file question does nothing.
    dialog.setFileChooser([](QWidget*) { return QString(); });
    dialog.exportButton()->click();
    EXPECT_EQ(app.boxes.size(), 1u);
}

}  // namespace
}  // namespace jov::setup::qor
