#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace jov::motion::persist {

/// Replaces the file at `path` with `content` so that a reader, a killed process or a power loss
/// finds either the earlier file whole or the new one whole: the bytes go to a fresh file beside
/// it, are flushed to the disk (the file's data once), the fresh file is renamed over the target
/// and the folder is flushed so that the rename itself lasts.
///
/// On failure the target is as it was, the fresh file is removed and `error` holds the system's
/// reason. Saves of the same target from several threads or processes each write a file of their
/// own ("<name>.saving<process id>-<count>"); the last rename wins. A save that succeeds removes
/// the files earlier saves of the target left behind when their process was killed mid-way, never
/// the file of a process that still runs or of a writer that holds the file's lock.
bool ReplaceFileDurably(const std::filesystem::path& path, std::string_view content, std::string& error);

}  // namespace jov::motion::persist
