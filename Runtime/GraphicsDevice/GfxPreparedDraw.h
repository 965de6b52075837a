#pragma once
// Prepared draws: the fixed state of a fixed-function pass made once into a
// device-owned block (equal descriptions give the same block, so a pointer
// compare stands for the whole description), and the per-object record a
// renderer keeps and hands back every frame. A list of records goes to the
// device in one call: between two records of one list nothing else can move
// the device's state, so a record with the previous one's block and topology
// needs nothing applied or prepared again but its world matrix and mesh.

#include "Runtime/Core/Math/Vector4f.h"
#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/TextureBindingRecord.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsDevice/GraphicsDeviceFwd.h"

#include <cstdint>

class Matrix4x4f;
class VBO;

// What a block sets: no program (the fixed-function one of the device's
// state), the texture stages of combiners (null: the stages stay as they
// are, as for SetTextureCombiners) with each stage's
// resolved texture and constant colour, blend with its alpha reference,
// depth, and the channels the meshes are drawn with.
struct GfxDrawStateDesc
{
    static constexpr int kMaxStages = 4;
    const GfxBlendState* blend = nullptr;
    float alphaRef = 0.0f;
    const GfxDepthState* depth = nullptr;
    TextureCombinersHandle combiners = nullptr;
    int stageCount = 0; // entries of stages and colors in use
    TextureBindingRecord stages[kMaxStages];
    Vector4f colors[kMaxStages] = {};
    ChannelBindings channels;
};

// Made by GfxDevice::CreateDrawStateBlock and owned by that device until it
// goes; never changed after creation.
struct GfxDrawStateBlock
{
    GfxDrawStateDesc desc;
};

// One object's draw: the mesh's indices [firstIndexByte, + indexCount) of
// vbo with world as the world matrix (read at the draw, so the renderer may
// update it in place between frames).
struct GfxPreparedDraw
{
    const GfxDrawStateBlock* state = nullptr;
    VBO* vbo = nullptr;
    const Matrix4x4f* world = nullptr;
    uint32_t firstIndexByte = 0;
    uint32_t indexCount = 0;
    uint32_t vertexCount = 0;
    GfxPrimitiveType topology = kPrimitiveTriangles;
};

// Whether two descriptions set the same state (channels compared by their
// masks and sources, stages up to the count by their bytes).
bool SameDrawStateDesc(const GfxDrawStateDesc& a, const GfxDrawStateDesc& b);
