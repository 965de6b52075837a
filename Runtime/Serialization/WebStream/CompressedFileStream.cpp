/*
 * Decodes an LZMA payload that arrives in pieces and passes the plain bytes on through
 * WriteDecompressed. The first Feed must contain the complete header, from which ReadLzmaHeader
 * sets up the liblzma decoder and one output buffer; later calls continue from the decoder's saved
 * state. Decoding ends at the size the header declares, at the stream's end or at an error.
 * Finish, Abort and the destructor all free the same resources, after which Feed ignores its
 * input. Decoders in the whole process take turns with a single shared dictionary block.
 */
#include "Runtime/Serialization/WebStream/CompressedFileStream.h"

#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <lzma.h>

#include <algorithm>
#include <cstring>

namespace
{
// Decoder result codes reported in the header error (those of the LZMA SDK).
constexpr int kLzmaErrorMemory = 2;
constexpr int kLzmaErrorUnsupported = 4;

// One 8 MiB dictionary survives from decoder to decoder: most downloads use
// that size, and allocating it anew for each would fragment the heap.
constexpr size_t kSharedDictionarySize = 8388608;
// Guards both variables below, since several streams may create or release decoders at the same
// time.
Mutex s_DictionaryMutex;
void* s_SharedDictionary = nullptr;
bool s_SharedDictionaryInUse = false;

void* AllocateForDecoder(void*, size_t count, size_t size)
{
    // The product would wrap around and yield a block smaller than asked for; null makes liblzma
    // report a memory error instead.
    if (size != 0 && count > SIZE_MAX / size)
        return nullptr;
    const size_t bytes = count * size;
    if (bytes == kSharedDictionarySize)
    {
        Mutex_AutoLock lock(s_DictionaryMutex);
        // Only one decoder at a time gets the shared block. A second one asking for the same size
        // falls through to an ordinary allocation, as does a first one whose shared allocation
        // failed.
        if (!s_SharedDictionaryInUse)
        {
            if (!s_SharedDictionary)
                s_SharedDictionary = MallocWithLabel(kSharedDictionarySize, 16, kMemFile,
                                                     kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
            if (s_SharedDictionary)
            {
                s_SharedDictionaryInUse = true;
                return s_SharedDictionary;
            }
        }
    }
    // An empty request still gets one byte, so null means only that memory ran out.
    return MallocWithLabel(bytes == 0 ? 1 : bytes, 16, kMemFile, kAllocateOptionReturnNullIfOutOfMemory, __FILE__,
                           __LINE__);
}

void FreeForDecoder(void*, void* pointer)
{
    if (!pointer)
        return;
    {
        Mutex_AutoLock lock(s_DictionaryMutex);
        // The address alone tells the shared block from ordinary ones. It is marked free but stays
        // allocated for the next decoder.
        if (pointer == s_SharedDictionary)
        {
            s_SharedDictionaryInUse = false;
            return;
        }
    }
    KELTO_FREE(kMemFile, pointer);
}

// Streams keep a pointer to this table and use it again in lzma_end, so it has to outlive every
// decoder.
const lzma_allocator s_DecoderAllocator = {&AllocateForDecoder, &FreeForDecoder, nullptr};

uint32_t ReadLittleEndian32(const uint8_t* bytes)
{
    // Built byte by byte, so the result does not depend on the machine's byte order: 00 00 01 00
    // gives 65536.
    return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24);
}

std::string HeaderErrorText(int code, const uint8_t* props)
{
    return FormatString("Invalid Kelto Web File (Couldn't Decode LZMA Header, Error %d, props: %02x%02x%02x%02x%02x)",
                        code, props[0], props[1], props[2], props[3], props[4]);
}
} // namespace

void ReleaseLzmaDictionaryBuffer()
{
    Mutex_AutoLock lock(s_DictionaryMutex);
    if (s_SharedDictionaryInUse)
        return; // a decoder still holds it; freed by nobody rather than twice
    KELTO_FREE(kMemFile, s_SharedDictionary);
    s_SharedDictionary = nullptr;
}

struct CompressedFileStream::Decoder
{
    lzma_stream stream = LZMA_STREAM_INIT;
};

CompressedFileStream::~CompressedFileStream() { ReleaseDecoder(); }

void CompressedFileStream::ReleaseDecoder()
{
    if (m_Decoder)
    {
        // lzma_end returns the decoder's memory, including the shared dictionary if it held it,
        // and must run before the stream structure is deleted. Both pointers are cleared, so a
        // later call finds nothing left to end.
        lzma_end(&m_Decoder->stream);
        KELTO_DELETE(m_Decoder, kMemFile);
        m_Decoder = nullptr;
    }
    KELTO_FREE(kMemFile, m_Output);
    m_Output = nullptr;
}

