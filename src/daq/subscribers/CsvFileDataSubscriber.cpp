/*
 * Ties the CSV writer to the queued file subscriber: the constructor starts delivery, and one
 * writer handles each batch on the same stream.
 */
#include "daq/subscribers/CsvFileDataSubscriber.h"

namespace jov::motion::host::DataAcquisition {

CSVFileDataSubscriber::CSVFileDataSubscriber(const std::string& path, IDataCollection& collection)
    : FileDataSubscriberBase(path, collection)
{
    Begin();
}

CSVFileDataSubscriber::~CSVFileDataSubscriber()
{
    Finish();  // the writer must outlive the queued batches
}

void CSVFileDataSubscriber::WriteDataFiles(const std::vector<DataFilePtr>& files, std::ostream& stream)
{
    // Made with the first batch and then kept, so later batches continue with the same writer.
    if (!writer_)
        writer_.emplace(stream);
    writer_->WriteDataFiles(files);
}

}  // namespace jov::motion::host::DataAcquisition
