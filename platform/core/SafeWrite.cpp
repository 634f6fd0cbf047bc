#include "platform/core/SafeWrite.h"

#include "platform/core/FileHandle.h"

#include "platform/core/Paths.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/core/TempFiles.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

WriteFault* activeFault = nullptr;
std::atomic<std::chrono::milliseconds> slowMedium{std::chrono::milliseconds(0)};

QString causeOf(int error) { return qt_error_string(error); }

// The file as the user knows it: its drive path, or its native path where it
// lies outside every drive ("/srv/data\Pixvale\a.ini" reads "/srv/data/Pixvale/a.ini").
QString shownName(const QString& drivePath) { return drivePath.startsWith('/') ? ToNativePath(drivePath) : drivePath; }

}  // namespace

FaultCheck::FaultCheck(const QString& drivePath)
{
    WriteFault* fault = activeFault;
    if (!fault || !(fault->fileName_.isEmpty() || drivePath.endsWith(fault->fileName_, Qt::CaseInsensitive)))
        return;
    if (fault->skip_ > 0) {
        --fault->skip_;
        return;
    }
    fault_ = fault;
}

int64_t FaultCheck::writeRoom(int64_t start) const
{
    if (!fault_ || fault_->step_ != WriteFault::Write)
        return -1;
    return std::max<int64_t>(0, fault_->failAfterBytes_ - start);
}

int FaultCheck::failure(WriteFault::Step step)
{
    if (!fault_ || fault_->step_ != step)
        return 0;
    if (fault_->error_ == WriteFault::Killed)
        ::raise(SIGKILL);
    ++fault_->failures_;
    return fault_->error_;
}

WriteFault::WriteFault(int error, QString fileName, int skip, Step step, int64_t failAfterBytes)
    : error_(error), fileName_(std::move(fileName)), skip_(skip), step_(step), failAfterBytes_(failAfterBytes),
      previous_(activeFault)
{
    activeFault = this;
}

WriteFault::~WriteFault() { activeFault = previous_; }

SlowMedium::SlowMedium(std::chrono::milliseconds perCopy) : previous_(slowMedium.exchange(perCopy)) {}

SlowMedium::~SlowMedium() { slowMedium = previous_; }

void SlowMedium::Wait()
{
    if (const std::chrono::milliseconds wait = slowMedium; wait.count() > 0)
        std::this_thread::sleep_for(wait);
}

namespace {

// A stream over the file being written. Every system call is checked: a
// failed one raises EWriteError naming the file and the cause at once, so no
// writer can go on over a short write.
class CheckedFileStream : public TStream {
public:
    // size: the bytes the file already holds (written ahead).
    CheckedFileStream(int fd, const QString& drivePath, FaultCheck& fault, ReplaceFlush flush, int64_t size = 0)
        : fd_(fd), name_(shownName(drivePath)), fault_(fault), flush_(flush), size_(size)
    {}

    // A file written ahead meets an injected write failure where a write of
    // its bytes would.
    void CheckWrittenAhead()
    {
        const int64_t room = fault_.writeRoom(0);
        if (room >= 0 && room < size_)
            fail(fault_.failure(WriteFault::Write));
    }

    int64_t Read(void* buffer, int64_t count) override
    {
        if (count <= 0 || position_ >= size_)
            return 0;
        const ssize_t n = ::pread(fd_, buffer, size_t(std::min(count, size_ - position_)), position_);
        if (n < 0)
            fail(errno);
        position_ += n;
        return n;
    }

    int64_t Write(const void* buffer, int64_t count) override
    {
        const char* bytes = static_cast<const char*>(buffer);
        for (int64_t done = 0; done < count;) {
            int64_t chunk = count - done;
            const int64_t room = fault_.writeRoom(position_);
            if (room >= 0)
                chunk = std::min(chunk, room);
            if (chunk == 0)
                fail(fault_.failure(WriteFault::Write));
            const ssize_t n = ::pwrite(fd_, bytes + done, size_t(chunk), position_);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                fail(n < 0 ? errno : ENOSPC);
            done += n;
            position_ += n;
            size_ = std::max(size_, position_);
        }
        startWriteBack();
        return std::max<int64_t>(count, 0);
    }

