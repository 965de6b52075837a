/*
 * Fixes the byte layout of records that cross the command stream as raw memory. Each size
 * assertion stops the build when a field or padding change would move what follows the record in
 * the stream. The sizes of the records with pointers assume 64-bit pointers.
 */
#pragma once
// The records of the batching commands, shared by their writers and the
// render worker.

#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/VertexBufferData.h"

#include <cstdint>

struct StaticBatchMeshCommand
{
    uint32_t firstVertex;
    uint32_t vertexCount;
    IndexBufferData indices;
    uint32_t firstIndexByte;
    uint32_t indexCount;
};
static_assert(sizeof(StaticBatchMeshCommand) == 32);

struct DynamicBatchMeshCommand
{
    float matrix[16];
    VertexBufferData vertices;
    uint32_t firstVertex;
    uint32_t vertexCount;
    IndexBufferData indices;
    // Receives the firstIndexByte argument of WriteDynamicBatchMesh, so it counts bytes and not
    // indices.
    uint32_t firstIndex;
    uint32_t indexCount;
};
static_assert(sizeof(DynamicBatchMeshCommand) == 184);

struct DynamicBatchVerticesCommand
{
    float matrix[16];
    const void* vertices;
    uint32_t vertexCount;
    uint32_t vertexBytes; // the record's pad: the size of the copied vertices
    const uint16_t* indices;
    uint32_t indexCount;
    int32_t transformArgument;
};
static_assert(sizeof(DynamicBatchVerticesCommand) == 96);

struct BeginStaticBatchingCommand
{
    ChannelBindings channels;
    int32_t topology;
};
static_assert(sizeof(BeginStaticBatchingCommand) == 44);

struct BeginDynamicBatchingCommand
{
    ChannelBindings channels;
    uint32_t channelMask;
    // Channels and mask take 44 bytes; this field brings that to 48, so the 64-bit capacities are
    // aligned without hidden padding.
    uint32_t pad;
    uint64_t vertexCapacity;
    uint64_t indexCapacity;
    int32_t topology;
    int32_t pad2;
};
static_assert(sizeof(BeginDynamicBatchingCommand) == 72);

struct EndStaticBatchingCommand
{
    void* vboCell; // holds the real VBO
    float matrix[16];
    int32_t transformType;
    int32_t unused;
};
static_assert(sizeof(EndStaticBatchingCommand) == 80);
