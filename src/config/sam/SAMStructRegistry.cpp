#include "config/sam/SAMStructRegistry.h"

#include "config/sam/SAMVersion.h"
#include "config/sam/StructVersion.h"

#include <mutex>

namespace jov::motion::drive::config {

namespace {

std::mutex& RegistryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::unique_ptr<SAMStructRegistry>& RegistryInstance()
{
    static std::unique_ptr<SAMStructRegistry> registry;
    return registry;
}

}  // namespace

SAMStructRegistry& SAMStructRegistry::Instance()
{
    std::lock_guard lock(RegistryMutex());
    auto& registry = RegistryInstance();
    if (!registry) {
        registry.reset(new SAMStructRegistry());
    }
    return *registry;
}

void SAMStructRegistry::Release()
{
    std::lock_guard lock(RegistryMutex());
    RegistryInstance().reset();
}

SAMStructRegistry::SAMStructRegistry()
{
    prototypes_[sam::AnalogOutputStruct::kStructId] = std::make_unique<sam::AnalogOutputStruct>();
}

SAMStructRegistry::~SAMStructRegistry() = default;

const SAMStruct* SAMStructRegistry::GetPrototype(int structId) const noexcept
{
    return structId >= 0 && structId < kSAMStructIdCount ? prototypes_[static_cast<std::size_t>(structId)].get()
                                                         : nullptr;
}

bool SAMStructRegistry::BuildVersion(SAMVersion& version) const
{
    for (const auto& prototype : prototypes_) {
        if (prototype) {
            version.Add(
                std::make_unique<StructVersion>(*prototype, version.GetVersionIndex(), version.GetTargetVariants()));
        }
    }
    return true;
}

}  // namespace jov::motion::drive::config