    int64_t Seek(int64_t offset, TSeekOrigin origin) override
    {
        const int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? position_ : size_;
        position_ = std::max<int64_t>(0, base + offset);
        return position_;
    }

    int64_t Size() override { return size_; }

    void SetSize(int64_t size) override
    {
        size = std::max<int64_t>(0, size);
        if (::ftruncate(fd_, size) != 0)
            fail(errno);
        size_ = size;
        position_ = std::min(position_, size_);
    }

    // The file holds exactly what was written, also where a writer seeked back.
    void Finish()
    {
        if (failed_)
            throw EWriteError(failedMessage_);
        if (::ftruncate(fd_, size_) != 0)
            fail(errno);
        int error = fault_.failure(WriteFault::Sync);
        if (!error && flush_ == ReplaceFlush::Flushed && ::fsync(fd_) != 0)
            error = errno;
        if (error)
            fail(error);
    }

    [[noreturn]] void fail(int error)
    {
        failed_ = true;
        failedMessage_ = QStringLiteral("Cannot write file \"%1\". %2").arg(name_, causeOf(error));
        throw EWriteError(failedMessage_);
    }

private:
    // A large file goes to the disk while the rest of it is still being
    // written, so the flush at the end waits only for its last part. Errors
    // are left to that flush, which reports them.
    void startWriteBack()
    {
        constexpr int64_t step = int64_t(8) << 20;
        if (flush_ != ReplaceFlush::Flushed || size_ - writeBackFrom_ < step)
            return;
        ::sync_file_range(fd_, writeBackFrom_, size_ - writeBackFrom_, SYNC_FILE_RANGE_WRITE);
        writeBackFrom_ = size_;
    }

    int fd_;
    QString name_;
    FaultCheck& fault_;
    ReplaceFlush flush_;
    int64_t size_;
    int64_t writeBackFrom_ = 0;
    int64_t position_ = 0;
    bool failed_ = false;  // a failure the writer may have caught still fails the file
    QString failedMessage_;
};

QByteArray nativeName(const QString& native) { return QFile::encodeName(native); }

// Puts the written temporary file in the target's place; 0 or the error number.
// A file left to the write-back trades names with a regular old file instead
// of being renamed over it, since a rename over a file makes the file system
// send the whole new content to the disk at once; the old content, now under
// the temporary name, is then removed. Readers see the old file or the new
// one, either way.
int takePlace(const QByteArray& temporary, const QByteArray& target, bool overRegularFile, ReplaceFlush flush)
{
    if (flush == ReplaceFlush::WrittenBack && overRegularFile
        && ::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE) == 0) {
        ::unlink(temporary.constData());
        return 0;
    }
    // Also where the file system cannot trade names.
    return ::rename(temporary.constData(), target.constData()) == 0 ? 0 : errno;
}

// Gives the temporary file the old file's mode and owner (a new file's mode
// when there is none), then puts it in the target's place once the stream
// finishes. Raises as the stream does.
void putInPlace(FileHandle& file, const QByteArray& temporary, const QString& native, CheckedFileStream& stream,
                FaultCheck& fault, ReplaceFlush flush)
{
    struct stat old {};
    const bool oldExists = ::stat(nativeName(native).constData(), &old) == 0;
    if (oldExists) {
        ::fchmod(file.fd(), old.st_mode & 07777);
        if (::fchown(file.fd(), old.st_uid, old.st_gid) != 0) {
            // Only root may give a file away; a user's file stays the user's anyway.
        }
    } else {
        ::fchmod(file.fd(), NewFileMode());
    }
    stream.Finish();
    int error = file.close();
    if (!error)
        error = fault.failure(WriteFault::Rename);
    if (!error)
        error = takePlace(temporary, nativeName(native), oldExists && S_ISREG(old.st_mode), flush);
    if (error)
        stream.fail(error);
}

// Writes into a new temporary file beside the target and renames it over the
// target. Returns the error number, touching nothing, when the folder refuses
// new files; 0 when done.
int replaceThroughTemporary(const QString& drivePath, const QString& native, const std::function<void(TStream&)>& write,
                            FaultCheck& fault, ReplaceFlush flush)
{
    QByteArray temporary;
    FileHandle file(CreateTemporaryFile(QFileInfo(native).absolutePath(), temporary));
    if (file.fd() < 0) {
        const int error = errno;
        if (error == EACCES || error == EPERM || error == EROFS)
            return error;
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(shownName(drivePath), causeOf(error)));
    }
    try {
        CheckedFileStream stream(file.fd(), drivePath, fault, flush);
        write(stream);
        putInPlace(file, temporary, native, stream, fault, flush);
    } catch (...) {
        file.close();
        ::unlink(temporary.constData());
        throw;
    }
    return 0;
}

}  // namespace

