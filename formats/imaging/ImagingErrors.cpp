#include "formats/imaging/ImagingTypes.h"

#include <exception>

namespace {
QString CurrentExceptionMessage()
{
    const std::exception_ptr current = std::current_exception();
    if (!current)
        return QString();
    try {
        std::rethrow_exception(current);
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}
}  // namespace

void RaiseImagingError(const QString& message)
{
    // The message is complete before the inner text is appended, so a "%" in
    // a path or in a library's text is never taken for a directive.
    const QString inner = CurrentExceptionMessage();
    if (inner.isNull())
        throw EImagingError(message);
    throw EImagingError(message + QStringLiteral(" Exception Message: ") + inner);
}

void ImagingCheck(bool condition, const char* what)
{
    if (!condition)
        throw EImagingError(QStringLiteral("Invalid argument: %1.").arg(QString::fromLatin1(what)));
}

QString PointerText(const void* pointer)
{
    return QStringLiteral("%1").arg(quintptr(pointer), 16, 16, QLatin1Char('0')).toUpper();
}
