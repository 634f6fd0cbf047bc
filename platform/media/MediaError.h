#pragma once
// An FFmpeg failure carried to the caller with its error code (a negative
// AVERROR value), which the AVI writer shows as eight hexadecimal digits.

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
