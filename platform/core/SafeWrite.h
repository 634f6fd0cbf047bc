#pragma once
// Writing a file that may replace another: the new content goes to a temporary
// file beside the real target (symbolic links resolved), takes the old file's
// mode and owner and is renamed over it, so a failed write never loses the old
// file. Every write, the flush to the disk and the closing are checked before
// the rename: on a full disk or a refused write the temporary file is removed,
// the old file stays byte for byte as it was, and the error names the file and
// the system's cause ("Cannot write file "C:\a.ini". No space left on device").
// A large file starts going to the disk while it is still being written, so
// the flush at its end waits only for its last part.
// Where the folder refuses a new file (a write-protected folder: no write bit
// in its mode, whoever asks, root too; or one the system refuses) nothing is
// written: a write in place is not atomic. A file with the read-only
// attribute is refused, and each replace first sweeps its folder of the
// temporary files that killed runs left (platform/core/TempFiles.h).

#include "platform/core/FileHandle.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>

class TStream;

// When the new content goes to the disk. Flushed: before it takes the old
// file's name, so that even a power cut leaves the old or the new file whole.
// WrittenBack: the system writes it back when it will, and the replace waits
// for no disk; for a file that is rebuilt from others when it is found
// damaged (a folder's thumbnail strip), never for a file a user would miss.
enum class ReplaceFlush { Flushed, WrittenBack };

// Whether the native path is a file with the read-only attribute: no write
// bit in its mode (the mode, never an access test: root is bound by it too).
bool HasReadOnlyAttribute(const QString& native);
// Raises EFCreateError ("Cannot create file "C:\a.jpg". Permission denied")
// when the native file exists with the read-only attribute (no write bit in
// its mode), whoever asks, root too: a file the user protected is never replaced.
void RefuseReadOnlyFile(const QString& drivePath, const QString& native);
// "Cannot create file "C:\Photos\a.jpg". The folder "C:\Photos\" is write-protected."
QString WriteProtectedFolderText(const QString& drivePath);
// Raises EFCreateError with that text when the folder of the native file has
// no write bit in its mode (the mode, as the file's read-only attribute: root
// is bound by it too): a folder the user protected never gets a file replaced.
void RefuseWriteProtectedFolder(const QString& drivePath, const QString& native);

// Calls write with a stream on the new content; raises EFCreateError when the
// file cannot be created and EWriteError when it cannot be written whole.
void ReplaceFile(const QString& drivePath, const std::function<void(TStream&)>& write,
                 ReplaceFlush flush = ReplaceFlush::Flushed);

// A file's new content written ahead, piece by piece at any offset, into a
// temporary file beside the target, to replace the target later as
// ReplaceFile would with a write of the same bytes: the same checks, the same
// errors, the same injected failures, all met at Commit. Until then the old
// file is untouched; a PreparedReplace that goes uncommitted removes its
// temporary file.
class PreparedReplace {
public:
    explicit PreparedReplace(const QString& drivePath);
    ~PreparedReplace();
    PreparedReplace(const PreparedReplace&) = delete;
    PreparedReplace& operator=(const PreparedReplace&) = delete;

    // False when the folder refused the temporary file; the target cannot be
    // replaced then (ReplaceFile says so).
    bool Open() const { return file_.fd() >= 0; }
    // Whether the temporary file still has its name (nothing removed it).
    bool Linked() const;
    // False when the write or the resize fails (a full disk).
    bool WriteAt(int64_t offset, const void* data, size_t size);
    bool Resize(int64_t size);
    // Puts the written bytes in the target's place; raises as ReplaceFile.
    // Once only, and only when Open().
    void Commit(ReplaceFlush flush);

private:
    QString drivePath_;
    QString native_;
    QByteArray temporary_;
    FileHandle file_;
};

// For tests: a failure of the file layer, as a full disk, a refused write or a
// lost medium gives it, while the object lives. It applies to the files that
// ReplaceFile writes whose drive path ends in fileName (any case; every file
// when empty). The first skip such files are written normally; from then on the
// step of each such file fails with the given error number: the write that
// takes the file past failAfterBytes bytes, the flush to the disk, or the
// rename over the old file. The file layer's copies (platform/win/FileOps.h)
// fail the same way: the write of the bytes, or the step that gives the copy
// its name (Rename). With the error Killed the process dies at that step, as a
// kill -9 or a power cut leaves it; Moved is the moment right after a move
// (Win::MoveFile) gave the file its new name, and only Killed acts there.
class WriteFault {
public:
    enum Step { Write, Sync, Rename, Moved };
    static constexpr int Killed = -1;
    explicit WriteFault(int error, QString fileName = QString(), int skip = 0, Step step = Write,
                        int64_t failAfterBytes = 0);
    ~WriteFault();
    WriteFault(const WriteFault&) = delete;
    WriteFault& operator=(const WriteFault&) = delete;

    // How many files have failed through this fault.
    int Failures() const { return failures_; }

private:
    friend class FaultCheck;
    int error_;
    QString fileName_;
    int skip_;
    Step step_;
    int64_t failAfterBytes_;
    int failures_ = 0;
    WriteFault* previous_;
};

// For tests: a slow medium, as a USB stick or a network share is. While the
// object lives, each copy the file layer makes (platform/win/FileOps.h) waits
// perCopy with its temporary file open before it puts its bytes down, so a
// copy is surely under way for that long, whatever the disk's speed.
class SlowMedium {
public:
    explicit SlowMedium(std::chrono::milliseconds perCopy);
    ~SlowMedium();
    SlowMedium(const SlowMedium&) = delete;
    SlowMedium& operator=(const SlowMedium&) = delete;

    // The wait of the medium in place; none without one. Any thread.
    static void Wait();

private:
    std::chrono::milliseconds previous_;
};

// The injected failure as it applies to one file being written.
class FaultCheck {
public:
    explicit FaultCheck(const QString& drivePath);
    // The bytes a write starting at start may still put down before the
    // failure, or -1 when nothing stops it.
    int64_t writeRoom(int64_t start) const;
    // The error number the step fails with, or 0.
    int failure(WriteFault::Step step);

private:
    WriteFault* fault_ = nullptr;
};
