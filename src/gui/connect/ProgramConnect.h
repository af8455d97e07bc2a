#pragma once

#include "gui/connect/ChannelEditorSet.h"

#include <QSettings>

#include <functional>
#include <memory>

namespace jov::setup::qor {

class CConnectDialog;
class CQORApp;

// What the connect dialog of the program works with. Empty members are made on the first connect
// (the profile's name is known only once the program has read its branding): the user's profile,
// the channel editors over the system's devices, and a modal run of the dialog. Tests give their
// own profile, editors and answers.
struct ConnectDialogSetup {
    std::unique_ptr<QSettings> profile;
    std::unique_ptr<ChannelEditorSet> editors;  // over `profile`
    std::function<int(CConnectDialog&)> run;
};

// Gives the program's connect operation its connect dialog. The channel descriptions and their
// editors live as long as the operation: a choice made in one connect is offered in the next, and
// the description a drive's link holds stays valid while the drive is connected.
void InstallConnectDialog(CQORApp& app, ConnectDialogSetup setup = {});

}  // namespace jov::setup::qor
