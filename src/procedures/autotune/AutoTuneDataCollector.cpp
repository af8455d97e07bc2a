#include "procedures/autotune/AutoTuneDataCollector.h"

#include <algorithm>

namespace jov::motion::host::AutoTune {

namespace daq = DataAcquisition;

namespace {
// One trigger, then the drive's two buffers one after the other on one time
// axis; the collection ends by itself once both are read. (In auto capture
// every buffer waits for a trigger of its own and restarts the time axis, so
// two of them do not make one record.)
constexpr std::int32_t kSingleTriggerMode = 1;
constexpr std::int32_t kQueueOverflow = 105;
}  // namespace

AutoTuneDataCollector::AutoTuneDataCollector(daq::IDataAcquisition* acquisition, ChannelResources* link)
    : acquisition_(acquisition), link_(link)
{
    acquisition_->AddSubscriber(this);
}

AutoTuneDataCollector::~AutoTuneDataCollector()
{
    acquisition_->RemoveSubscriber(this);
}

void AutoTuneDataCollector::ConfigureAndWrite(const daq::SignalRefs& signals, std::int32_t rateIndex,
                                              daq::SignalPtr trigger, std::uint8_t triggerType)
{
    acquisition_->SetSelectedSignals(signals);
    acquisition_->SetSampleRate(daq::E_SampleRate{rateIndex});
    acquisition_->SetCaptureMode(kSingleTriggerMode);
    const daq::SignalHandle handle(std::move(trigger), 0, triggerType, 0, 0);
    acquisition_->SetTriggerCombination(daq::E_TriggerCombination{1});
    acquisition_->SetTriggerPosition(1.0);
    acquisition_->SetTrigger1(handle);
    acquisition_->WriteConfiguration(link_);
}

std::vector<daq::DataFilePtr> AutoTuneDataCollector::TakeData()
{
    std::lock_guard guard(lock_);
    std::vector<daq::DataFilePtr> taken(std::make_move_iterator(blocks_.begin()),
                                        std::make_move_iterator(blocks_.end()));
    blocks_.clear();
    return taken;
}

void AutoTuneDataCollector::OnDataAvailable()
{
    std::vector<daq::DataFilePtr> arrived = acquisition_->TakeDataFiles(this);
    std::lock_guard guard(lock_);
    for (auto& block : arrived)
        Queue(std::move(block));
}

void AutoTuneDataCollector::Queue(daq::DataFilePtr block)
{
    if (block == nullptr)
        return;
    samples_ += static_cast<std::size_t>(std::max(block->GetRecordCount(), 0));
    ++blockCount_;
    blocks_.push_back(std::move(block));
}

void AutoTuneDataCollector::OnErrorCode(std::int32_t code)
{
    if (code == kQueueOverflow)
        return;
    stopCode_.store(code);
    stopped_.store(true);
}

void AutoTuneDataCollector::OnDataFiles(const std::vector<daq::DataFilePtr>& files)
{
    std::lock_guard guard(lock_);
    for (const auto& block : files)
        Queue(block);
}

}  // namespace jov::motion::host::AutoTune
