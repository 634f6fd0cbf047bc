#pragma once
// The boundary between C++ and libjpeg. libjpeg reports a fatal error by
// calling error_exit, which must not return: it formats the message and jumps
// back into JpegProtected, which reports the failure; the caller then raises a
// C++ error with libjpeg's message code and text. Warnings and trace messages
// are not shown: a damaged or truncated file decodes as far as it goes.

#include "platform/core/Limits.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

inline void JpegErrorExit(j_common_ptr info)
{
    auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

inline void JpegSilentMessage(j_common_ptr, int) {}

// Attaches the manager to a decompressor or compressor record.
inline jpeg_error_mgr* JpegAttachErrors(JpegErrorManager& manager)
{
    jpeg_error_mgr* errors = jpeg_std_error(&manager.pub);
    manager.pub.error_exit = JpegErrorExit;
    manager.pub.emit_message = JpegSilentMessage;
    manager.message[0] = 0;
    return errors;
}

// Runs libjpeg calls with their failures coming back here: false when one
// failed. The step holds libjpeg calls and plain arithmetic only (nothing that
// raises, no object with a destructor), because the jump back skips its frames.
template <class Step>
bool JpegProtected(JpegErrorManager& errors, const Step& step)
{
    if (setjmp(errors.jump))
        return false;
    step();
    return true;
}

// A libjpeg decompressor or compressor with its error manager. It is made
// before any setjmp and releases libjpeg's state when it goes, whichever way
// the work ends: a return, a raised error or a failure inside libjpeg.
template <class Info, void (*Destroy)(Info*)>
class JpegCodec {
public:
    JpegCodec() { info.err = JpegAttachErrors(errors); }
    ~JpegCodec() { Destroy(&info); }  // harmless on a state that was never created
    JpegCodec(const JpegCodec&) = delete;
    JpegCodec& operator=(const JpegCodec&) = delete;

    Info info{};
    JpegErrorManager errors{};
};

// True when heldBytes of a JPEG whose header info has read could code every
// block of its picture; arithmetic coding has no small bound.
inline bool JpegBytesCanCode(const jpeg_decompress_struct& info, int64_t heldBytes)
{
    return limits::DataCanFill(int64_t(info.image_width) * info.image_height, heldBytes,
                               info.arith_code ? limits::UnboundedExpansion : limits::JpegHuffmanExpansion);
}
