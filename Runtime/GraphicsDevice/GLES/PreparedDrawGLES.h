#pragma once
// The prepared-draw list of both GLES devices. A record whose block and
// topology equal the previous record's, after a full preparation that left
// the fixed-function program and its inputs in place, only moves the world
// matrix and draws its mesh (Mesh::DrawWorldMoved); every other record goes
// through the block's setters and the mesh's ordinary Draw. Nothing outside
// the list runs between its records, so no cache here outlives one call.
//
// GL thread only.

#include "Runtime/GraphicsDevice/GLES/DeviceStateGLES20.h"
#include "Runtime/GraphicsDevice/GLES/VertexAttributesGLES20.h"
#include "Runtime/GraphicsDevice/GfxDeviceStats.h"
#include "Runtime/GraphicsDevice/GfxPreparedDraw.h"
#include "Runtime/GraphicsDevice/VBO.h"

#include <cstddef>
#include <cstdint>

// What holds for a whole list, found once, and the fast draws' counts,
// added to the frame's statistics once at its end (nothing reads them
// between two records).
struct PreparedListGLES
{
    uint64_t contextSerial = 0; // the current context's (0: none)
    uint32_t poolFrame = 0;     // the buffer pool's (ES 3.0)
    // The topology of the run of fast draws being drawn: read from here by
    // each record rather than kept in a register across the GL calls.
    GfxPrimitiveType runTopology = kPrimitiveTriangles;
    uint32_t drawCalls = 0;
    uint32_t triangles = 0;
    // Between the sums: GCC made the two adjacent ones a vector add, several
    // moves slower than two scalar adds.
    uint32_t halfFloatType = 0; // the caps' at the list's start
    uint32_t vertices = 0;

    void Count(GfxPrimitiveType topology, uint32_t indexCount, uint32_t vertexCount)
    {
        drawCalls += 1;
        // Triangle lists first: the common case without the table.
        triangles += topology == kPrimitiveTriangles ? indexCount / 3
                                                     : uint32_t(CountTrianglesGLES20(topology, int(indexCount)));
        vertices += vertexCount;
    }
};

// Device: the concrete (final) device, so its calls are direct; it has
// BeforeFullPreparedDraw (undoes what the fast draws left bound). State is
// its state record. Mesh has BeginPreparedList (fills the list's facts) and
// DrawWorldMoved, handed the list's device and state (the ones whose
// preparation holds) and the record, whose fields it reads again after its
// GL calls rather than keeping them across them.
template <class Device, class State, class Mesh>
void DrawPreparedListGLES(Device& device, State& state, const GfxPreparedDraw* draws, size_t count)
{
    PreparedListGLES list;
    Mesh::BeginPreparedList(list);
    const GfxPreparedDraw* draw = draws;
    const GfxPreparedDraw* const end = draws + count;
    const GfxDrawStateBlock* applied = nullptr;
    while (draw != end)
    {
        if (!draw->state || !draw->vbo || !draw->world)
        {
            ++draw;
            continue;
        }
        device.BeforeFullPreparedDraw();
        if (draw->state != applied)
            device.ApplyDrawStateBlock(*draw->state);
        device.SetWorldMatrix(*draw->world);
        state.prepared.valid = false;
        static_cast<Mesh&>(*draw->vbo)
            .Mesh::Draw(draw->state->desc.channels, draw->firstIndexByte, draw->indexCount, draw->topology, 0,
                        draw->vertexCount);
        applied = draw->state;
        const GfxPrimitiveType topology = draw->topology;
        list.runTopology = topology;
        ++draw;
        // Texgen inputs would change the attributes per mesh, and quads are
        // drawn converted: full path. The fast draws take the topology as
        // checked here.
        if (!state.prepared.valid || state.program ||
            (state.activeUnitCount != 0 && (state.texGenPositionMask | state.texGenNormalMask) != 0) ||
            topology < 0 || topology >= kPrimitiveTypeCount || topology == kPrimitiveQuads)
            continue;
        // The run of records the preparation holds for (their block and
        // topology); one its mesh cannot draw so goes the full path above.
        // A loop of its own, so that little stays live across its GL calls.
        for (; draw != end; ++draw)
        {
            if (!draw->state || !draw->vbo || !draw->world)
                continue;
            if (draw->state != applied || draw->topology != list.runTopology)
                break;
            state.worldMatrix = *draw->world;
            state.matrixDirty |= kWorldMatrixDirtyGLES20 | kMVPMatrixDirtyGLES20;
            if (!static_cast<Mesh&>(*draw->vbo).DrawWorldMoved(list, device, state, *draw))
                break;
        }
    }
    device.BeforeFullPreparedDraw();
    if (list.drawCalls != 0)
    {
        GfxDrawStats& stats = device.GetFrameStats().draw;
        stats.drawCalls += int(list.drawCalls);
        stats.triangles += int(list.triangles);
        stats.primitives += int(list.triangles);
        stats.vertices += int(list.vertices);
    }
}
