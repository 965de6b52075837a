/*
 * Packs files into one web stream: a big-endian header, then a payload made of a directory and the
 * file bytes, optionally LZMA-compressed. BuildWebStream collects the builder's files and hands
 * them to WriteWebStreamBytes, which builds the payload first, since the level table and the size
 * fields depend on it. Sizes not known while the header is being written get a zero placeholder
 * and are patched later. EncodeLzmaPayload produces the compressed body with its own small header.
 * ComputeWebStreamFilesCrc works on the file contents alone, apart from the packing.
 */
#include "Tools/DataBuilder/WebStreamWriter.h"

#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataBuilderOutput.h"

#include <lzma.h>
#include <zlib.h>

namespace
{
// Appends the highest byte first: 0x01020304 becomes 01 02 03 04.
void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value >> 24));
    out.push_back(uint8_t(value >> 16));
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

// Strings carry no length; a zero byte ends them.
void PutString(std::vector<uint8_t>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

// Overwrites four bytes already in place, in PutU32's byte order. There is no bounds check, so at
// must come from an earlier PutU32.
void SetU32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    out[at] = uint8_t(value >> 24);
    out[at + 1] = uint8_t(value >> 16);
    out[at + 2] = uint8_t(value >> 8);
    out[at + 3] = uint8_t(value);
}
} // namespace

bool EncodeLzmaPayload(const std::vector<uint8_t>& bytes, uint32_t preset, uint32_t dictionarySize,
                       std::vector<uint8_t>& out, std::string& error)
{
    lzma_options_lzma options;
    // This call returns true when the preset is not supported.
    if (lzma_lzma_preset(&options, preset))
    {
        error = "unsupported LZMA preset";
        return false;
    }
    // An explicit size is used as it is. Otherwise the preset's dictionary shrinks to the input,
    // but not below the library's minimum: 100000 bytes give a dictionary of 100000, and 1000
    // bytes give LZMA_DICT_SIZE_MIN.
    if (dictionarySize != 0)
        options.dict_size = dictionarySize;
    else if (bytes.size() < options.dict_size)
        options.dict_size = bytes.size() < LZMA_DICT_SIZE_MIN ? LZMA_DICT_SIZE_MIN : static_cast<uint32_t>(bytes.size());
    // The decoded size is stored in the header: no end marker.
    options.ext_flags = 0;
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    uint8_t props[5];
    // The properties are encoded under the plain LZMA1 filter but from the same options, and only
    // after dict_size is settled, so the header names the dictionary the encoder really uses.
    lzma_filter propsFilter = {LZMA_FILTER_LZMA1, &options};
    if (lzma_properties_encode(&propsFilter, props) != LZMA_OK)
    {
        error = "LZMA properties could not be encoded";
        return false;
    }
    out.assign(props, props + 5);
    const uint64_t size = bytes.size();
    // Lowest byte first, unlike PutU32: a size of 300 is stored as 2C 01 and six zeros. With the
    // five property bytes this makes the 13-byte header, which the raw encoder does not write
    // itself.
    for (int i = 0; i < 8; ++i)
        out.push_back(uint8_t(size >> (8 * i)));

    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&stream, filters) != LZMA_OK)
    {
        error = "LZMA encoder could not be set up";
        return false;
    }
    stream.next_in = bytes.data();
    stream.avail_in = bytes.size();
    uint8_t buffer[65536];
    lzma_ret result;
    // All input is already present, so each call asks to finish. LZMA_OK means more output is
    // waiting for a fresh buffer; LZMA_STREAM_END ends the loop as success, and any other result
    // as failure.
    do
    {
        stream.next_out = buffer;
        stream.avail_out = sizeof(buffer);
        result = lzma_code(&stream, LZMA_FINISH);
        out.insert(out.end(), buffer, buffer + (sizeof(buffer) - stream.avail_out));
    } while (result == LZMA_OK);
    // Frees the encoder's memory before the result is examined, so both outcomes release it.
    lzma_end(&stream);
    if (result != LZMA_STREAM_END)
    {
        error = "LZMA encoding failed";
        return false;
    }
    return true;
}

// Chains one CRC through the files, giving the same value as a CRC over their bytes joined
// together. Names and the directory do not count.
uint32_t ComputeWebStreamFilesCrc(const std::vector<WebStreamWriterFile>& files)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    for (const WebStreamWriterFile& file : files)
    {
        // A null buffer would restart the CRC.
        if (!file.bytes.empty())
            crc = crc32(crc, file.bytes.data(), static_cast<uInt>(file.bytes.size()));
    }
    return static_cast<uint32_t>(crc);
}