bool HasReadOnlyAttribute(const QString& native)
{
    struct stat st {};
    return ::stat(QFile::encodeName(native).constData(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0;
}

void RefuseReadOnlyFile(const QString& drivePath, const QString& native)
{
    if (HasReadOnlyAttribute(native))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(shownName(drivePath), causeOf(EACCES)));
}

QString WriteProtectedFolderText(const QString& drivePath)
{
    const QString file = shownName(drivePath);
    const qsizetype cut = std::max(file.lastIndexOf(QLatin1Char('\\')), file.lastIndexOf(QLatin1Char('/')));
    return QStringLiteral("Cannot create file \"%1\". The folder \"%2\" is write-protected.")
        .arg(file, file.left(cut + 1));
}

void RefuseWriteProtectedFolder(const QString& drivePath, const QString& native)
{
    struct stat st {};
    const QByteArray folder = QFile::encodeName(QFileInfo(native).absolutePath());
    if (::stat(folder.constData(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & 0222) == 0)
        throw EFCreateError(WriteProtectedFolderText(drivePath));
}

namespace {

// The file a replace writes: the drive path's native file, a symbolic link's target.
QString replacedFile(const QString& drivePath)
{
    const QString native = ToNativePath(drivePath);
    const QFileInfo info(native);
    return info.isSymLink() ? info.symLinkTarget() : native;
}

}  // namespace

void ReplaceFile(const QString& drivePath, const std::function<void(TStream&)>& write, ReplaceFlush flush)
{
    const QString native = replacedFile(drivePath);
    RefuseReadOnlyFile(drivePath, native);
    RefuseWriteProtectedFolder(drivePath, native);
    SweepTemporaryFiles(QFileInfo(native).absolutePath());
    FaultCheck fault(drivePath);
    // A folder that refuses the new file is never written around: a write in
    // place is not atomic, and a kill would leave half a file.
    if (const int refused = replaceThroughTemporary(drivePath, native, write, fault, flush))
        throw EFCreateError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(shownName(drivePath), causeOf(refused)));
}

PreparedReplace::PreparedReplace(const QString& drivePath)
    : drivePath_(drivePath), native_(replacedFile(drivePath)),
      file_(CreateTemporaryFile(QFileInfo(native_).absolutePath(), temporary_))
{}

PreparedReplace::~PreparedReplace()
{
    if (file_.fd() >= 0) {
        file_.close();
        ::unlink(temporary_.constData());
    }
}

bool PreparedReplace::WriteAt(int64_t offset, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    for (size_t done = 0; file_.fd() >= 0 && done < size;) {
        const ssize_t n = ::pwrite(file_.fd(), bytes + done, size - done, offset + int64_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return file_.fd() >= 0;
}

bool PreparedReplace::Linked() const
{
    struct stat st {};
    return file_.fd() >= 0 && ::fstat(file_.fd(), &st) == 0 && st.st_nlink > 0;
}

bool PreparedReplace::Resize(int64_t size) { return file_.fd() >= 0 && ::ftruncate(file_.fd(), size) == 0; }

void PreparedReplace::Commit(ReplaceFlush flush)
{
    try {
        RefuseReadOnlyFile(drivePath_, native_);
        SweepTemporaryFiles(QFileInfo(native_).absolutePath());
        FaultCheck fault(drivePath_);
        struct stat written {};
        if (::fstat(file_.fd(), &written) != 0)
            throw EWriteError(
                QStringLiteral("Cannot write file \"%1\". %2").arg(shownName(drivePath_), causeOf(errno)));
        CheckedFileStream stream(file_.fd(), drivePath_, fault, flush, written.st_size);
        stream.CheckWrittenAhead();
        putInPlace(file_, temporary_, native_, stream, fault, flush);
    } catch (...) {
        file_.close();
        ::unlink(temporary_.constData());
        throw;
    }
}
