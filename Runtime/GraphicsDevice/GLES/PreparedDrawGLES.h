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
#include "Runtime/GraphicsDevice/GfxPreparedDraw.h"
#include "Runtime/GraphicsDevice/VBO.h"

#include <cstddef>

// Device: the concrete (final) device, so its calls are direct; it has
// BeforeFullPreparedDraw (undoes what the fast draws left bound).
template <class Device, class Mesh>
void DrawPreparedListGLES(Device& device, DeviceStateGLES20& state, const GfxPreparedDraw* draws, size_t count)
{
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
            if (mesh.DrawWorldMoved(*draw.state, draw.firstIndexByte, draw.indexCount, draw.topology,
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
        // Texgen inputs would change the attributes per mesh: full path.
        warm = state.prepared.valid && !state.program &&
               (state.activeUnitCount == 0 || (state.texGenPositionMask | state.texGenNormalMask) == 0);
    }
    device.BeforeFullPreparedDraw();
}
