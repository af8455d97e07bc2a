/*
 * Tests an output path by really opening the file, and collects the faults as text instead of
 * throwing.
 */
#include "daq/acquisition/OutputFileCheck.h"

#include <exception>
#include <filesystem>
#include <fstream>

namespace jov::motion::host::DataAcquisition {

OutputFileCheck CheckOutputFile(const std::string& path)
{
    namespace fs = std::filesystem;
    OutputFileCheck result;
    // Faults add up because the checks go on after one fails: a missing folder gives the texts for
    // the folder, the parent path and the open, joined without a separator.
    auto fail = [&result](const std::string& text) {
        result.ok = false;
        result.message += text;
    };
    try {
        // A bare name such as "capture.csv" has no parent path; made absolute, it gets the current
        // directory as its folder.
        const fs::path file = fs::absolute(fs::path(path));
        const fs::path folder = file.parent_path();
        std::error_code error;
        const fs::file_status status = fs::status(folder, error);
        if (error || !fs::exists(status))
            fail("Directory where file should be written does not exist.");
        if (!fs::is_directory(status))
            fail("Parent path for path is not a directory.");
        std::ofstream stream(file, std::ios::out | std::ios::app);
        if (!stream.is_open())
            fail("Unable to open file.");
    } catch (const fs::filesystem_error& failure) {
        fail(std::string("Caught boost filesystem_error while evaluating file: ") + failure.what());
    } catch (const std::exception& failure) {
        fail(std::string("Caught std::exception while evaluating file: ") + failure.what());
    } catch (...) {
        // The check answers with a message for the user and never throws to the file dialog.
        fail("Unknown exception");
    }
    return result;
}

}  // namespace jov::motion::host::DataAcquisition
