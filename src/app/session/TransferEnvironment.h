#pragma once

namespace jov::setup::qor::drive {

// Builds every drive's transfer set with the drive-control layer's transfer host and the
// program's transfer factory; done once at start-up, before a session asks for its transfer set.
void InstallTransferEnvironment();

}  // namespace jov::setup::qor::drive
