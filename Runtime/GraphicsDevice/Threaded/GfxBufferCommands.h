#pragma once
// The records of the threaded vertex-buffer commands and the writers of those
// with a payload, shared by the client-side buffers and the render worker.
// Every command names its buffer by the real-VBO cell, which the worker fills
// on CreateVBO:
//   VBOSetVertexData   [A8 cell] [A8 88 VertexBufferData] D(its byte size)
//                      when its data pointer is not null
//   VBOSetIndexData    [A8 cell] [A4 count] [A4 topology mask] D(count x 2)
//   VBODrawWithIndices [A8 72 VBODrawCommand] then the indices streamed
//   VBOUnmapVertexStream [A8 16] then the stream's bytes streamed
//   DynamicVBOChunkRelease [A4 20] then the vertices and (when written) the
//                      indices streamed

#include "Runtime/GraphicsDevice/ChannelBindings.h"

#include <cstdint>

class GfxCommandWriter;
struct IndexBufferData;
struct VertexBufferData;

// VBODraw: values are first index byte, index count, topology, first vertex,
// vertex count. VBODrawWithIndices: index count, topology, range begin,
// range end, vertex count.
struct VBODrawCommand
{
    void** cell;
    ChannelBindings channels;
    uint32_t values[5];
    uint32_t pad;
};
static_assert(sizeof(VBODrawCommand) == 72);

struct VBOUnmapStreamCommand
{
    void** cell;
    int32_t stream;
    uint32_t byteSize;
};
static_assert(sizeof(VBOUnmapStreamCommand) == 16);

// VBOSetStreamMode (stream, mode) and VBOSetDynamicIndices (flag, 0).
struct VBOCellPairCommand
{
    void** cell;
    int32_t first;
    int32_t second;
};
static_assert(sizeof(VBOCellPairCommand) == 16);

struct DynamicChunkReleaseCommand
{
    uint32_t channelMask;
    uint32_t stride;
    uint32_t vertices;
    uint32_t indices;
    uint32_t renderMode;
};
static_assert(sizeof(DynamicChunkReleaseCommand) == 20);

void WriteVBOSetVertexData(GfxCommandWriter& writer, void** cell, const VertexBufferData& data);
// Null indices travel as a count of 0.
void WriteVBOSetIndexData(GfxCommandWriter& writer, void** cell, const IndexBufferData& data);
void WriteVBODrawWithIndices(GfxCommandWriter& writer, const VBODrawCommand& draw, const uint16_t* indices);
void WriteVBOUnmapVertexStream(GfxCommandWriter& writer, void** cell, int stream, const void* bytes,
                               uint32_t byteSize);
// vertices: stride x vertices bytes; indices: indices x 2 bytes, sent only
// when indices were written. Ends submitted.
void WriteDynamicChunkRelease(GfxCommandWriter& writer, const DynamicChunkReleaseCommand& chunk,
                              const void* vertices, const uint16_t* indices);
