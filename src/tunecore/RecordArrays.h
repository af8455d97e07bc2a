#pragma once

#include <cstdint>
#include <memory>
#include <new>

// Arrays owned by the exported records. They are allocated with new[] and
// freed with delete[] by the library only; a length of 0 is a null array.
namespace jov::Simulation::RecordArrays {

template <typename T>
std::unique_ptr<T[]> allocate(std::uint32_t count)
{
    return count == 0 ? nullptr : std::unique_ptr<T[]>(new T[count]());
}

// The same without throwing: null when memory is short (check `count` first).
template <typename T>
T* tryAllocate(std::uint32_t count)
{
    return count == 0 ? nullptr : new (std::nothrow) T[count]();
}

template <typename T>
void release(T*& array)
{
    delete[] array;
    array = nullptr;
}

// Frees the old array, whatever its record's count said, and takes the new one.
template <typename T>
void replace(T*& array, std::unique_ptr<T[]> replacement)
{
    delete[] array;
    array = replacement.release();
}

}  // namespace jov::Simulation::RecordArrays
