/*
 * Moves bytes between callers and memory or files through the same virtual calls: Read and Write
 * report how much they moved, and the checked calls built on them raise on a short move. Both
 * stream kinds keep one position for reading and writing, so a read after a write goes on where
 * the write ended. Opening an existing file admits only regular ones; creating one goes straight
 * to QFile.
 */
#include "platform/core/Streams.h"

#include "platform/core/Paths.h"
#include "platform/core/SafeWrite.h"
#include "platform/core/SysUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int64_t TStream::Size()
{
    // Measures by seeking to the end and back, so the caller's position survives; both classes
    // below answer directly instead.
    const int64_t here = Seek(0, soCurrent);
    const int64_t end = Seek(0, soEnd);
    Seek(here, soBeginning);
    return end;
}

int64_t TStream::Remaining() { return std::max<int64_t>(0, Size() - Position()); }

void TStream::ReadBuffer(void* buffer, int64_t count)
{
    if (count < 0 || Read(buffer, count) != count)
        throw EReadError(QStringLiteral("Stream read error"));
}

void TStream::WriteBuffer(const void* buffer, int64_t count)
{
    if (count < 0 || Write(buffer, count) != count)
        throw EWriteError(QStringLiteral("Stream write error"));
}

int64_t TStream::CopyFrom(TStream& source, int64_t count)
{
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    const int64_t total = count;
    char buffer[65536];
    // A count of 150000 goes as 65536, 65536 and 18928 bytes; a source that runs out midway raises
    // with the earlier pieces already written.
    while (count > 0) {
        const int64_t n = std::min<int64_t>(count, sizeof buffer);
        source.ReadBuffer(buffer, n);
        WriteBuffer(buffer, n);
        count -= n;
    }
    return total;
}

// --- TMemoryStream ----------------------------------------------------------

int64_t TMemoryStream::Read(void* buffer, int64_t count)
{
    if (count <= 0 || position_ >= data_.size())
        return 0;
    const int64_t n = std::min<int64_t>(count, data_.size() - position_);
    std::memcpy(buffer, data_.constData() + position_, size_t(n));
    position_ += n;
    return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count)
{
    if (count <= 0)
        return 0;
    // With 10 bytes and the position at 8, writing 5 grows the data to 13; a write that ends
    // inside the data keeps the bytes after it.
    const int64_t end = position_ + count;
    if (end > data_.size())
        data_.resize(qsizetype(end));
    std::memcpy(data_.data() + position_, buffer, size_t(count));
    position_ = end;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin)
{
    int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? position_ : data_.size();
    // The position is kept within 0..Size: a seek past either end stops there.
    position_ = std::clamp<int64_t>(base + offset, 0, data_.size());
    return position_;
}

void TMemoryStream::SetSize(int64_t size)
{
    data_.resize(qsizetype(std::max<int64_t>(0, size)));
    // A shrink pulls the position back to the new end, keeping it within 0..Size as Seek does.
    position_ = std::min<int64_t>(position_, data_.size());
}

// --- TFileStream ------------------------------------------------------------

namespace {

// Opens an existing regular file for reading (and writing) without waiting on
// a pipe or a device: the open does not block and anything but a regular file
// is refused before a byte is read.
void openRegular(QFile& file, const QString& fileName, QIODevice::OpenMode mode)
{
    // QIODevice::ReadWrite contains the WriteOnly bit, so both writing modes get O_RDWR.
    const int flags = (mode & QIODevice::WriteOnly) ? O_RDWR : O_RDONLY;
    const int fd = ::open(QFile::encodeName(file.fileName()).constData(), flags | O_NONBLOCK | O_CLOEXEC);
    QString reason;
    // Filled from the descriptor, not the path, so the file checked is the very one that will be
    // read.
    struct stat info {};
    if (fd < 0)
        reason = qt_error_string(errno);
    else if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        reason = QStringLiteral("Not a regular file");
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0
             || !file.open(fd, mode, QFileDevice::AutoCloseHandle))
        reason = file.errorString();
    if (reason.isEmpty())
        return;
    // Once QFile has opened with AutoCloseHandle it owns the descriptor; until then it must be
    // closed here, or each refused file would leak one.
    if (fd >= 0 && !file.isOpen())
        ::close(fd);
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, reason));
}

}  // namespace

TFileStream::TFileStream(const QString& fileName, uint16_t mode) : fileName_(fileName), file_(ToNativePath(fileName))
{
    if (mode == fmCreate || (mode & 0xFF00) == fmCreate) {
        if (!file_.open(QIODevice::ReadWrite | QIODevice::Truncate))
            throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file_.errorString()));
        return;
    }
    QIODevice::OpenMode openMode = QIODevice::ReadOnly;
    // The low two bits choose the access; share flags start at 0x10 and have no effect: 0x0021
    // opens for writing.
    if ((mode & 3) == fmOpenWrite)
        openMode = QIODevice::WriteOnly;
    else if ((mode & 3) == fmOpenReadWrite)
        openMode = QIODevice::ReadWrite;
    openRegular(file_, fileName, openMode);
}

int64_t TFileStream::Read(void* buffer, int64_t count)
{
    if (count <= 0)
        return 0;
    const qint64 n = file_.read(static_cast<char*>(buffer), count);
    // A failure counts as 0 bytes moved, which ReadBuffer turns into EReadError.
    return n < 0 ? 0 : n;
}

int64_t TFileStream::Write(const void* buffer, int64_t count)
{
    if (count <= 0)
        return 0;
    const qint64 n = file_.write(static_cast<const char*>(buffer), count);
    return n < 0 ? 0 : n;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin)
{
    const int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? file_.pos() : file_.size();
    // Only the start is a limit here: unlike the memory stream, QFile lets the position go past
    // the end.
    file_.seek(std::max<int64_t>(0, base + offset));
    return file_.pos();
}

int64_t TFileStream::Size() { return file_.size(); }

void TFileStream::SetSize(int64_t size)
{
    if (!file_.resize(size))
        throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName_, file_.errorString()));
}

QByteArray ReadFileBytes(const QString& fileName, int64_t maxSize)
{
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    const int64_t size = file.Size();
    if (size > maxSize)
        throw EReadError(QStringLiteral("File \"%1\" is larger than %2 bytes").arg(fileName).arg(maxSize));
    // One byte more than the size seen, to notice a file that grew meanwhile.
    QByteArray bytes(qsizetype(size + 1), Qt::Uninitialized);
    int64_t done = 0;
    while (done < bytes.size()) {
        const int64_t n = file.Read(bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += n;
    }
    // With size and maxSize both 100 the buffer holds 101 bytes; if the last one fills, the file
    // has grown past the limit.
    if (done > maxSize)
        throw EReadError(QStringLiteral("File \"%1\" is larger than %2 bytes").arg(fileName).arg(maxSize));
    bytes.truncate(qsizetype(done));
    return bytes;
}
