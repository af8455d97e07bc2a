#include "qor/ChartLibrary.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace jov::setup::qor {
namespace {

// This test program carries none of the chart forms and exports nothing of its own: the chart
// library beside it cannot be loaded (it needs the program's code), as a missing one cannot.
TEST(ChartLibrary, AFormItCannotMakeOpensNothingAndTheErrorSaysWhichFileAndWhy)
{
    int argc = 1;
    char name[] = "qor_chart_library_tests";
    char* argv[] = {name, nullptr};
    const QCoreApplication application(argc, argv);
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/libqor_charts.so");
    constexpr int kAnyForm = 1;
    QString first;
    EXPECT_EQ(ChartLibrary::MakeView(kAnyForm, first), nullptr);
    EXPECT_TRUE(first.startsWith(QStringLiteral("The chart library could not be loaded ("))) << first.toStdString();
    EXPECT_TRUE(first.contains(beside)) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("undefined symbol")) ||
                first.contains(QStringLiteral("No such file or directory")))
        << first.toStdString();

    // Tried once: a later form gets the same answer without another attempt.
    QString again;
    EXPECT_EQ(ChartLibrary::MakeView(kAnyForm + 1, again), nullptr);
    EXPECT_EQ(again, first);
}

QWidget* MakesNothing(int)
{
    return nullptr;
}

TEST(ChartLibrary, FormsLinkedInAreMadeWithoutTheLibrary)
{
    ChartLibrary::UseLinkedForms(&MakesNothing);
    QString error;
    EXPECT_EQ(ChartLibrary::MakeView(7, error), nullptr);
    EXPECT_EQ(error, QStringLiteral("The chart library has no form 7."));
    ChartLibrary::UseLinkedForms(nullptr);
}

}  // namespace
}  // namespace jov::setup::qor
