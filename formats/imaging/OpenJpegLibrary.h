#pragma once
// OpenJPEG, kept in a module of its own ("pixvale_openjpeg.so") so that
// libopenjp2 is mapped with the first JPEG 2000 picture read or written, never
// at start-up. The module hands out the functions of OpenJPEG that the JPEG 2000
// format calls; the types and constants come from OpenJPEG's header.

#include <openjpeg.h>

struct OpenJpegLibrary {
    decltype(&opj_create_decompress) create_decompress;
    decltype(&opj_create_compress) create_compress;
    decltype(&opj_destroy_codec) destroy_codec;
    decltype(&opj_set_info_handler) set_info_handler;
    decltype(&opj_set_warning_handler) set_warning_handler;
    decltype(&opj_set_error_handler) set_error_handler;
    decltype(&opj_has_thread_support) has_thread_support;
    decltype(&opj_codec_set_threads) codec_set_threads;
    decltype(&opj_stream_create) stream_create;
    decltype(&opj_stream_destroy) stream_destroy;
    decltype(&opj_stream_set_read_function) stream_set_read_function;
    decltype(&opj_stream_set_write_function) stream_set_write_function;
    decltype(&opj_stream_set_skip_function) stream_set_skip_function;
    decltype(&opj_stream_set_seek_function) stream_set_seek_function;
    decltype(&opj_stream_set_user_data) stream_set_user_data;
    decltype(&opj_stream_set_user_data_length) stream_set_user_data_length;
    decltype(&opj_image_create) image_create;
    decltype(&opj_image_destroy) image_destroy;
    decltype(&opj_set_default_decoder_parameters) set_default_decoder_parameters;
    decltype(&opj_setup_decoder) setup_decoder;
    decltype(&opj_read_header) read_header;
    decltype(&opj_decode) decode;
    decltype(&opj_end_decompress) end_decompress;
    decltype(&opj_set_default_encoder_parameters) set_default_encoder_parameters;
    decltype(&opj_setup_encoder) setup_encoder;
    decltype(&opj_start_compress) start_compress;
    decltype(&opj_encode) encode;
    decltype(&opj_end_compress) end_compress;
};

// The library, the module loaded on first use. Raises
// Exception("The JPEG 2000 library cannot be loaded: <reason>").
const OpenJpegLibrary& OpenJpeg();

// The module's one entry: a function that takes nothing and returns the library.
#define PIXVALE_OPENJPEG_LIBRARY "PixvaleOpenJpegLibrary"
