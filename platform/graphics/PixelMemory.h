#pragma once
// The storage of a bitmap's rows. A bitmap is written whole soon after it is
// made, so the first touch of its memory is part of every new picture; on a
// virtual machine a fault on each small page costs more than the write itself.
// Blocks therefore come from memory backed by large pages where the system
// allows it: a big block maps its own (2 MB aligned, given back when freed),
// a middle-sized one (a thumbnail cell) shares 2 MB slabs with blocks of its
// size class, reused as they are freed, and slabs are touched ahead by a
// thread of the arena's own. Every block starts zero.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

// Where the blocks come from. Big blocks (2 MB and more) map memory of their
// own, starting on a large page and rounded to whole small pages, so that a
// block's last part short of a large page costs only what it holds (a 2.6 MB
// bitmap is 2.6 MB resident, not 4); the last two freed of at most
// MaxSpareBytes are kept for the next of their size, so a routine that makes
// a new picture of the one it replaces, picture after picture, touches no new
// memory. Middle-sized blocks share 2 MB slabs with blocks of their size class
// (a multiple of 4 KB); a freed one is kept for the next of its class, and a
// slab that empties goes back while another of its class still has room.
// Once a slab has been needed, a background thread keeps ReadySlabs slabs
// mapped and touched (still zero) for the next ones, so a run of new bitmaps
// (a folder's thumbnails) does not wait for the system to provide each page.
class PixelArena {
public:
    static constexpr size_t SlabBytes = size_t(2) << 20;
    static constexpr size_t ClassStep = 4096;
    static constexpr size_t SmallestBlock = 16 * 1024;
    static constexpr size_t LargestBlock = 256 * 1024;
    static constexpr size_t MaxSpareBytes = size_t(256) << 20;
    static constexpr size_t SpareCount = 2;
    static constexpr size_t ReadySlabs = 8;

    PixelArena() = default;
    PixelArena(const PixelArena&) = delete;
    PixelArena& operator=(const PixelArena&) = delete;
    ~PixelArena();

    // Whether the arena serves blocks of this size.
    static bool Serves(size_t size) { return size >= SlabBytes || (size >= SmallestBlock && size <= LargestBlock); }
    // A block of size bytes (one the arena serves): all zero when zeroed, else
    // of any content. Raises std::bad_alloc when the system has no memory left.
    uint8_t* Take(size_t size, bool zeroed = true);
    // Returns a block Take gave for the same size.
    void Give(uint8_t* block, size_t size);
    // Slabs mapped now, and slabs made ready ahead.
    size_t SlabCount() const;
    size_t ReadySlabCount() const;

private:
    struct Slab {
        uint8_t* base = nullptr;
        size_t blockBytes = 0;
        int capacity = 0;
        int used = 0;
        int untouched = 0;            // blocks from here on were never handed out
        std::vector<uint8_t*> freed;  // handed out and given back
    };
    struct Spare {
        uint8_t* block;
        size_t bytes;
    };
    static size_t ClassOf(size_t size) { return (size + ClassStep - 1) / ClassStep; }
    uint8_t* TakeBig(size_t size, bool zeroed);
    void GiveBig(uint8_t* block, size_t size);
    // A zero slab: one made ready ahead when there is one. Called under lock_.
    uint8_t* NewSlab();
    // The background thread's work: refills ready_ until the arena ends.
    void KeepSlabsReady();

    mutable std::mutex lock_;
    std::unordered_map<uintptr_t, Slab> slabs_;                // by base address
    std::unordered_map<size_t, std::vector<Slab*>> withRoom_;  // by size class
    std::vector<Spare> spares_;                                // oldest first
    std::vector<uint8_t*> ready_;                              // mapped, touched, zero
    std::condition_variable readyWanted_;
    bool ending_ = false;
    std::thread filler_;  // started by the first slab
};

class PixelMemory {
public:
    PixelMemory() = default;
    // size bytes, all zero when zeroed, else of any content.
    explicit PixelMemory(size_t size, bool zeroed = true);
    PixelMemory& operator=(const PixelMemory& other);
    PixelMemory(PixelMemory&& other) noexcept { swap(other); }
    PixelMemory& operator=(PixelMemory&& other) noexcept
    {
        PixelMemory(std::move(other)).swap(*this);
        return *this;
    }
    ~PixelMemory();

    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    void swap(PixelMemory& other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
    }

private:
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};
