/*
 * Asks the user for a scope CSV file and loads a recorded one into the offline pane.
 * ImportScopeFile opens the reader, takes the first page and the signals from it, and offers the
 * reader to the pane only when both hold data.
 */
#include "gui/scope/ScopeFiles.h"

#include "framework/AppConfig.h"
#include "framework/CJOVApp.h"
#include "gui/scope/ScopeOfflineDisplayPane.h"

#include <QFileDialog>

namespace jov::setup::qor {

QString ChooseScopeFile(QWidget* parent, bool save)
{
    mfcext::mvc::CJOVApp* app = mfcext::mvc::CJOVApp::Instance();
    const QString company =
        app ? app->GetAppConfig().Company() : QString::fromLatin1(mfcext::mvc::AppConfig::kDefaultCompany);
    const QString plots = QStringLiteral("%1 Plots (*.csv)").arg(company);
    if (!save)
        return QFileDialog::getOpenFileName(parent, QObject::tr("Import"), QString(), plots + QStringLiteral(";;*.*"));
    // Saving needs a dialog object because the static call takes no default suffix: a name typed
    // as "run1" comes back as "run1.csv".
    QFileDialog dialog(parent, QObject::tr("Data Capture"), QString(), plots + QStringLiteral(";;All Files (*.*)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

QString ImportScopeFile(const QString& path, std::int32_t readerKind, ImportScopeData::ScopeOfflineDisplayPane& pane,
                        std::int32_t paneKind, ImportedScopeFile& imported)
{
    std::unique_ptr<ImportScopeData::IDataFileReader> reader;
    try {
        reader = ImportScopeData::CreateDataFileReader(path.toStdString(), readerKind);
        reader->open();
    } catch (const ImportScopeData::DataFileReaderException& failure) {
        return QString::fromStdString(failure.what());
    }
    imported.page = reader->firstPage(imported.hasMore);
    reader->getSignals(imported.signals);
    // The first test that fails picks the message, and pane.load runs only when the others have
    // passed. `imported` is already filled by then, so its contents count only with an empty
    // answer.
    const char* failure = !imported.page                                       ? "Failed to import data"
                          : imported.page->empty() || imported.signals.empty() ? "DataFile does not have data-samples"
                          : !pane.load(reader, imported.signals, path.toStdString(), paneKind)
                              ? "Failed to display Offline data."
                              : nullptr;
    return failure ? QObject::tr(failure) : QString();
}

}  // namespace jov::setup::qor
