/*
 * Serialises vertex-buffer updates, indexed draws and dynamic chunks as an opcode, fixed values
 * and a payload sized by those values. Payloads take one of two forms: WriteBufferData chooses
 * between in place and chunked by size, while WriteStreamingData always chunks. The worker has to
 * read each payload with the matching call, or it loses its place in the stream.
 */
#include "Runtime/GraphicsDevice/Threaded/GfxBufferCommands.h"

#include "Runtime/GraphicsDevice/Threaded/GfxCommandWriter.h"
#include "Runtime/GraphicsDevice/VertexBufferData.h"

namespace
{
void WriteBufferCell(GfxCommandWriter& writer, void** cell)
{
    const uint64_t address = reinterpret_cast<uintptr_t>(cell);
    writer.WriteValue(&address, 8, 8);
}
} // namespace

void WriteVBOSetVertexData(GfxCommandWriter& writer, void** cell, const VertexBufferData& data)
{
    writer.WriteCommand(kGfxCmdVBOSetVertexData);
    WriteBufferCell(writer, cell);
    writer.WriteValue(&data, sizeof(data), 8);
    // The record carries bufferSize unchanged, so the reader must test the pointer, not the size,
    // to know whether a payload follows.
    if (data.buffer)
        writer.WriteBufferData(data.buffer, data.bufferSize);
}

void WriteVBOSetIndexData(GfxCommandWriter& writer, void** cell, const IndexBufferData& data)
{
    const uint32_t count = data.indices ? data.count : 0;
    writer.WriteCommand(kGfxCmdVBOSetIndexData);
    WriteBufferCell(writer, cell);
    writer.WriteValue(count);
    writer.WriteValue(data.topologyMask);
    writer.WriteBufferData(data.indices, count * 2);
}

void WriteVBODrawWithIndices(GfxCommandWriter& writer, const VBODrawCommand& draw, const uint16_t* indices)
{
    const uint32_t count = indices ? draw.values[0] : 0;
    // The caller's draw is const, so the adjusted count goes into a copy. With 36 indices the
    // record says 36 and 72 bytes follow.
    VBODrawCommand record = draw;
    record.values[0] = count;
    writer.WriteCommand(kGfxCmdVBODrawWithIndices);
    writer.WriteValue(&record, sizeof(record), 8);
    writer.WriteStreamingData(indices, count * 2);
}

void WriteVBOUnmapVertexStream(GfxCommandWriter& writer, void** cell, int stream, const void* bytes,
                               uint32_t byteSize)
{
    const VBOUnmapStreamCommand record = {cell, stream, bytes ? byteSize : 0};
    writer.WriteCommand(kGfxCmdVBOUnmapVertexStream);
    writer.WriteValue(&record, sizeof(record), 8);
    writer.WriteStreamingData(bytes, record.byteSize);
}

void WriteDynamicChunkRelease(GfxCommandWriter& writer, const DynamicChunkReleaseCommand& chunk,
                              const void* vertices, const uint16_t* indices)
{
    DynamicChunkReleaseCommand record = chunk;
    if (!vertices)
        record.vertices = 0;
    if (!indices)
        record.indices = 0;
    writer.WriteCommand(kGfxCmdDynamicVBOChunkRelease);
    writer.WriteValue(&record, sizeof(record), 4);
    // The vertex block is written even for 0 bytes, but the index block is left out when there are
    // no indices, so the reader must test the index count first. A stride of 24 with 4 vertices
    // and 6 indices gives 96 and then 12 bytes.
    writer.WriteStreamingData(vertices, record.stride * record.vertices);
    if (record.indices)
        writer.WriteStreamingData(indices, record.indices * 2);
    writer.Submit();
}
