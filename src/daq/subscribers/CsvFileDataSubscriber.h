#pragma once

#include "daq/data/CsvDataWriter.h"
#include "daq/subscribers/FileDataSubscriber.h"

#include <optional>

namespace jov::motion::host::DataAcquisition {

// Writes a capture as a scope CSV file (see CsvDataWriter).
class CSVFileDataSubscriber : public FileDataSubscriberBase {
public:
    CSVFileDataSubscriber(const std::string& path, IDataCollection& collection);
    ~CSVFileDataSubscriber() override;

protected:
    void WriteDataFiles(const std::vector<DataFilePtr>& files, std::ostream& stream) override;

private:
    std::optional<CsvDataWriter> writer_;
};

}  // namespace jov::motion::host::DataAcquisition
