#include "platform/core/SafeWrite.h"

#include "platform/core/Paths.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"

#include <QFileInfo>
#include <QSaveFile>

namespace {

// A stream over a QFileDevice that may only append, as a fresh output file does.
class DeviceStream : public TStream {
public:
    explicit DeviceStream(QFileDevice& device) : device_(device) {}
    int64_t Read(void*, int64_t) override { return 0; }
    int64_t Write(const void* buffer, int64_t count) override
    {
        const qint64 n = count > 0 ? device_.write(static_cast<const char*>(buffer), count) : 0;
        return n < 0 ? 0 : n;
    }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override
    {
        const int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? device_.pos() : device_.size();
        device_.seek(std::max<int64_t>(0, base + offset));
        return device_.pos();
    }
    int64_t Size() override { return device_.size(); }
    void SetSize(int64_t size) override
    {
        if (!device_.resize(size))
            throw EWriteError(QStringLiteral("Stream write error"));
    }

private:
    QFileDevice& device_;
};

} // namespace

void ReplaceFile(const QString& drivePath, const std::function<void(TStream&)>& write)
{
    QString native = ToNativePath(drivePath);
    const QFileInfo info(native);
    if (info.isSymLink())
        native = info.symLinkTarget();

    const QFileInfo folder(QFileInfo(native).absolutePath());
    if (folder.isDir() && folder.isWritable()) {
        QSaveFile out(native);
        if (!out.open(QIODevice::WriteOnly))
            throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(drivePath, out.errorString()));
        DeviceStream stream(out);
        write(stream);  // an exception leaves the old file alone: QSaveFile discards
        const bool existed = QFileInfo::exists(native);
        const QFileDevice::Permissions mode = existed ? QFile::permissions(native) : QFileDevice::Permissions();
        if (existed)
            out.setPermissions(mode);
        if (!out.commit())
            throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(drivePath, out.errorString()));
        return;
    }

    QFile out(native);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(drivePath, out.errorString()));
    DeviceStream stream(out);
    write(stream);
    if (!out.flush() || out.error() != QFileDevice::NoError)
        throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(drivePath, out.errorString()));
}
