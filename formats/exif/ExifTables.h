#pragma once
// The constant tag tables of the EXIF walker: one table for IFD0, the EXIF,
// interoperability and thumbnail directories, one for the GPS directory.

#include "formats/exif/ExifTags.h"

// The row of a tag number, or nullptr.
const TTagRow* FindExifRow(uint16_t tag);
const TTagRow* FindGpsRow(uint16_t tag);
