// motordbgen: writes the default motor database that ships beside the program, from the motors of
// the simulated drive: its default motor and the motors of the motor files given.
//
//   motordbgen <out.xml> [motor file]...

#include "motordbgen/SimulatedMotors.h"
#include "persist/motordb/xml/MotorDBXMLWrapper.h"

#include <exception>
#include <filesystem>
#include <iostream>
#include <string_view>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2 || std::string_view(argv[1]) == "--help") {
        std::cout << "motordbgen <out.xml> [motor file]...\n"
                     "  writes the motor database of the simulated drive's default motor and of the motors of\n"
                     "  the files (drivesim --motor), each named by its file name without the extension\n";
        return argc < 2 ? 2 : 0;
    }
    try {
        const std::vector<std::filesystem::path> files(argv + 2, argv + argc);
        auto database = jov::motion::tools::SimulatedMotorDatabase(files);
        auto* writer = jov::persist::motordb::motordbxmlwrapper::MotorDBXMLWrapper::Instance();
        if (!writer->WriteMotorDB(std::move(database), argv[1])) {
            std::cerr << "motordbgen: " << writer->GetLastError() << '\n';
            return 1;
        }
    } catch (const std::exception& error) {
        std::cerr << "motordbgen: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
