/*
 * Keeps the live blocks in one table, keyed by handle and guarded by one mutex that each call
 * takes. A handle is the address of the Block record, not of its bytes, so an empty block has one
 * too. Handles are looked up, never dereferenced, so an unknown one is simply not found.
 */
#include "platform/twain/Memory.h"

#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

namespace twain {

namespace {

struct Block {
    std::unique_ptr<unsigned char[]> bytes;
    size_t size = 0;
    int locks = 0;
};

struct Blocks {
    std::mutex mutex;
    std::unordered_map<const void*, std::unique_ptr<Block>> live;
};

Blocks& AllBlocks()
{
    static Blocks blocks;
    return blocks;
}

// The caller must hold the mutex, and keep it while using the result.
Block* Find(Blocks& blocks, TW_HANDLE handle)
{
    auto it = blocks.live.find(handle);
    return it == blocks.live.end() ? nullptr : it->second.get();
}

}  // namespace

TW_HANDLE MemAlloc(size_t size)
{
    auto block = std::make_unique<Block>();
    if (size > 0) {
        block->bytes.reset(new (std::nothrow) unsigned char[size]());
        if (!block->bytes)
            return nullptr;
    }
    block->size = size;
    Blocks& blocks = AllBlocks();
    std::lock_guard guard(blocks.mutex);
    // The address outlives the move below, since moving a unique_ptr leaves the Block in place.
    TW_HANDLE handle = block.get();
    blocks.live.emplace(handle, std::move(block));
    return handle;
}

void* MemLock(TW_HANDLE handle)
{
    Blocks& blocks = AllBlocks();
    std::lock_guard guard(blocks.mutex);
    Block* block = Find(blocks, handle);
    if (!block)
        return nullptr;
    ++block->locks;
    return block->bytes.get();
}

void MemUnlock(TW_HANDLE handle)
{
    Blocks& blocks = AllBlocks();
    std::lock_guard guard(blocks.mutex);
    if (Block* block = Find(blocks, handle); block && block->locks > 0)
        --block->locks;
}

size_t MemSize(TW_HANDLE handle)
{
    Blocks& blocks = AllBlocks();
    std::lock_guard guard(blocks.mutex);
    Block* block = Find(blocks, handle);
    return block ? block->size : 0;
}

// Frees the block whatever its lock count, so pointers from MemLock end with it.
void MemFree(TW_HANDLE handle)
{
    Blocks& blocks = AllBlocks();
    std::lock_guard guard(blocks.mutex);
    blocks.live.erase(handle);
}

size_t MemBlocksAlive()
{
    Blocks& blocks = AllBlocks();
    std::lock_guard guard(blocks.mutex);
    return blocks.live.size();
}

}  // namespace twain
