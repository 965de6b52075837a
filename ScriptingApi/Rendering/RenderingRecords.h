#pragma once
// The value records and enumerations the rendering classes exchange with the
// engine. Each record has the native layout field for field (checked by
// static_assert); enumerations cross internal calls as their int32 value.
// Kept together: none has behaviour beyond its fields but BoneWeight.

#include "Platform/Aotrun/Managed.h"
#include "ScriptingApi/Math/Color.h"
#include "ScriptingApi/Math/Color32.h"
#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Math/Vector3.h"

namespace KeltoEngine
{
class Texture;
class Material;

// The engine's texture-format numbering (only the script-visible values).
KELTO_ENUM(TextureFormat, int32_t, Alpha8 = 1, ARGB4444 = 2, RGB24 = 3, RGBA32 = 4, ARGB32 = 5, RGB565 = 7,
           DXT1 = 10, DXT5 = 12, RGBA4444 = 13, BGRA32 = 14)
// 0 repeats the texture, 1 clamps it to its edges.
KELTO_ENUM(TextureWrapMode, int32_t, Repeat = 0, Clamp = 1)
KELTO_ENUM(ScreenOrientation, int32_t, Unknown = 0, Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 3,
           LandscapeRight = 4, AutoRotation = 5)

struct Resolution
{
    KELTO_VALUE_STRUCT(Resolution)
    KELTO_FIELD(private, int32_t, m_Width);
    KELTO_FIELD(private, int32_t, m_Height);
    KELTO_FIELD(private, int32_t, m_RefreshRate);

public:
    int32_t get_width() const { return m_Width; }
    void set_width(int32_t value) { m_Width = value; }
    int32_t get_height() const { return m_Height; }
    void set_height(int32_t value) { m_Height = value; }
    // Frames per second.
    int32_t get_refreshRate() const { return m_RefreshRate; }
    void set_refreshRate(int32_t value) { m_RefreshRate = value; }
};
static_assert(sizeof(Resolution) == 12);

// The skinning influence of up to four bones on one vertex. == compares the
// indices exactly and the weights as an approximate Vector4; Equals is exact.
struct BoneWeight
{
    KELTO_VALUE_STRUCT(BoneWeight)
    KELTO_FIELD(private, float, m_Weight0);
    KELTO_FIELD(private, float, m_Weight1);
    KELTO_FIELD(private, float, m_Weight2);
    KELTO_FIELD(private, float, m_Weight3);
    KELTO_FIELD(private, int32_t, m_BoneIndex0);
    KELTO_FIELD(private, int32_t, m_BoneIndex1);
    KELTO_FIELD(private, int32_t, m_BoneIndex2);
    KELTO_FIELD(private, int32_t, m_BoneIndex3);

    KELTO_METHOD(public, int32_t, GetHashCode, ());
    KELTO_METHOD(public, bool, Equals, (Aotrun::Ref<System::Object> other));

public:
    float get_weight0() const { return m_Weight0; }
    void set_weight0(float value) { m_Weight0 = value; }
    float get_weight1() const { return m_Weight1; }
    void set_weight1(float value) { m_Weight1 = value; }
    float get_weight2() const { return m_Weight2; }
    void set_weight2(float value) { m_Weight2 = value; }
    float get_weight3() const { return m_Weight3; }
    void set_weight3(float value) { m_Weight3 = value; }
    int32_t get_boneIndex0() const { return m_BoneIndex0; }
    void set_boneIndex0(int32_t value) { m_BoneIndex0 = value; }
    int32_t get_boneIndex1() const { return m_BoneIndex1; }
    void set_boneIndex1(int32_t value) { m_BoneIndex1 = value; }
    int32_t get_boneIndex2() const { return m_BoneIndex2; }
    void set_boneIndex2(int32_t value) { m_BoneIndex2 = value; }
    int32_t get_boneIndex3() const { return m_BoneIndex3; }
    void set_boneIndex3(int32_t value) { m_BoneIndex3 = value; }
};
static_assert(sizeof(BoneWeight) == 32);
bool operator==(const BoneWeight& a, const BoneWeight& b);
inline bool operator!=(const BoneWeight& a, const BoneWeight& b) { return !(a == b); }

// One legacy particle (the native emitter keeps the colour as four bytes).
struct Particle
{
    KELTO_VALUE_STRUCT(Particle)
    KELTO_FIELD(public, Vector3, position);
    KELTO_FIELD(public, Vector3, velocity);
    KELTO_FIELD(public, float, size);
    KELTO_FIELD(public, float, rotation);
    KELTO_FIELD(public, float, angularVelocity);
    KELTO_FIELD(public, float, energy);
    KELTO_FIELD(public, float, startEnergy);
    KELTO_FIELD(public, Color, color);
};
static_assert(sizeof(Particle) == 60);

// What Graphics.DrawTexture draws: a rectangle in GUI pixels, a part of the
// texture in normalised coordinates, nine-slice borders in texels (all 0:
// one quad), a vertex colour and a material (null: the GUI's default).
struct InternalDrawTextureArguments
{
    KELTO_VALUE_STRUCT(InternalDrawTextureArguments)
    KELTO_FIELD(public, Rect, screenRect);
    KELTO_FIELD(public, Aotrun::Ref<Texture>, texture);
    KELTO_FIELD(public, Rect, sourceRect);
    KELTO_FIELD(public, int32_t, leftBorder);
    KELTO_FIELD(public, int32_t, rightBorder);
    KELTO_FIELD(public, int32_t, topBorder);
    KELTO_FIELD(public, int32_t, bottomBorder);
    KELTO_FIELD(public, Color32, color);
    KELTO_FIELD(public, Aotrun::Ref<Material>, material);
};
static_assert(offsetof(InternalDrawTextureArguments, texture) == 16);
static_assert(offsetof(InternalDrawTextureArguments, sourceRect) == 24);
static_assert(offsetof(InternalDrawTextureArguments, color) == 56);
static_assert(offsetof(InternalDrawTextureArguments, material) == 64);

// A display's render buffer: an int32 the display calls leave 0, then the
// platform's buffer pointer.
struct RenderBuffer
{
    KELTO_VALUE_STRUCT(RenderBuffer)
    KELTO_FIELD(internal, int32_t, m_RenderTextureInstanceID);
    KELTO_FIELD(internal, void*, m_BufferPtr);
};
static_assert(sizeof(RenderBuffer) == 16);
} // namespace KeltoEngine

KELTO_VALUE_TYPE(KeltoEngine::TextureFormat)
KELTO_VALUE_TYPE(KeltoEngine::TextureWrapMode)
KELTO_VALUE_TYPE(KeltoEngine::ScreenOrientation)
