/*
 * Covers a transfer function held as two coefficient lists: its text as polynomials in z^-1, its
 * XML export and import, and the dialog around it. The first tests work on the value class alone,
 * comparing its text with fixed strings and a golden file and feeding malformed XML to the parser.
 * The dialog tests click the real buttons, with lambdas standing in for the file choosers and a
 * recording application that collects the message boxes and supplies their answers. What the
 * dialogs export lands in a temporary folder and is read back as raw bytes for comparison.
 */
#include "framework/FormTestSupport.h"
#include "framework/QtTestEnvironment.h"
#include "gui/tuning/AutoTuneTransferFuncDlg.h"
#include "gui/tuning/AutoTuneTransferFunction.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace jov::setup::qor {
namespace {

// Binary mode keeps line endings as they are on disk, so comparisons are byte for byte. A file
// that does not open reads as an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(TransferFunctionText, ValidWithANonZeroDenominator)
{
    // One non-zero coefficient anywhere in the denominator is enough: {0, 0.5} is valid although
    // its first term is 0, while an empty or all-zero list is not. The numerator is empty in each
    // row, so it has no say in validity.
    const std::pair<std::vector<double>, bool> cases[] = {
        {{}, false}, {{0, 0, 0}, false}, {{0, 0.5}, true}, {{1}, true}, {{-2, 0}, true}};
    for (const auto& [denominator, valid] : cases)
        EXPECT_EQ(AutoTuneTransferFunction({}, denominator).IsValid(), valid) << denominator.size();
}

TEST(TransferFunctionText, PolynomialsInZToTheMinusOne)
{
    struct Case {
        // Here result is what FormatPolynomials returns, which is not the same as whether it wrote
        // any text.
        std::vector<double> numerator, denominator;
        bool result;
        std::string numeratorText, denominatorText;
    };
    // The call returns true once either polynomial has a non-zero coefficient past its first. So
    // {2, 0} over {1, 0} is still constant and returns false, but both texts are written, zero
    // terms included. {0.00012345, 0} over {1, 0.25} returns true because of the denominator
    // alone. If either list is empty, both texts come back empty.
    const Case cases[] = {
        {{0.5, -0.25}, {1, -1.9, 0.9}, true, "0.5 - 0.25z^-1", "1 - 1.9z^-1 + 0.9z^-2"},
        {{2}, {1}, false, "2", "1"},
        {{2, 0}, {1, 0}, false, "2 + 0z^-1", "1 + 0z^-1"},
        {{0.00012345, 0}, {1, 0.25}, true, "0.00012345 + 0z^-1", "1 + 0.25z^-1"},
        // One format for every coefficient: a pole near 1 is not rounded onto it.
        {{-0.99992, 1.2e-5}, {1, -0.99992}, true, "-0.99992 + 1.2e-05z^-1", "1 - 0.99992z^-1"},
        {{}, {1, 0.5}, false, "", ""},
        {{1, 0.5}, {}, false, "", ""},
    };
    for (const Case& c : cases) {
        // Starting from "old" shows that both outputs are overwritten even when the call returns
        // false.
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
    // Nine numerator coefficients, the last count that single-digit element names can cover. They
    // mix zero, negatives, a tiny and a large value, and 1/3, which has no finite decimal form.
    // The read-back test repeats these lists, so a change here also belongs there and in the
    // golden file.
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
    // The temporary folder exists but its subfolder does not, and saving does not create it.
    const std::string path = folder.filePath("missing/tf.xml").toStdString();
    AutoTuneTransferFunction function({1}, {1});
    EXPECT_FALSE(function.SaveXml(path));
    // A search from the end limited to position 0 finds the text only at the very start, so a
    // result of 0 means "starts with". What follows the details heading is left open.
    EXPECT_EQ(function.GetLastError().rfind("Failed to write XML File at " + path + "\nException Details: \n", 0), 0u)
        << function.GetLastError();
}

TEST(TransferFunctionText, TheExportReadsBackAndOlderNamesPastNineToo)
{
    const std::vector<double> numerator{0.5, -0.25, 0, 1e-7, 123456.789, -3, 0.1, 2, 1.0 / 3};
    const std::vector<double> denominator{1, -1.9, 0.9};
    std::string error;
    const auto golden = AutoTuneTransferFunction::LoadXml(QOR_TUNING_FIXTURES "/transfer-function.xml", error);
    ASSERT_TRUE(golden) << error;
    ASSERT_EQ(golden->numerator().size(), numerator.size());
    // The tolerance is relative: about 1.2e-10 for 123456.789, and exactly 0 for the zero
    // coefficient, which must therefore read back as 0. The denominator below has to match to the
    // last bit.
    for (std::size_t i = 0; i < numerator.size(); ++i)
        EXPECT_NEAR(golden->numerator()[i], numerator[i], std::abs(numerator[i]) * 1e-15) << i;
    EXPECT_EQ(golden->denominator(), denominator);
    // Eleven coefficients as this program names them and as older exports did.
    const std::vector<double> eleven{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    std::string text = AutoTuneTransferFunction(eleven, {1, 0.5}).XmlText();
    const auto decimals = AutoTuneTransferFunction::FromXmlText(text, error);
    ASSERT_TRUE(decimals) << error;
    EXPECT_EQ(decimals->numerator(), eleven);
    // In ASCII ':' and ';' follow '9', so they are what adding 10 and 11 to the character '0'
    // gives. The pattern ends in ">" without a leading "<", so it catches opening and closing tags
    // alike. Each replacement removes one match, which is why searching again from the start comes
    // to an end.
    for (const auto& [from, to] : {std::pair{"Coef10>", "Coef:>"}, std::pair{"Coef11>", "Coef;>"}})
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from))
            text.replace(at, std::string(from).size(), to);
    const auto older = AutoTuneTransferFunction::FromXmlText(text, error);
    ASSERT_TRUE(older) << error;
    EXPECT_EQ(older->numerator(), eleven);
}

TEST(TransferFunctionText, AFileThatIsNoTransferFunctionIsRefusedSayingWhy)
{
    // Puts the given coefficient elements into an otherwise well-formed document, so that a row's
    // fault lies in its coefficients alone. Keep the root element name as spelled: the documents
    // accepted further down use the same one.
    const auto wrap = [](const std::string& numerator, const std::string& denominator) {
        return "<?xml version=\"1.0\"?><TansferFunc><Numerator>coeffs" + numerator + "</Numerator><Denominator>coeffs" +
               denominator + "</Denominator></TansferFunc>";
    };
    const std::string one = "<Coef1>1</Coef1>";
    struct Case {
        std::string text;
        const char* error;  // the start of the message
    };
    // Coefficients must count up from 1 without gap or repeat: a second Coef1 is refused because
    // Coef2 belongs there. A value must be one finite number and nothing else, so "1.5x", "inf"
    // and 1e999, which exceeds a double, all fail, as does a number wrapped in a further element.
    // The last two rows reach the limits on nesting depth and on size, the latter with 71680
    // spaces.
    const Case cases[] = {
        {"", "The file holds no transfer function: it has no"},
        {"<TansferFunc><Numerator>", "The file is not XML: "},
        {"<Scope><Numerator/></Scope>", "The file holds no transfer function: its root element is \"Scope\""},
        {"<TansferFunc/><TansferFunc/>", "The file holds no transfer function: its root element is"},
        {"<TansferFunc><Numerator>coeffs" + one + "</Numerator></TansferFunc>",
         "The transfer function has no Denominator."},
        {"<TansferFunc><Numerator>" + one + "</Numerator><Numerator>" + one + "</Numerator><Denominator>" + one +
             "</Denominator></TansferFunc>",
         "The transfer function has more than one Numerator."},
        {wrap("", one), "The Numerator has no coefficients."},
        {wrap("<Coef2>1</Coef2>", one), "The Numerator holds \"Coef2\" where coefficient 1 (Coef1) belongs."},
        {wrap(one + "<Coef1>2</Coef1>", one), "The Numerator holds \"Coef1\" where coefficient 2 (Coef2) belongs."},
        {wrap("<Coef1>abc</Coef1>", one), "Coefficient 1 of the Numerator (Coef1) is not a number: \"abc\"."},
        {wrap("<Coef1>1.5x</Coef1>", one), "Coefficient 1 of the Numerator (Coef1) is not a number"},
        {wrap("<Coef1>inf</Coef1>", one), "Coefficient 1 of the Numerator (Coef1) is not a number"},
        {wrap("<Coef1>1e999</Coef1>", one), "Coefficient 1 of the Numerator (Coef1) is not a number"},
        {wrap("<Coef1><x>1</x></Coef1>", one), "Coefficient 1 of the Numerator (Coef1) is not a number"},
        {wrap(one, "<Coef1>0</Coef1><Coef2>0</Coef2>"), "The transfer function's Denominator coefficients are all 0."},
        {std::string(100, '<') + "TansferFunc", "The file is not a transfer function: its elements nest deeper"},
        {std::string(70 * 1024, ' '), "The file is too large to be a transfer function"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(AutoTuneTransferFunction::FromXmlText(c.text, error)) << c.text.substr(0, 80);
        // Only the start of the message is compared. Cutting the input to 80 characters keeps the
        // output readable when the oversized row fails.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error << " for " << c.text.substr(0, 80);
    }
    // More coefficients than any loop model has.
    std::string many;
    // The 65 elements are numbered correctly, so their count is the only thing to refuse; 64 is
    // the limit.
    for (int i = 1; i <= 65; ++i)
        many += "<Coef" + std::to_string(i) + ">1</Coef" + std::to_string(i) + ">";
    std::string error;
    EXPECT_FALSE(AutoTuneTransferFunction::FromXmlText(wrap(many, one), error));
    EXPECT_EQ(error, "The Numerator has more than 64 coefficients.");
    // Spaces around a number, a plus sign and comments are what a hand-edited file may have.
    const auto edited = AutoTuneTransferFunction::FromXmlText(
        "<!-- kept --><TansferFunc><Numerator>coeffs<Coef1> +2.5 </Coef1></Numerator><Denominator><!-- c -->"
        "<Coef1>1</Coef1><Coef2>-0.5</Coef2></Denominator></TansferFunc>",
        error);
    // This Denominator lacks the "coeffs" text that the Numerator has, so that text is optional.
    ASSERT_TRUE(edited) << error;
    EXPECT_EQ(edited->numerator(), std::vector<double>{2.5});
    EXPECT_EQ(edited->denominator(), (std::vector<double>{1, -0.5}));
    EXPECT_FALSE(AutoTuneTransferFunction::LoadXml("/nonexistent/tf.xml", error));
    EXPECT_EQ(error, "Could not open /nonexistent/tf.xml.");
}

// Obtains the QApplication while the fixture is built, before a test body creates a dialog,
// because Qt widgets cannot exist without one. Each test gets its own empty box list and its own
// folder, which is deleted with the fixture.
class TransferFunctionDialog : public ::testing::Test {
protected:
    QApplication& qtApp = qortest::EnsureApplication();
    qortest::RecordingApp app;
    QTemporaryDir folder;
};

TEST_F(TransferFunctionDialog, ShowsTheFractionAndTheWholeSamplePeriod)
{
    // The period is cut to whole microseconds, not rounded: 49.9 shows as 49.
    AutoTuneTransferFuncDlg dialog({0.5, -0.25}, {1, -1.9, 0.9}, 49.9);
    EXPECT_EQ(dialog.windowTitle(), "AutoTune Transfer Func");
    EXPECT_EQ(dialog.numeratorText(), "0.5 - 0.25z^-1");
    EXPECT_EQ(dialog.denominatorText(), "1 - 1.9z^-1 + 0.9z^-2");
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

    // Different coefficients make an overwrite visible in the file's bytes.
    AutoTuneTransferFuncDlg other({1, 0.5}, {1, -0.5}, 50);
    other.setFileChooser([&](QWidget*) { return path; });
    // The answer has to be set before the click, since the box is answered while the click is
    // being handled.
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

// Exported from one run's dialog and imported into another's: the second shows and exports
// again exactly the first's transfer function. A refused file changes nothing.
TEST_F(TransferFunctionDialog, AnExportedFileImportsIntoAnotherDialog)
{
    const QString path = folder.filePath("tf.xml");
    AutoTuneTransferFuncDlg first({0.5, -0.25}, {1, -1.9, 0.9}, 50);
    first.setFileChooser([&](QWidget*) { return path; });
    first.exportButton()->click();
    ASSERT_TRUE(app.boxes.empty());

    // Its own function and period differ from the first dialog's, so what an import replaces and
    // what it leaves can be told apart.
    AutoTuneTransferFuncDlg second({3, 1}, {1, -0.5}, 62.5);
    const QString bad = folder.filePath("bad.xml");
    {
        QFile file(bad);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<TansferFunc><Numerator><Coef1>x</Coef1></Numerator></TansferFunc>");
    }
    second.setImportFileChooser([&](QWidget*) { return bad; });
    second.importButton()->click();
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(app.boxes[0].title, "AutoTune Transfer Function Import");
    // The dialog puts the path in front of the parser's message. The file has no Denominator
    // either, but the bad coefficient is what gets reported.
    EXPECT_EQ(app.boxes[0].text, bad + ": Coefficient 1 of the Numerator (Coef1) is not a number: \"x\".");
    EXPECT_FALSE(second.imported());
    EXPECT_EQ(second.numeratorText(), "3 + 1z^-1");
    EXPECT_TRUE(second.sourceText().isEmpty());

    second.setImportFileChooser([&](QWidget*) { return path; });
    second.importButton()->click();
    EXPECT_EQ(app.boxes.size(), 1u);
    EXPECT_TRUE(second.imported());
    EXPECT_EQ(second.numeratorText(), first.numeratorText());
    EXPECT_EQ(second.denominatorText(), first.denominatorText());
    // The import leaves the sample period alone: it still shows this dialog's 62.5, cut to 62, and
    // not the first dialog's 50.
    EXPECT_EQ(second.samplePeriodText(), "62 uSec");
    EXPECT_TRUE(second.sourceText().contains(path)) << second.sourceText().toStdString();
    const QString again = folder.filePath("again.xml");
    second.setFileChooser([&](QWidget*) { return again; });
    second.exportButton()->click();
    EXPECT_EQ(ReadFile(again.toStdString()), ReadFile(path.toStdString()));
    // A cancelled file question does nothing.
    second.setImportFileChooser([](QWidget*) { return QString(); });
    second.importButton()->click();
    EXPECT_EQ(app.boxes.size(), 1u);
}

}  // namespace
}  // namespace jov::setup::qor
