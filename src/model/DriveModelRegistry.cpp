#include "model/DriveModelRegistry.h"

#include "config/units/UnitCatalogue.h"

#include <array>
#include <map>
#include <mutex>
#include <stdexcept>

namespace jov::motion::drive::model {
namespace {

using ModelMap = std::map<DriveKey, std::shared_ptr<DriveModel>>;

struct Registry {
    std::mutex mutex;
    // Exists from the first request until all models are released.
    std::unique_ptr<std::array<ModelMap, 2>> maps;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

// The maps, created (and the units registered) on first use; the registry's mutex is held.
std::array<ModelMap, 2>& MapsLocked(Registry& registry)
{
    if (!registry.maps) {
        registry.maps = std::make_unique<std::array<ModelMap, 2>>();
        config::UnitCatalogue::Register();
    }
    return *registry.maps;
}

}  // namespace

std::shared_ptr<DriveModel> GetDriveModel(DriveKey drive, int slot)
{
    if (slot != kReferenceModel && slot != kWorkingModel) {
        throw std::invalid_argument("model slot out of range");
    }
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    ModelMap& map = MapsLocked(registry)[static_cast<std::size_t>(slot)];
    std::shared_ptr<DriveModel>& model = map[drive];
    if (!model) {
        model = std::make_shared<DriveModel>();
    }
    return model;
}

void ReleaseDriveModels(DriveKey drive)
{
    std::array<std::shared_ptr<DriveModel>, 2> released;
    Registry& registry = TheRegistry();
    {
        std::lock_guard lock(registry.mutex);
        auto& maps = MapsLocked(registry);
        for (std::size_t slot = 0; slot < maps.size(); ++slot) {
            auto found = maps[slot].find(drive);
            if (found != maps[slot].end()) {
                released[slot] = std::move(found->second);
                maps[slot].erase(found);
            }
        }
    }
    // The models go (unless another thread still holds them) outside the lock.
}

void ReleaseAllDriveModels()
{
    std::unique_ptr<std::array<ModelMap, 2>> released;
    Registry& registry = TheRegistry();
    {
        std::lock_guard lock(registry.mutex);
        if (!registry.maps) {
            return;
        }
        released = std::move(registry.maps);
        config::UnitCatalogue::Unregister();
    }
}

}  // namespace jov::motion::drive::model
