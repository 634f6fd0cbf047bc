/*
 * Gives bitmaps their pixel memory, from PixelArena for the sizes it serves and from malloc for
 * the rest. In the arena, blocks below SlabBytes are cut from aligned slabs of equal blocks, with
 * a thread mapping slabs ahead; larger ones get mappings of their own, some of which are kept for
 * reuse. A block must be given back with the size it was taken with, since the size decides the
 * route. One lock guards the slabs, the ready list and the spares.
 */
#include "platform/graphics/PixelMemory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer the blocks come straight from malloc and calloc, so that it knows the
// bounds of each.
#define PIXVALE_PLAIN_PIXEL_MEMORY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PIXVALE_PLAIN_PIXEL_MEMORY 1
#endif
#endif

namespace {

size_t RoundUp(size_t size, size_t step) { return (size + step - 1) / step * step; }

// A big block's mapping: whole small pages. The part past its last whole large
// page takes small pages only as far as the block reaches.
size_t BigBlockBytes(size_t size) { return RoundUp(size, 4096); }

// size bytes (a multiple of the small page) at an address aligned to
// SlabBytes, zero, asked to be backed by large pages where they fit whole.
uint8_t* MapAligned(size_t size)
{
    constexpr size_t align = PixelArena::SlabBytes;
    // mmap promises only page alignment, so align bytes more are mapped, which leaves room for an
    // aligned start wherever the mapping falls; the parts before and after are given back.
    void* mapped = mmap(nullptr, size + align, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    auto* start = static_cast<uint8_t*>(mapped);
    auto* aligned = reinterpret_cast<uint8_t*>(RoundUp(reinterpret_cast<uintptr_t>(start), align));
    if (aligned > start)
        munmap(start, size_t(aligned - start));
    if (const size_t tail = size_t(start + size + align - (aligned + size)); tail > 0)
        munmap(aligned + size, tail);
    madvise(aligned, size, MADV_HUGEPAGE);
    return aligned;
}

void Unmap(uint8_t* block, size_t size) { munmap(block, size); }

#if !PIXVALE_PLAIN_PIXEL_MEMORY
PixelArena& Arena()
{
    static PixelArena* arena = new PixelArena;  // lives as long as any bitmap
    return *arena;
}
#endif

uint8_t* AllocatePixels(size_t size, bool zeroed)
{
    if (size == 0)
        return nullptr;
#if !PIXVALE_PLAIN_PIXEL_MEMORY
    if (PixelArena::Serves(size))
        return Arena().Take(size, zeroed);
#endif
    void* block = zeroed ? std::calloc(size, 1) : std::malloc(size);
    if (!block)
        throw std::bad_alloc();
    return static_cast<uint8_t*>(block);
}

void Free(uint8_t* block, size_t size)
{
    if (!block)
        return;
#if !PIXVALE_PLAIN_PIXEL_MEMORY
    if (PixelArena::Serves(size)) {
        Arena().Give(block, size);
        return;
    }
#endif
    std::free(block);
}

}  // namespace

PixelArena::~PixelArena()
{
    {
        std::lock_guard guard(lock_);
        ending_ = true;
    }
    readyWanted_.notify_all();
    // The thread may still add the slab it was mapping, so it must have ended before ready_ is
    // walked without the lock.
    if (filler_.joinable())
        filler_.join();
    for (uint8_t* slab : ready_)
        Unmap(slab, SlabBytes);
    for (auto& [base, slab] : slabs_)
        Unmap(slab.base, SlabBytes);
    for (const Spare& spare : spares_)
        Unmap(spare.block, spare.bytes);
}

uint8_t* PixelArena::Take(size_t size, bool zeroed)
{
    if (size >= SlabBytes)
        return TakeBig(size, zeroed);
    const size_t sizeClass = ClassOf(size);
    std::lock_guard guard(lock_);
    std::vector<Slab*>& withRoom = withRoom_[sizeClass];
    if (withRoom.empty()) {
        uint8_t* base = NewSlab();
        // withRoom_ keeps pointers to these entries, so slabs_ must be a container that leaves its
        // elements in place when others come or go.
        Slab& slab = slabs_[reinterpret_cast<uintptr_t>(base)];
        slab.base = base;
        slab.blockBytes = sizeClass * ClassStep;
        slab.capacity = int(SlabBytes / slab.blockBytes);
        withRoom.push_back(&slab);
    }
    Slab& slab = *withRoom.back();
    uint8_t* block;
    // Blocks given back are used first and hold old bytes; those past the untouched count have
    // never been handed out. The used blocks plus the freed ones equal untouched.
    if (!slab.freed.empty()) {
        block = slab.freed.back();
        slab.freed.pop_back();
        if (zeroed)
            std::memset(block, 0, size);
    } else {
        block = slab.base + size_t(slab.untouched++) * slab.blockBytes;  // still zero
    }
    if (++slab.used == slab.capacity)
        withRoom.pop_back();
    return block;
}

void PixelArena::Give(uint8_t* block, size_t size)
{
    if (size >= SlabBytes) {
        GiveBig(block, size);
        return;
    }
    std::lock_guard guard(lock_);
    // Slabs are aligned to their size, so clearing the low bits of a block's address gives its
    // slab's base.
    const auto found = slabs_.find(reinterpret_cast<uintptr_t>(block) & ~(SlabBytes - 1));
    if (found == slabs_.end())
        return;
    Slab& slab = found->second;
    std::vector<Slab*>& withRoom = withRoom_[ClassOf(size)];
    // This compares the count before the decrement: a slab that was full is not in the list and
    // has to return to it.
    if (slab.used-- == slab.capacity)
        withRoom.push_back(&slab);
    // An empty slab is unmapped only when another has room, so that taking and giving one block in
    // turn does not map a slab each time.
    if (slab.used == 0 && withRoom.size() > 1) {
        withRoom.erase(std::find(withRoom.begin(), withRoom.end(), &slab));
        Unmap(slab.base, SlabBytes);
        slabs_.erase(found);
        return;
    }
    slab.freed.push_back(block);
}

uint8_t* PixelArena::NewSlab()
{
    // Called with lock_ held. A thread that ended for lack of memory stays joinable, so it is not
    // started again.
    if (!filler_.joinable())
        filler_ = std::thread([this] { KeepSlabsReady(); });
    if (ready_.empty())
        return MapAligned(SlabBytes);
    uint8_t* slab = ready_.back();
    ready_.pop_back();
    readyWanted_.notify_one();
    return slab;
}

void PixelArena::KeepSlabsReady()
{
    std::unique_lock guard(lock_);
    for (;;) {
        readyWanted_.wait(guard, [this] { return ending_ || ready_.size() < ReadySlabs; });
        if (ending_)
            return;
        // The lock is released so that blocks can be taken and given during the slow mapping. Only
        // this thread adds to ready_, so the limit still holds.
        guard.unlock();
        uint8_t* slab = nullptr;
        try {
            slab = MapAligned(SlabBytes);
            // One write a page makes the system provide it; the bytes stay zero.
            for (size_t at = 0; at < SlabBytes; at += 4096)
                reinterpret_cast<volatile uint8_t*>(slab)[at] = 0;
        } catch (const std::bad_alloc&) {
            return;  // no memory to spare: from now on each slab is mapped when needed
        }
        guard.lock();
        ready_.push_back(slab);
    }
}

uint8_t* PixelArena::TakeBig(size_t size, bool zeroed)
{
    const size_t bytes = BigBlockBytes(size);
    {
        std::lock_guard guard(lock_);
        // The size must match exactly, because GiveBig works out the length to unmap from the
        // caller's size; a longer spare would leave its end mapped.
        const auto spare
            = std::find_if(spares_.begin(), spares_.end(), [bytes](const Spare& s) { return s.bytes == bytes; });
        if (spare != spares_.end()) {
            uint8_t* block = spare->block;
            spares_.erase(spare);
            if (zeroed)
                std::memset(block, 0, size);
            return block;
        }
    }
    return MapAligned(bytes);
}

void PixelArena::GiveBig(uint8_t* block, size_t size)
{
    const size_t bytes = BigBlockBytes(size);
    if (bytes > MaxSpareBytes) {
        Unmap(block, bytes);
        return;
    }
    Spare oldest{nullptr, 0};
    {
        std::lock_guard guard(lock_);
        if (spares_.size() == SpareCount) {
            oldest = spares_.front();
            spares_.erase(spares_.begin());
        }
        spares_.push_back({block, bytes});
    }
    if (oldest.block)
        Unmap(oldest.block, oldest.bytes);
}

size_t PixelArena::SlabCount() const
{
    std::lock_guard guard(lock_);
    return slabs_.size();
}

size_t PixelArena::ReadySlabCount() const
{
    std::lock_guard guard(lock_);
    return ready_.size();
}

PixelMemory::PixelMemory(size_t size, bool zeroed) : data_(AllocatePixels(size, zeroed)), size_(size) {}

PixelMemory& PixelMemory::operator=(const PixelMemory& other)
{
    if (this == &other)
        return *this;
    // The new block is allocated before the old one is freed, so a bad_alloc leaves this object as
    // it was. Equal sizes reuse the block.
    if (size_ != other.size_)
        PixelMemory(other.size_, false).swap(*this);
    if (size_ > 0)
        std::memcpy(data_, other.data_, size_);
    return *this;
}

PixelMemory::~PixelMemory() { Free(data_, size_); }

#undef PIXVALE_PLAIN_PIXEL_MEMORY
