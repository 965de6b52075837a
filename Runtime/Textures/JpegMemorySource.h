#pragma once
// A libjpeg source manager over one memory block. It never blocks: when the
// decoder wants more than the block holds it warns (premature end of data)
// and feeds an end-of-image marker, so decoding ends with what was decoded.
// The caller keeps the data alive until decoding ends.

#include <cstddef>

struct jpeg_decompress_struct;

// Installs the source; the record comes from the object's permanent pool the
// first time and is reused for later blocks on the same object.
void SetJpegMemorySource(jpeg_decompress_struct* cinfo, const unsigned char* data, size_t size);
