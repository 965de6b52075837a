/*
 * Hands libjpeg the caller's whole byte range as a single buffer, so the refill callback runs only
 * when a read or skip goes past the end; it then serves the two-byte marker held in the source
 * record. The decompress object must already be created when the source is installed, because its
 * memory manager allocates the record.
 */
#include "Runtime/Textures/JpegMemorySource.h"

#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

namespace
{
// pub stays the first member, so that cinfo->src can be cast back to the whole record.
struct JpegMemorySourceRecord
{
    jpeg_source_mgr pub;
    JOCTET eoiBuffer[2];
};

void JpegMemoryInitSource(j_decompress_ptr) {}
void JpegMemoryTermSource(j_decompress_ptr) {}

boolean JpegMemoryFillInputBuffer(j_decompress_ptr cinfo)
{
    auto* source = reinterpret_cast<JpegMemorySourceRecord*>(cinfo->src);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    source->eoiBuffer[0] = JOCTET(0xFF);
    source->eoiBuffer[1] = JOCTET(JPEG_EOI);
    source->pub.next_input_byte = source->eoiBuffer;
    source->pub.bytes_in_buffer = 2;
    return TRUE;
}

void JpegMemorySkipInputData(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* source = cinfo->src;
    // With 10 bytes left, a skip of 11 uses those up, refills with the 2 marker bytes and steps
    // over one of them.
    while (size_t(count) > source->bytes_in_buffer)
    {
        count -= long(source->bytes_in_buffer);
        JpegMemoryFillInputBuffer(cinfo);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= size_t(count);
}
} // namespace

void SetJpegMemorySource(jpeg_decompress_struct* cinfo, const unsigned char* data, size_t size)
{
    if (!cinfo->src)
    {
        cinfo->src = static_cast<jpeg_source_mgr*>((*cinfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(JpegMemorySourceRecord)));
    }
    jpeg_source_mgr* source = cinfo->src;
    source->init_source = JpegMemoryInitSource;
    source->fill_input_buffer = JpegMemoryFillInputBuffer;
    source->skip_input_data = JpegMemorySkipInputData;
    source->resync_to_restart = jpeg_resync_to_restart;
    source->term_source = JpegMemoryTermSource;
    source->next_input_byte = data;
    source->bytes_in_buffer = data ? size : 0;
}
