#pragma once

// A folder of its own for the scope files a test writes, and high-resolution captures written
// into it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace jov::setup::qor::guitest {

class ScopeFileFolder {
public:
    ScopeFileFolder()
    {
        folder_ =
            std::filesystem::temp_directory_path() / ("qor-scopefiles-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    ~ScopeFileFolder() { std::filesystem::remove_all(folder_); }

    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

    // A capture of one signal ("Current Measured"): count samples, period seconds apart, the
    // values counting 0 to 6 over and over.
    std::string WriteCapture(std::size_t count, double period, const std::string& name = "capture.csv") const
    {
        const std::string path = Path(name);
        std::ofstream out(path);
        out.precision(10);
        out << "RECORD_ID, TIME (s), Current Measured (A)\n";
        for (std::size_t i = 0; i < count; ++i)
            out << i + 1 << ", " << static_cast<double>(i) * period << ", " << i % 7 << "\n";
        return path;
    }

private:
    std::filesystem::path folder_;
};

}  // namespace jov::setup::qor::guitest
