#pragma once
// The platform's exception family. Every error a platform class raises carries a
// readable message; callers show Message() or turn it into a failure path.

#include "platform/core/Limits.h"

#include <QByteArray>
#include <QString>
#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(const QString& message);
    const QString& Message() const { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// The text of an error as the platform shows it: an Exception's message,
// else the error's own text.
QString MessageOf(const std::exception& error);

// The quiet exception: work stopped on purpose (its window is closing); the
// default error handler shows nothing for it.
class EAbort : public Exception {
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
};

// Graphics
class EInvalidGraphic : public Exception {
    using Exception::Exception;
};
class EInvalidGraphicOperation : public Exception {
    using Exception::Exception;
};
class EOutOfResources : public Exception {
    using Exception::Exception;
};
// Conversions and assignments
class EConvertError : public Exception {
    using Exception::Exception;
};
// Streams and files
class EStreamError : public Exception {
    using Exception::Exception;
};
class EFOpenError : public EStreamError {
    using EStreamError::EStreamError;
};
class EFCreateError : public EStreamError {
    using EStreamError::EStreamError;
};
class EReadError : public EStreamError {
    using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
    using EStreamError::EStreamError;
};
// Lists and indices
class EListError : public Exception {
    using Exception::Exception;
};
// A system service or helper program refused a request.
class EOSError : public Exception {
    using Exception::Exception;
};

// The platform caps the pixel count of any picture: readers and TBitmap refuse
// larger pictures with an error instead of allocating.
constexpr long long MaxPixelCount = limits::MaxPixelCount;

// Raises EOutOfResources unless width x height (computed in 64 bits) is within
// MaxPixelCount and neither side is negative.
void CheckPixelCount(long long width, long long height);
