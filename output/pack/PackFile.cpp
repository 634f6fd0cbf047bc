/*
 * Writes the pack and the joined executable as plain byte sequences with 32-bit length fields.
 * WritePackFile sends a source through Compress into a temporary file, and AppendFile then copies
 * the result onto the pack. WritePackedExecutable puts loader, pack and viewer one after another
 * through ReplaceFile. Failures leave as exceptions, while the helper objects remove the temporary
 * file and end the zlib state.
 */
#include "output/pack/PackFile.h"

#include "platform/core/ByteWriter.h"
#include "platform/core/Paths.h"
#include "platform/core/SafeWrite.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/core/TempFiles.h"

#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

constexpr int64_t BlockSize = 1 << 16;

// The path the program's streams take for a native path: its drive path,
// or the native path itself where no drive of the table holds it (the
// program's folder may lie outside every drive).
QString StreamPath(const QString& native)
{
    const QString drivePath = ToDrivePath(native);
    return drivePath.isEmpty() ? native : drivePath;
}

// A temporary file in a native folder, removed when the object goes.
class TemporaryFile {
public:
    explicit TemporaryFile(const QString& nativeFolder)
    {
        // Only the name is wanted, so the descriptor is closed again and the streams open the file
        // by its path.
        const int descriptor = CreateTemporaryFile(nativeFolder, path_);
        if (descriptor < 0)
            throw EFCreateError(QStringLiteral("Cannot create a temporary file in \"%1\". %2")
                                    .arg(StreamPath(nativeFolder), QString::fromLocal8Bit(std::strerror(errno))));
        ::close(descriptor);
    }
    ~TemporaryFile() { ::unlink(path_.constData()); }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    QString DrivePath() const { return StreamPath(QFile::decodeName(path_)); }

private:
    QByteArray path_;
};

// zlib's deflate state, ended however the compression ends.
class Deflater {
public:
    Deflater()
    {
        if (deflateInit2(&stream, 9, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw EOutOfResources(QStringLiteral("Cannot start the compression"));
    }
    ~Deflater() { deflateEnd(&stream); }
    // zlib's internal state points back to its own z_stream, so a copied one could not be used or
    // ended.
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
    z_stream stream{};
};

// Compresses size bytes of source into target as one zlib stream.
void Compress(TStream& source, int64_t size, TStream& target)
{
    Deflater deflater;
    z_stream& z = deflater.stream;
    std::vector<uint8_t> in(BlockSize), out(BlockSize);
    int64_t left = size;
    int flush = Z_NO_FLUSH;
    // The body runs at least once, so an empty file still gives a complete zlib stream. A size of
    // 150000 is read as 65536, 65536 and 18928 bytes, and the last chunk carries Z_FINISH.
    do {
        const int64_t chunk = std::min(left, BlockSize);
        source.ReadBuffer(in.data(), chunk);
        left -= chunk;
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = in.data();
        z.avail_in = uInt(chunk);
        // A full output buffer may mean that deflate holds more, so it is called again with the
        // same flush value until room is left over. Only then is the input used up and the in
        // buffer free to be refilled.
        do {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            deflate(&z, flush);
            target.WriteBuffer(out.data(), int64_t(out.size()) - z.avail_out);
        } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
}

QString FileSizeError(const QString& file)
{
    return QStringLiteral("The file \"%1\" is too large to be packed (2 GB or more)").arg(file);
}

// The whole of a file onto the end of target.
void AppendFile(TStream& target, const QString& file)
{
    TFileStream source(file, fmOpenRead);
    target.CopyFrom(source, source.Size());
}

}  // namespace

void WritePackFile(const QStringList& files, const QString& packPath, const std::function<void(int index)>& progress)
{
    if (files.isEmpty())
        return;
    // A first pass over the whole list refuses an oversized file before the old pack is touched.
    // QFileInfo gives size 0 for a missing file, which therefore passes here and meets the
    // stream's open below.
    for (const QString& file : files)
        if (QFileInfo(ToNativePath(file)).size() > PackSizeLimit)
            throw EFOpenError(FileSizeError(file));
    // One temporary file serves the whole list: fmCreate empties it again for the next source.
    const TemporaryFile work(QFileInfo(ToNativePath(packPath)).absolutePath());
    TFileStream pack(packPath, fmCreate);
    AppendLE32(pack, uint32_t(files.size()));
    for (int i = 0; i < files.size(); ++i) {
        if (progress)
            progress(i);
        TFileStream source(files[i], fmOpenRead);
        // Measured again on the open stream, because the file may have grown since the first pass.
        // The size field and Compress both use this value.
        const int64_t size = source.Size();
        if (size > PackSizeLimit)
            throw EFOpenError(FileSizeError(files[i]));
        // Without a backslash lastIndexOf gives -1 and the whole text is kept. The length written
        // next counts UTF-8 bytes, not characters.
        const QByteArray name = files[i].mid(files[i].lastIndexOf('\\') + 1).toUtf8();
        AppendLE32(pack, uint32_t(name.size()));
        pack.WriteBuffer(name.constData(), name.size());
        AppendLE32(pack, uint32_t(size));
        {
            // The inner block closes this stream before AppendFile opens the same file for
            // reading.
            TFileStream stream(work.DrivePath(), fmCreate);
            Compress(source, size, stream);
        }
        AppendFile(pack, work.DrivePath());
    }
}

void WritePackedExecutable(const QString& output, const QString& loader, const QString& pack, const QString& viewer)
{
    // The loader is not checked because no length field is written for it.
    for (const QString& part : {pack, viewer})
        if (QFileInfo(ToNativePath(part)).size() > PackSizeLimit)
            throw EFOpenError(FileSizeError(part));
    ReplaceFile(output, [&](TStream& target) {
        AppendFile(target, loader);
        for (const QString& part : {pack, viewer}) {
            TFileStream source(part, fmOpenRead);
            AppendLE32(target, uint32_t(source.Size()));
            target.CopyFrom(source, source.Size());
        }
    });
}
