#pragma once
// Byte streams as the platform offers them: a stream reads, writes and seeks;
// ReadBuffer and WriteBuffer raise when fewer bytes than asked could be moved.
// File streams take program paths ("C:\Photos\a.jpg"), converted to native ones here.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <memory>

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

// File modes, combinable with the share flags as the platform's are.
enum : uint16_t {
    fmOpenRead = 0x0000,
    fmOpenWrite = 0x0001,
    fmOpenReadWrite = 0x0002,
    fmShareExclusive = 0x0010,
    fmShareDenyWrite = 0x0020,
    fmShareDenyNone = 0x0040,
    fmCreate = 0xFF00,
};

class TStream {
public:
    virtual ~TStream() = default;
    // Moves up to count bytes; returns how many were moved (0 at the end).
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    // Returns the new position.
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
    virtual int64_t Size();
    virtual void SetSize(int64_t size) = 0;

    int64_t Position() { return Seek(0, soCurrent); }
    void SetPosition(int64_t position) { Seek(position, soBeginning); }
    // Bytes left between the position and the end.
    int64_t Remaining();

    // Raise EReadError "Stream read error" / EWriteError "Stream write error" on a short move.
    void ReadBuffer(void* buffer, int64_t count);
    void WriteBuffer(const void* buffer, int64_t count);
    // Copies count bytes from source (count 0: all of source from its start); returns the count.
    int64_t CopyFrom(TStream& source, int64_t count);
};

class TMemoryStream : public TStream {
public:
    explicit TMemoryStream(QByteArray bytes = {}) : data_(std::move(bytes)) {}

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return data_.size(); }
    void SetSize(int64_t size) override;

    const QByteArray& Bytes() const { return data_; }

private:
    QByteArray data_;
    int64_t position_ = 0;
};

class TFileStream : public TStream {
public:
    // fmCreate creates or truncates; the open modes need an existing file.
    // Raises EFOpenError "Cannot open file "<name>". <reason>" or EFCreateError
    // "Cannot create file "<name>". <reason>". Only a regular file is opened:
    // a folder, a pipe or a device raises EFOpenError ("Not a regular file")
    // without a read that could wait for ever.
    TFileStream(const QString& fileName, uint16_t mode);

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override;
    void SetSize(int64_t size) override;

private:
    QString fileName_;
    QFile file_;
};

// The whole content of a regular file of at most maxSize bytes, opened and read
// once. Raises EFOpenError as TFileStream does (a missing file, a folder, a
// pipe, a device) and EReadError "File "<name>" is larger than <n> bytes".
QByteArray ReadFileBytes(const QString& fileName, int64_t maxSize);
