#pragma once

#include "gui/firmware/FirmwareDownload.h"

#include <filesystem>

namespace jov::setup::qor {

class CQORApp;

// The folder the firmware dialog lists first when no update check offered a package: the
// program's firmware folder when it holds firmware files, else the user's default one (an
// installed program's own folder is often empty or missing).
std::filesystem::path FirmwareDialogFolder(const std::filesystem::path& programFolder,
                                           const std::filesystem::path& defaultFolder);

// Gives the program its "Firmware Download" dialog and the update check after a connect. Both
// look in the same folders: when the check found a newer package, the dialog opened after it
// lists that package's folder. `questions` are the dialog's (tests answer them).
void InstallFirmwareDownload(CQORApp& app, FirmwareDownload::Questions questions = {});

}  // namespace jov::setup::qor
