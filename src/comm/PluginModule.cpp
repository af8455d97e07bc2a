/*
 * Loads a plug-in library with dlopen, looks up its exports and closes it when the last object
 * counted by Retain is released.
 */
#include "comm/PluginModule.h"

#include <dlfcn.h>

namespace jov::motion::host::comm {

PluginModule::~PluginModule()
{
    // With objects still alive the library must stay mapped: leaking it is the
    // only safe choice.
    if (liveObjects_ == 0)
        Unload();
}

bool PluginModule::Load(const std::string& path)
{
    if (handle_ != nullptr) {
        error_ = "Channel plug-in " + path_ + " is already loaded in this slot";
        return false;
    }
    path_ = path;
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        // dlerror clears its message when read, so it is fetched once and kept.
        const char* reason = dlerror();
        error_ = "Channel plug-in " + path + " could not be loaded: " + (reason != nullptr ? reason : "unknown error");
        return false;
    }
    error_.clear();
    return true;
}

void* PluginModule::FindExport(const char* name) const
{
    return handle_ != nullptr ? dlsym(handle_, name) : nullptr;
}

void PluginModule::Release()
{
    // A release with no live objects is ignored, so the count never goes negative and only the
    // step from one to zero unloads.
    if (liveObjects_ > 0 && --liveObjects_ == 0)
        Unload();
}

void PluginModule::Unload()
{
    if (handle_ != nullptr)
        dlclose(handle_);
    handle_ = nullptr;
}

}  // namespace jov::motion::host::comm