bool CompressedFileStream::ReadLzmaHeader(const uint8_t* bytes, size_t count)
{
    if (count < kLzmaHeaderSize)
    {
        m_Error = FormatString("Invalid Kelto Web File (LZMA header to short, got %d, needed %d).",
                               static_cast<int>(count), static_cast<int>(kLzmaHeaderSize));
        return false;
    }
    // The first five bytes hold the coding properties; the next four give the decoded size, lowest
    // byte first.
    m_CompleteSize = ReadLittleEndian32(bytes + 5);

    lzma_filter filters[2];
    filters[0].id = LZMA_FILTER_LZMA1;
    filters[0].options = nullptr;
    // liblzma finds the end of a filter list by this id.
    filters[1].id = LZMA_VLI_UNKNOWN;
    filters[1].options = nullptr;
    // On success liblzma allocates the options with our allocator and leaves them to the caller,
    // so every path below has to free them.
    if (lzma_properties_decode(&filters[0], &s_DecoderAllocator, bytes, 5) != LZMA_OK)
    {
        m_Error = HeaderErrorText(kLzmaErrorUnsupported, bytes);
        return false;
    }
    // Example: a header asking for 8388608 bytes with 100000 decoded bytes gets a dictionary of
    // 100000; with 1000 decoded bytes it gets liblzma's minimum of 4096.
    lzma_options_lzma* options = static_cast<lzma_options_lzma*>(filters[0].options);
    // A dictionary larger than everything decoded is never filled.
    options->dict_size = static_cast<uint32_t>(
        std::min<uint64_t>(options->dict_size, std::max<uint64_t>(m_CompleteSize, LZMA_DICT_SIZE_MIN)));
    // Tested after the reduction, so a large declared dictionary is refused only if the decoded
    // data is large as well.
    if (options->dict_size > kMaxDictionarySize)
    {
        FreeForDecoder(nullptr, options);
        m_Error = HeaderErrorText(kLzmaErrorMemory, bytes);
        return false;
    }
    // The decoded size is known: the stream must end there, with or without an end marker.
    filters[0].id = LZMA_FILTER_LZMA1EXT;
    options->ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    lzma_set_ext_size(*options, m_CompleteSize);

    m_Decoder = KELTO_NEW(Decoder, kMemFile)();
    // Has to be set before the decoder is initialised, because that call already allocates through
    // it.
    m_Decoder->stream.allocator = &s_DecoderAllocator;
    const lzma_ret result = lzma_raw_decoder(&m_Decoder->stream, filters);
    FreeForDecoder(nullptr, options);
    if (result != LZMA_OK)
    {
        ReleaseDecoder();
        m_Error = HeaderErrorText(result == LZMA_MEM_ERROR ? kLzmaErrorMemory : kLzmaErrorUnsupported, bytes);
        return false;
    }
    m_Output = static_cast<uint8_t*>(MallocWithLabel(kOutputBufferSize, 16, kMemFile,
                                                     kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (!m_Output)
    {
        ReleaseDecoder();
        m_Error = HeaderErrorText(kLzmaErrorMemory, bytes);
        return false;
    }
    // Set only once the decoder and the buffer both exist. After a failure it stays false and
    // m_Error stops further attempts.
    m_HeaderRead = true;
    return true;
}

void CompressedFileStream::Feed(const uint8_t* bytes, size_t count)
{
    if (HasError())
        return;
    if (!m_HeaderRead)
    {
        if (!ReadLzmaHeader(bytes, count))
            return;
        bytes += kLzmaHeaderSize;
        count -= kLzmaHeaderSize;
    }
    if (!m_Decoder)
        return; // finished or aborted

    while (!HasError() && !m_DecoderEnded)
    {
        const uint64_t decompressed = GetDecompressedCount();
        // Limits the output to what the header still allows: with 100000 bytes declared and 99000
        // decoded, at most 1000 more are accepted. At 0 the loop ends, and any input left over is
        // ignored.
        const size_t room = static_cast<size_t>(std::min<uint64_t>(kOutputBufferSize, m_CompleteSize - decompressed));
        if (room == 0)
            break;
        lzma_stream& stream = m_Decoder->stream;
        stream.next_in = bytes;
        stream.avail_in = count;
        stream.next_out = m_Output;
        stream.avail_out = room;
        // LZMA_RUN says that more input may follow. LZMA_BUF_ERROR only means that no progress was
        // possible, typically for lack of input, so it is not treated as damage.
        const lzma_ret result = lzma_code(&stream, LZMA_RUN);
        const size_t produced = room - stream.avail_out;
        const size_t consumed = count - stream.avail_in;
        // No break here: the last call can return bytes together with the end, and they still have
        // to be written.
        if (result == LZMA_STREAM_END)
            m_DecoderEnded = true;
        else if (result != LZMA_OK && result != LZMA_BUF_ERROR)
        {
            m_Error = "Invalid Kelto Web File (Decompression Failure).";
            break;
        }
        // There was room for output, so none means that the decoder wants more input. It keeps its
        // position for the next Feed.
        if (produced == 0)
            break;
        WriteDecompressed(produced);
        // Raised only after the write, so a thread that reads the new count with acquire order
        // also sees the effects of that write.
        m_DecompressedCount.store(decompressed + produced, std::memory_order_release);
        bytes += consumed;
        count -= consumed;
    }
}

bool CompressedFileStream::RequireLzmaHeader()
{
    // Reached when no data was ever fed. The zero length fails the size check before the null
    // pointer is read and leaves the "got 0" message as the error.
    if (!m_HeaderRead && !HasError())
        ReadLzmaHeader(nullptr, 0);
    return m_HeaderRead;
}

// m_HeaderRead stays true, so a later Feed does not take its data for a new header but stops at
// the missing decoder.
void CompressedFileStream::Finish() { ReleaseDecoder(); }

void CompressedFileStream::Abort() { ReleaseDecoder(); }
