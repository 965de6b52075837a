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
    uint32_t halfFloatType = 0; // the caps' at the list's start
    uint32_t drawCalls = 0;
    uint32_t triangles = 0;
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
// BeforeFullPreparedDraw (undoes what the fast draws left bound). Mesh has
// BeginPreparedList (fills the list's facts) and DrawWorldMoved.
template <class Device, class Mesh>
void DrawPreparedListGLES(Device& device, DeviceStateGLES20& state, const GfxPreparedDraw* draws, size_t count)
{
    PreparedListGLES list;
    Mesh::BeginPreparedList(list);
    const GfxDrawStateBlock* applied = nullptr;
    GfxPrimitiveType appliedTopology = kPrimitiveTriangles;
    bool warm = false; // the previous record's preparation holds for the next one
    for (size_t i = 0; i < count; ++i)
    {
        const GfxPreparedDraw& draw = draws[i];
        if (!draw.state || !draw.vbo || !draw.world)
            continue;
        Mesh& mesh = static_cast<Mesh&>(*draw.vbo);
        if (warm && draw.state == applied && draw.topology == appliedTopology)
        {
            state.worldMatrix = *draw.world;
            state.matrixDirty |= kWorldMatrixDirtyGLES20 | kMVPMatrixDirtyGLES20;
            if (mesh.DrawWorldMoved(list, *draw.state, draw.firstIndexByte, draw.indexCount, draw.topology,
                                    draw.vertexCount))
                continue;
        }
        device.BeforeFullPreparedDraw();
        if (draw.state != applied)
            device.ApplyDrawStateBlock(*draw.state);
        device.SetWorldMatrix(*draw.world);
        state.prepared.valid = false;
        mesh.Mesh::Draw(draw.state->desc.channels, draw.firstIndexByte, draw.indexCount, draw.topology, 0,
                        draw.vertexCount);
        applied = draw.state;
        appliedTopology = draw.topology;
        // Texgen inputs would change the attributes per mesh, and quads are
        // drawn converted: full path. The fast draws take the topology as
        // checked here.
        warm = state.prepared.valid && !state.program &&
               (state.activeUnitCount == 0 || (state.texGenPositionMask | state.texGenNormalMask) == 0) &&
               draw.topology >= 0 && draw.topology < kPrimitiveTypeCount && draw.topology != kPrimitiveQuads;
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
