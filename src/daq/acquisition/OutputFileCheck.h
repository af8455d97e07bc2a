#pragma once

#include <string>

namespace jov::motion::host::DataAcquisition {

struct OutputFileCheck {
    bool ok = true;
    // The faults found, one text after the other; empty when ok.
    std::string message;
};

// Whether a capture can be written to `path`: its folder must exist and the
// file must open for appending. Creates the file when it does not exist and
// leaves existing content untouched.
OutputFileCheck CheckOutputFile(const std::string& path);

}  // namespace jov::motion::host::DataAcquisition
