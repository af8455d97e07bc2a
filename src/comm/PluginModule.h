#pragma once

#include <string>

namespace jov::motion::host::comm {

// One link's slot for a loaded channel plug-in library. Every object made
// through the library (channel object, device enumerator) holds the library
// loaded: it is unloaded only when the last of them has been given back to the
// library, so no object's code is ever unmapped under it.
class PluginModule {
public:
    PluginModule() = default;
    // Unloads the library unless an object made through it is still alive.
    ~PluginModule();

    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    // Loads the library at an absolute path into an empty slot; false with
    // GetError on failure.
    bool Load(const std::string& path);
    bool IsLoaded() const { return handle_ != nullptr; }
    // The address of an export, null when the library lacks it (or none is loaded).
    void* FindExport(const char* name) const;

    // An object made through the library came alive / was given back.
    void Retain() { ++liveObjects_; }
    void Release();
    int GetLiveObjects() const { return liveObjects_; }

    // The file of the loaded library, or of the last one tried.
    const std::string& GetPath() const { return path_; }
    // Why the last load or object creation failed; empty after a success.
    const std::string& GetError() const { return error_; }
    void SetError(std::string error) { error_ = std::move(error); }

private:
    void Unload();

    void* handle_ = nullptr;
    int liveObjects_ = 0;
    std::string path_;
    std::string error_;
};

}  // namespace jov::motion::host::comm
