#pragma once
// TIEFileBuffer: the temporary-file store of a large image. It creates a file
// of a given size (name starting "IMG" in the temporary folder), hands out
// memory copies of byte ranges and writes them back, and deletes the file when
// closed or destroyed.

#include <QTemporaryFile>
#include <cstdint>
#include <memory>
#include <vector>

enum TIEDataAccess : uint8_t { iedRead = 1, iedWrite = 2, iedReadWrite = 3 };

class TIEFileBuffer {
public:
    // A new file of the size, zero-filled; false when it cannot be made.
    bool AllocateFile(int64_t size);

    // A copy of size bytes at offset, read from the file unless access is
    // write-only; nullptr outside the file. Unmap writes it back unless the
    // access was read-only, then frees it.
    uint8_t* Map(int64_t offset, int64_t size, TIEDataAccess access);
    void Unmap(uint8_t* mapped);
    // Copies the whole content to another store of the same size.
    bool CopyTo(TIEFileBuffer& target);
    void DeleteFile();

private:
    struct Mapping {
        std::unique_ptr<uint8_t[]> bytes;
        int64_t offset, size;
        TIEDataAccess access;
    };
    std::unique_ptr<QTemporaryFile> file_;
    int64_t size_ = 0;
    std::vector<Mapping> mappings_;
};
