// OpenJPEG's functions for the JPEG 2000 format, built as the module
// "pixvale_openjpeg.so".

#include "formats/imaging/OpenJpegLibrary.h"

#include <QtGlobal>

// The C linkage keeps the exported symbol unmangled, so it can be looked up in the module by its
// plain name.
extern "C" Q_DECL_EXPORT const OpenJpegLibrary* PixvaleOpenJpegLibrary()
{
    // The initialisers are matched by position, so their order must follow the fields of
    // OpenJpegLibrary. The info, warning and error handler setters share one signature, so
    // swapping them would still compile.
    static const OpenJpegLibrary library{
        &opj_create_decompress,
        &opj_create_compress,
        &opj_destroy_codec,
        &opj_set_info_handler,
        &opj_set_warning_handler,
        &opj_set_error_handler,
        &opj_has_thread_support,
        &opj_codec_set_threads,
        &opj_stream_create,
        &opj_stream_destroy,
        &opj_stream_set_read_function,
        &opj_stream_set_write_function,
        &opj_stream_set_skip_function,
        &opj_stream_set_seek_function,
        &opj_stream_set_user_data,
        &opj_stream_set_user_data_length,
        &opj_image_create,
        &opj_image_destroy,
        &opj_set_default_decoder_parameters,
        &opj_setup_decoder,
        &opj_read_header,
        &opj_decode,
        &opj_end_decompress,
        &opj_set_default_encoder_parameters,
        &opj_setup_encoder,
        &opj_start_compress,
        &opj_encode,
        &opj_end_compress,
    };
    // The table is static, so the pointer outlives the call.
    return &library;
}
