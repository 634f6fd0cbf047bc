#pragma once
// An FFmpeg failure carried to the caller with its error code (a negative
// AVERROR value), which the AVI writer shows as eight hexadecimal digits.

#include <QString>
#include <cstdint>
#include <exception>

class MediaError : public std::exception {
public:
    explicit MediaError(int code) : code_(code) {}
    int Code() const { return code_; }
    const char* what() const noexcept override { return "media library error"; }

private:
    int code_;
};

// Raises MediaError for a negative FFmpeg result and returns any other.
inline int Checked(int result)
{
    if (result < 0)
        throw MediaError(result);
    return result;
}

// A text followed by an error code as eight upper-case hexadecimal digits
// ("Err: $" + "FFFFFFFE").
inline QString CodeText(const char* text, int code)
{
    return QLatin1String(text) + QStringLiteral("%1").arg(uint32_t(code), 8, 16, QLatin1Char('0')).toUpper();
}
