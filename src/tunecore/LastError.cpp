/*
 * Keeps one error text for the whole process and guards it with a mutex. Setting and getting both
 * lock, and getting returns a copy, so the exported function can measure and copy the text without
 * holding the lock.
 */
#include "tunecore/LastError.h"

#include "tunecore/AutoTuneDLL.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace jov::Simulation::LastError {

namespace {

// A function-local static is built on first use, so an error can be recorded even while other
// static objects are still being initialised.
std::mutex& textLock()
{
    static std::mutex lock;
    return lock;
}

// The reference is unguarded: hold textLock() for as long as it is used.
std::string& text()
{
    static std::string lastError;
    return lastError;
}

}  // namespace

void set(std::string_view newText)
{
    const std::lock_guard guard(textLock());
    text().assign(newText);
}

std::string get()
{
    const std::lock_guard guard(textLock());
    return text();
}

}  // namespace jov::Simulation::LastError

extern "C" int32_t AutoTuneDLL_GetLastError(char* buffer, uint32_t size)
{
    if (buffer == nullptr || size == 0)
        return 2;
    const std::string text = jov::Simulation::LastError::get();
    const std::size_t length = std::min<std::size_t>(size, text.size());
    std::memcpy(buffer, text.data(), length);
    // A caller reading the text as a C string must find its end.
    if (length < size)
        buffer[length] = '\0';
    return 0;
}
