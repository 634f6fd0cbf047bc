#pragma once
// Movable memory blocks as the scanning protocol passes them between the
// application and a source: a handle stands for a zero-filled block whose size
// the allocator knows, so a reader can stay inside it. A handle that was never
// handed out, or was freed, locks to nothing and has size 0.

#include "platform/twain/Twain.h"

#include <cstddef>

namespace twain {

// A new zero-filled block of the given size (0 bytes gives a valid empty
// block); nullptr when the memory cannot be had.
TW_HANDLE MemAlloc(size_t size);
// The block's first byte (nullptr for an unknown handle or an empty block).
// Locks nest; the block stays in place whatever the count.
void* MemLock(TW_HANDLE handle);
void MemUnlock(TW_HANDLE handle);
// The block's size in bytes, 0 for an unknown handle.
size_t MemSize(TW_HANDLE handle);
// Frees the block; an unknown handle or nullptr is ignored.
void MemFree(TW_HANDLE handle);
// The number of blocks alive: every holder frees what it was given.
size_t MemBlocksAlive();

// Owns one block for a scope.
class OwnedHandle {
public:
    OwnedHandle() = default;
    explicit OwnedHandle(TW_HANDLE handle) : handle_(handle) {}
    ~OwnedHandle() { MemFree(handle_); }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    TW_HANDLE Get() const { return handle_; }
    size_t Size() const { return MemSize(handle_); }

private:
    TW_HANDLE handle_ = nullptr;
};

// A lock held for a scope.
class HandleLock {
public:
    explicit HandleLock(TW_HANDLE handle) : handle_(handle), data_(MemLock(handle)) {}
    ~HandleLock() { MemUnlock(handle_); }
    HandleLock(const HandleLock&) = delete;
    HandleLock& operator=(const HandleLock&) = delete;

    unsigned char* Data() const { return static_cast<unsigned char*>(data_); }
    size_t Size() const { return MemSize(handle_); }

private:
    TW_HANDLE handle_;
    void* data_;
};

}  // namespace twain