// Builds payload, level ends, body and header in that order. An empty result means failure, since
// a successful one holds at least the header.
std::vector<uint8_t> WriteWebStreamBytes(const WebStreamWriterContents& contents, std::string* error,
                                         WebStreamWriterLayout* layout)
{
    // Payload: the directory, then the files in order.
    size_t directorySize = 4;
    // Per file: the name, its zero byte and two 32-bit words. The total is needed up front because
    // the directory stores offsets from the payload start. Files "a" (10 bytes) and "bc" (5 bytes)
    // give 4 + 10 + 11 = 25, so they start at 25 and 35 and the payload ends at 40.
    for (const WebStreamWriterFile& file : contents.files)
        directorySize += file.name.size() + 1 + 8;
    std::vector<uint8_t> payload;
    std::vector<size_t> offsets;
    PutU32(payload, static_cast<uint32_t>(contents.files.size()));
    size_t offset = directorySize;
    for (const WebStreamWriterFile& file : contents.files)
    {
        PutString(payload, file.name);
        PutU32(payload, static_cast<uint32_t>(offset));
        PutU32(payload, static_cast<uint32_t>(file.bytes.size()));
        offsets.push_back(offset);
        offset += file.bytes.size();
    }
    for (const WebStreamWriterFile& file : contents.files)
        payload.insert(payload.end(), file.bytes.begin(), file.bytes.end());

    // Level ends count uncompressed payload bytes, whether or not the payload is compressed
    // afterwards.
    std::vector<uint32_t> levelEnds;
    if (contents.levelFileCounts.empty())
        levelEnds.push_back(static_cast<uint32_t>(payload.size()));
    else
    {
        size_t file = 0;
        for (uint32_t count : contents.levelFileCounts)
        {
            // The counts add up across levels. In the example above, counts {1, 1} give ends 35
            // and 40; a leading 0 gives 25, the directory alone. A sum past the last file is held
            // to the payload's end.
            file += count;
            const size_t end = file == 0 ? directorySize
                               : file >= offsets.size() ? payload.size()
                                                        : offsets[file];
            levelEnds.push_back(static_cast<uint32_t>(end));
        }
    }

    std::vector<uint8_t> body;
    if (contents.compressed)
    {
        std::string encodeError;
        if (!EncodeLzmaPayload(payload, contents.lzmaPreset, contents.dictionarySize, body, encodeError))
        {
            if (error)
                *error = encodeError;
            return {};
        }
    }
    else
        body = payload;

    std::vector<uint8_t> out;
    PutString(out, contents.compressed ? "KeltoWeb" : "KeltoRaw");
    PutU32(out, contents.streamVersion);
    PutString(out, contents.playerVersion);
    PutString(out, contents.engineVersion);
    PutU32(out, contents.spareSize);
    const size_t headerSizeAt = out.size();
    PutU32(out, 0);
    PutU32(out, contents.levelsBeforeStreaming);
    PutU32(out, static_cast<uint32_t>(levelEnds.size()));
    const size_t levelTableAt = out.size();
    for (uint32_t end : levelEnds)
    {
        PutU32(out, end); // stored, never read back
        PutU32(out, end);
    }
    // 0 can mean "no such field" because the signature string always comes before it.
    size_t completeSizeAt = 0;
    if (contents.streamVersion >= 2)
    {
        completeSizeAt = out.size();
        PutU32(out, 0);
        if (contents.streamVersion > 2)
            PutU32(out, 0);
    }
    out.insert(out.end(), contents.extraHeaderBytes, 0);
    // Taken after the extra bytes, so the stored header size includes them and points at the first
    // body byte.
    const size_t headerSize = out.size();
    SetU32(out, headerSizeAt, static_cast<uint32_t>(headerSize));
    if (completeSizeAt)
        SetU32(out, completeSizeAt, static_cast<uint32_t>(headerSize + body.size()));
    out.insert(out.end(), body.begin(), body.end());

    // Filled only on success, and last, because the payload is moved out here.
    if (layout)
    {
        layout->headerSize = headerSize;
        layout->completeSizeOffset = completeSizeAt;
        layout->levelTableOffset = levelTableAt;
        layout->payload = std::move(payload);
        layout->fileOffsets = offsets;
    }
    return out;
}

bool BuildWebStream(DataBuilder& builder, bool compressed, std::vector<uint8_t>& bytes, std::string& error)
{
    WebStreamWriterContents contents;
    contents.compressed = compressed;
    std::vector<DataBuilderOutputFile> files;
    if (!builder.BuildAllFiles(files))
    {
        error = builder.GetError();
        return false;
    }
    // Names and bytes are moved, not copied, which leaves the entries of files hollow; files is
    // not used again.
    for (DataBuilderOutputFile& file : files)
        contents.files.push_back({std::move(file.name), std::move(file.bytes)});
    bytes = WriteWebStreamBytes(contents, &error);
    return !bytes.empty();
}
