/*
 * Keeps a large image's bytes in a temporary file and lends out heap copies of byte ranges. Map
 * records a copy in a list; Unmap finds it there by address, writes it back unless it was
 * read-only and frees it. A change is therefore in the file only after Unmap, and DeleteFile drops
 * copies still lent out without writing them.
 */
#include "acquire/container/FileBuffer.h"

#include "platform/core/SysUtils.h"

#include <QDir>
#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace {

// Whole reads and writes at an offset of the file, one call each as a rule:
// io (pread or pwrite) again after an interruption or a short count.
template <class Io, class Byte>
bool WholeAt(Io io, int fd, Byte* buffer, int64_t size, int64_t offset)
{
    while (size > 0) {
        const ssize_t n = io(fd, buffer, size_t(size), offset);
        if (n < 0 && errno == EINTR)
            continue;
        // A count of zero, such as a read at the end of the file, would otherwise repeat for good.
        if (n <= 0)
            return false;
        buffer += n, size -= n, offset += n;
    }
    return true;
}

bool ReadAt(int fd, uint8_t* buffer, int64_t size, int64_t offset)
{
    return WholeAt(::pread, fd, buffer, size, offset);
}

bool WriteAt(int fd, const uint8_t* buffer, int64_t size, int64_t offset)
{
    return WholeAt(::pwrite, fd, buffer, size, offset);
}

}  // namespace

bool TIEFileBuffer::AllocateFile(int64_t size)
{
    // The old file and its copies go first, so a failed allocation leaves an empty store.
    DeleteFile();
    if (size <= 0)
        return false;
    auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/IMGXXXXXX"));
    if (!file->open() || !file->resize(size))
        return false;
    file_ = std::move(file);
    size_ = size;
    return true;
}

uint8_t* TIEFileBuffer::Map(int64_t offset, int64_t size, TIEDataAccess access)
{
    // Compared by subtraction, as offset + size could overflow; a size beyond the file makes the
    // right side negative and is refused too.
    if (!file_ || offset < 0 || size <= 0 || offset > size_ - size)
        return nullptr;
    // A row to be read needs no zeroing first; one only written starts as zeros.
    Mapping mapping{access == iedWrite ? std::make_unique<uint8_t[]>(size_t(size))
                                       : std::make_unique_for_overwrite<uint8_t[]>(size_t(size)),
                    offset, size, access};
    if (access != iedWrite) {
        if (!ReadAt(file_->handle(), mapping.bytes.get(), size, offset))
            throw EReadError(QStringLiteral("Cannot read the image store %1").arg(file_->fileName()));
    }
    uint8_t* result = mapping.bytes.get();
    // Growing the list moves the owning pointers but not the bytes, so addresses handed out
    // earlier stay good.
    mappings_.push_back(std::move(mapping));
    return result;
}

void TIEFileBuffer::Unmap(uint8_t* mapped)
{
    auto it = std::find_if(mappings_.begin(), mappings_.end(),
                           [mapped](const Mapping& m) { return m.bytes.get() == mapped; });
    if (it == mappings_.end())
        return;
    Mapping mapping = std::move(*it);
    // The entry leaves the list before the write, so a write that throws still frees the copy.
    mappings_.erase(it);
    if (mapping.access != iedRead) {
        if (!WriteAt(file_->handle(), mapping.bytes.get(), mapping.size, mapping.offset))
            throw EWriteError(QStringLiteral("Cannot write the image store %1").arg(file_->fileName()));
    }
}

bool TIEFileBuffer::CopyTo(TIEFileBuffer& target)
{
    if (!file_ || !target.file_ || target.size_ != size_)
        return false;
    constexpr int64_t chunk = 1 << 20;
    std::vector<uint8_t> buffer(size_t(std::min(chunk, size_)));
    for (int64_t at = 0; at < size_; at += chunk) {
        const int64_t n = std::min(chunk, size_ - at);
        if (!ReadAt(file_->handle(), buffer.data(), n, at) || !WriteAt(target.file_->handle(), buffer.data(), n, at))
            return false;
    }
    return true;
}

void TIEFileBuffer::DeleteFile()
{
    mappings_.clear();
    file_.reset();
    size_ = 0;
}
