/*
 * Keeps an error's text both as a QString and as UTF-8 that what() can point into, and checks
 * picture sizes.
 */
#include "platform/core/SysUtils.h"

Exception::Exception(const QString& message) : message_(message), utf8_(message.toUtf8()) {}

QString MessageOf(const std::exception& error)
{
    const auto* platformError = dynamic_cast<const Exception*>(&error);
    return platformError ? platformError->Message() : QString::fromUtf8(error.what());
}

void CheckPixelCount(long long width, long long height)
{
    if (width < 0 || height < 0)
        throw EOutOfResources(QStringLiteral("Invalid picture size %1 x %2").arg(width).arg(height));
    // Dividing avoids an overflowing product; a zero width skips the division and passes.
    if (width != 0 && height > MaxPixelCount / width)
        throw EOutOfResources(QStringLiteral("Picture of %1 x %2 pixels is too large").arg(width).arg(height));
}
