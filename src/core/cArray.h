#pragma once
// cArray, cOwningArrayDelete, cARRAY_MEMORY: the runner's growable arrays of pointers.

#include <cstdint>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <type_traits>

// A growable array whose elements are released through ReleaseElement when it shrinks; the
// plain form owns nothing. Elements must be trivially copyable (pointers, handles), since the
// storage moves with realloc.
template <typename T>
class cArray {
public:
    cArray() = default;
    cArray(const cArray&) = delete;
    cArray& operator=(const cArray&) = delete;
    // An owning subclass empties the array in its own destructor, while ReleaseElement still
    // dispatches to it.
    virtual ~cArray() { std::free(m_pArray); }

    virtual void ReleaseElement(uint64_t index) { (void)index; }

    uint64_t m_length = 0;
    T* m_pArray = nullptr;
};

// A cArray that deletes the objects it points to.
template <typename T>
class cOwningArrayDelete : public cArray<T*> {
public:
    cOwningArrayDelete() = default;
    ~cOwningArrayDelete() override;

    void ReleaseElement(uint64_t index) override
    {
        delete this->m_pArray[index];
        this->m_pArray[index] = nullptr;
    }
};

// An array of owned pointers (P is a pointer type, each element made with new). Emptying it
// deletes every element; a shrink to a non-zero length drops the slots beyond it without
// deleting them, so the caller takes those elements out first.
template <typename P>
class cARRAY_MEMORY {
    static_assert(std::is_pointer_v<P>, "cARRAY_MEMORY holds owned pointers");

public:
    cARRAY_MEMORY() = default;
    cARRAY_MEMORY(const cARRAY_MEMORY&) = delete;
    cARRAY_MEMORY& operator=(const cARRAY_MEMORY&) = delete;
    ~cARRAY_MEMORY();

    int32_t m_length = 0;
    P* m_pArray = nullptr;
};

// Sets the length to n: elements from n on are released first when shrinking; new slots are
// null; n = 0 frees the storage. Throws std::bad_alloc, with the array unchanged, when the
// storage cannot grow.
template <typename T>
void cArray_Resize(cArray<T>& array, uint64_t n);

// Sets the length to n; n = 0 deletes every element and frees the storage. New slots are null.
// Throws std::length_error for a negative n and std::bad_alloc when the storage cannot grow,
// with the array unchanged in both cases.
template <typename P>
void cArrayMemory_Resize(cARRAY_MEMORY<P>& array, int32_t n);

namespace cArrayInternal {

// realloc to n elements, or null when the size overflows or memory runs out.
template <typename T>
T* Reallocate(T* storage, uint64_t n)
{
    static_assert(std::is_trivially_copyable_v<T>, "array storage moves with realloc");
    if (n > SIZE_MAX / sizeof(T)) return nullptr;
    return static_cast<T*>(std::realloc(storage, size_t(n) * sizeof(T)));
}

} // namespace cArrayInternal

template <typename T>
void cArray_Resize(cArray<T>& array, uint64_t n)
{
    uint64_t oldLength = array.m_length;
    if (n == oldLength) return;

    if (n == 0) {
        for (uint64_t i = 0; i < oldLength; ++i) array.ReleaseElement(i);
        std::free(array.m_pArray);
        array.m_pArray = nullptr;
        array.m_length = 0;
        return;
    }

    if (n < oldLength) {
        for (uint64_t i = n; i < oldLength; ++i) array.ReleaseElement(i);
        // Giving memory back cannot fail in a way that matters: the old block is big enough.
        if (T* shrunk = cArrayInternal::Reallocate(array.m_pArray, n)) array.m_pArray = shrunk;
        array.m_length = n;
        return;
    }

    T* grown = cArrayInternal::Reallocate(array.m_pArray, n);
    if (grown == nullptr) throw std::bad_alloc();
    for (uint64_t i = oldLength; i < n; ++i) grown[i] = T{};
    array.m_pArray = grown;
    array.m_length = n;
}

template <typename P>
void cArrayMemory_Resize(cARRAY_MEMORY<P>& array, int32_t n)
{
    if (n < 0) throw std::length_error("cArrayMemory_Resize: negative length");

    if (n == 0) {
        if (array.m_pArray != nullptr) {
            for (int32_t i = 0; i < array.m_length; ++i) {
                delete array.m_pArray[i];
                array.m_pArray[i] = nullptr;
            }
            std::free(array.m_pArray);
            array.m_pArray = nullptr;
        }
        array.m_length = 0;
        return;
    }

    P* resized = cArrayInternal::Reallocate(array.m_pArray, uint64_t(n));
    if (resized == nullptr) throw std::bad_alloc();
    // Cleared so that a later emptying never deletes an indeterminate pointer.
    for (int32_t i = array.m_length; i < n; ++i) resized[i] = nullptr;
    array.m_pArray = resized;
    array.m_length = n;
}

template <typename T>
cOwningArrayDelete<T>::~cOwningArrayDelete()
{
    cArray_Resize(*this, 0);
}

template <typename P>
cARRAY_MEMORY<P>::~cARRAY_MEMORY()
{
    cArrayMemory_Resize(*this, 0);
}
