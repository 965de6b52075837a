/*
 * Turns a screen rectangle and a texture into pixel-snapped, tinted quads and draws them once per
 * shader pass, for a scene element or for a caller of DrawGUITexture. An element keeps its own
 * property sheet and state key, which BuildMaterial makes from the cached texture size and skipped
 * mip count; RenderGUIElement rebuilds them when those values change. The free functions put the
 * texture on a material instead. Both routes meet in DrawGUITextureChunk, which records the
 * geometry before it touches the device. Element rows run upwards from the bottom edge, while the
 * free functions take y running downwards.
 */
#include "Runtime/Text/GUITexture.h"

#include "Runtime/GraphicsDevice/DynamicVBO.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PassState.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Textures/Texture.h"

#include "Runtime/Managers/BuiltinResourceManager.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/VertexBufferData.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ConversionHelpers.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MathTransfer.h"
#include "Runtime/Objects/RectfTransfer.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Shaders/FastPropertyName.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

KELTO_IMPLEMENT_OBJECT(GUITexture)

namespace
{
// Must name the same fields as GUITextureVertex, because the vertices are copied into the chunk as
// raw bytes.
constexpr uint32_t kGUITextureChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) |
                                         (1u << kShaderChannelTexCoord0);
constexpr int32_t kHiddenMaterialFlags = 13;

// The shared objects are held by instance ID, with 0 for none, so each use looks them up again and
// a material that is gone is simply created anew.
int32_t s_GUITextureMaterialID = 0;
int32_t s_GUITextureShaderOverrideID = 0;
GUITextureChunkRecord s_LastGUITextureChunk;

struct GUITextureVertex
{
    Vector3f position;
    Color32 color;
    Vector2f uv;
};
// 12 bytes of position, 4 of colour and 8 of texture coordinates; padding would shift every vertex
// after the first in the copied chunk.
static_assert(sizeof(GUITextureVertex) == 24);

// Halves go up, also below zero: 2.5 becomes 3 and -2.5 becomes -2, so the rounding does not
// change direction at the origin.
float RoundGUIPixel(float v) { return std::floor(v + 0.5f); }

int MainTexName()
{
    static FastPropertyName s_MainTexName("_MainTex");
    return s_MainTexName.index;
}

Shader* GetSharedGUITextureShader()
{
    // The override wins while its object can be found; otherwise the built-in shader is used, and
    // the result is null if that resource is absent or not a Shader.
    if (Shader* shader = PPtr<Shader>(s_GUITextureShaderOverrideID).Dereference())
        return shader;
    return dynamic_cast<Shader*>(GetBuiltinResource(ClassID::Shader, "Internal-GUITexture.shader"));
}

Kelto::Material* GetSharedGUITextureMaterial()
{
    if (Kelto::Material* material = PPtr<Kelto::Material>(s_GUITextureMaterialID).Dereference())
        return material;
    Shader* shader = GetSharedGUITextureShader();
    Kelto::Material* material = shader ? Kelto::Material::CreateMaterial(*shader, kHiddenMaterialFlags) : nullptr;
    // With no shader the ID stays 0, so the next call tries again instead of remembering the
    // failure.
    s_GUITextureMaterialID = material ? material->GetInstanceID() : 0;
    return material;
}

int32_t SkippedMipLevelsFor(const Texture& texture)
{
    // The skipped level count is a global setting, but it has no bearing on a texture that has no
    // smaller levels to fall back on.
    return texture.HasMipMaps() ? Texture::GetSkippedMipLevels() : 0;
}

// A power of two has one bit set: 64 & 63 is 0, while 100 & 99 is 96. The first test keeps out
// zero and negative sizes.
bool IsPowerOfTwo(int32_t v) { return v > 0 && (v & (v - 1)) == 0; }

// A non-power-of-two image uploaded padded to powers of two is sampled from
// its padded copy, scaled so that the image fills the coordinates 0..1.
bool GetPaddedTextureScale(const Texture& texture, int32_t width, int32_t height, Vector2f& scale)
{
    // Written before the early return, so the caller has the texture's own UV scale even when the
    // result is false.
    scale = Vector2f(texture.GetUVScaleX(), texture.GetUVScaleY());
    if (texture.GetDimension() != 2 || (IsPowerOfTwo(width) && IsPowerOfTwo(height)) ||
        texture.KeepsNonPowerOfTwoSize() || texture.GetLightmapFormat() == 6)
        return false;
    // Image and padded sizes are shifted by the same k, so both describe the largest level in use.
    // A 100x60 image in a 128x64 copy gives factors 0.78125 and 0.9375; with k = 1 the first
    // becomes 50/64. A padded size shifted down to 0 leaves the factor at 1 instead of dividing by
    // zero.
    const int32_t k = SkippedMipLevelsFor(texture);
    const int32_t glWidth = texture.GetGLWidth() >> k, glHeight = texture.GetGLHeight() >> k;
    scale.x *= glWidth >= 1 ? float(width >> k) / float(glWidth) : 1.0f;
    scale.y *= glHeight >= 1 ? float(height >> k) / float(glHeight) : 1.0f;
    return true;
}

// Binds texture to "_MainTex" of sheet with the padded-texture rule; outside
// it the scale-and-offset record becomes (1, 1, 0, 0) for an element's own
// sheet and the texture's UV scale for a material's.
void SetGUITextureOnSheet(Shadewright::PropertySheet& sheet, Texture& texture, int32_t width, int32_t height,
                          bool elementSheet)
{
    // SetTexture comes first because the entry and its scale-and-offset record are looked up under
    // the same name afterwards. If either cannot be had, the record is left alone.
    Shadewright::TexEnv* env = sheet.SetTexture(MainTexName(), &texture);
    const Shadewright::PropertySheet::TexEnvEntry* entry = sheet.GetTexEnvEntry(MainTexName());
    float* record = entry ? sheet.GetScaleOffsetVector(*entry) : nullptr;
    if (!env || !record)
        return;
    Vector2f scale;
    // In the padded case the environment is pointed at the padded copy's ID, and the record below
    // gets the same scale, so the two agree.
    if (GetPaddedTextureScale(texture, width, height, scale))
        env->SetTextureIDWithUVScale(texture.GetPaddedTextureID(), scale.x, scale.y);
    else if (elementSheet)
        scale = Vector2f(1, 1);
    record[0] = scale.x;
    record[1] = scale.y;
    record[2] = 0;
    record[3] = 0;
}

// The stored colour: "ColorRGBA" whose four floats are flagged 1, the node in flow-mapping style.
struct GUITextureColorView
{
    static constexpr const char* kTypeName = "ColorRGBA";
    static constexpr bool kMightContainPPtr = false;
    // A reference, so reading through the view writes straight into the element's colour.
    ColorRGBA& color;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        for (auto [channel, name] : {std::pair{&color.r, "r"}, {&color.g, "g"}, {&color.b, "b"}, {&color.a, "a"}})
            transfer.Transfer(*channel, name, 1);
        MathTransferDetail::MarkFlowMappingStyle(transfer);
    }
};

// Applies pass i; null when it draws nothing.
using GUITexturePassApplier = const ChannelBindings* (*)(void* context, int pass);

// A function pointer with its context lets one drawing routine serve both a material's passes and
// an element's sheet. The context is borrowed and must outlive the draw call.
struct GUITexturePasses
{
    int count = 0;
    GUITexturePassApplier apply = nullptr;
    void* context = nullptr;
};

int ActiveSubShaderOf(const Kelto::Material& material)
{
    const Shader* shader = material.GetShader();
    return shader ? shader->GetActiveSubShaderIndex() : 0;
}

const ChannelBindings* ApplyMaterialGUITexturePass(void* context, int pass)
{
    // The context must be the Kelto::Material that MaterialPasses stored; the cast does not check
    // it.
    auto* material = static_cast<Kelto::Material*>(context);
    return material->SetPass(pass, ActiveSubShaderOf(*material));
}

GUITexturePasses MaterialPasses(Kelto::Material& material)
{
    return {material.GetPassCount(), &ApplyMaterialGUITexturePass, &material};
}

// Fills one dynamic-buffer chunk and draws it once per pass.
void DrawGUITextureChunk(const GUITexturePasses& passes, const GUITextureVertex* vertices, int32_t vertexCount,
                         const uint16_t* indices, int32_t indexCount)
{
    GUITextureChunkRecord& record = s_LastGUITextureChunk;
    record.vertexCount = vertexCount;
    record.indexCount = indexCount;
    // Starting from an inverted, huge box makes the first vertex set all four bounds. This happens
    // before the device is looked up, so the record is filled even when nothing can be drawn.
    record.minX = record.minY = 1e30f;
    record.maxX = record.maxY = -1e30f;
    for (int32_t i = 0; i < vertexCount; ++i)
    {
        record.minX = std::min(record.minX, vertices[i].position.x);
        record.maxX = std::max(record.maxX, vertices[i].position.x);
        record.minY = std::min(record.minY, vertices[i].position.y);
        record.maxY = std::max(record.maxY, vertices[i].position.y);
    }
    GfxDevice* device = GetGfxDeviceNoCheck();
    DynamicVBO* vbo = device ? device->GetDynamicVBO() : nullptr;
    if (!vbo)
        return;
    for (int pass = 0; pass < passes.count; ++pass)
    {
        // The pass is applied first because it yields the channel bindings that DrawChunk needs; a
        // pass without bindings takes no chunk.
        const ChannelBindings* channels = passes.apply(passes.context, pass);
        if (!channels)
            continue;
        void* vertexOut = nullptr;
        uint16_t* indexOut = nullptr;
        // Each pass fills a chunk of its own with the same geometry. When no chunk is available,
        // the remaining passes are dropped too.
        if (!vbo->GetChunk(kGUITextureChannels, uint32_t(vertexCount), uint32_t(indexCount),
                           DynamicVBO::kDrawIndexedTriangles, &vertexOut, &indexOut))
            return;
        std::memcpy(vertexOut, vertices, size_t(vertexCount) * sizeof(GUITextureVertex));
        std::memcpy(indexOut, indices, size_t(indexCount) * 2);
        // The chunk is released with the counts actually written, after both copies and before the
        // draw that reads it.
        vbo->ReleaseChunk(uint32_t(vertexCount), uint32_t(indexCount));
        vbo->DrawChunk(*channels);
    }
}

// Sixteen vertices row by row (ys[0] to ys[3], each xs[0] to xs[3]) and the 54 indices of the nine cells.
void DrawNineSlice(const GUITexturePasses& passes, const float xs[4], const float ys[4], const float us[4],
                   const float vs[4], Color32 color)
{
    GUITextureVertex vertices[16];
    // The colour is the same at all sixteen corners. A border of 0 makes two neighbouring columns
    // or rows coincide, so those cells have no area but are still sent.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            vertices[4 * row + column] = {Vector3f(xs[column], ys[row], 0), color, Vector2f(us[column], vs[row])};
    uint16_t indices[54];
    int n = 0;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            // i is the cell's first corner, i + 1 the next column and i + 4 the next row. Row 1,
            // column 2 gives i = 6 and the triangles 6, 10, 7 and 7, 10, 11.
            const uint16_t i = uint16_t(4 * row + column);
            for (uint16_t index : {i, uint16_t(i + 4), uint16_t(i + 1), uint16_t(i + 1), uint16_t(i + 4),
                                   uint16_t(i + 5)})
                indices[n++] = index;
        }
    DrawGUITextureChunk(passes, vertices, 16, indices, 54);
}

void LoadPixelProjection(GfxDevice& device, float width, float height)
{
    Matrix4x4f projection;
    // One unit is one pixel, with y = 0 at the bottom and y = height at the top. View and world
    // are set to identity so that vertex positions are taken as pixels directly.
    projection.SetOrtho(0, width, 0, height, -1, 100);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::Identity());
    device.SetWorldMatrix(Matrix4x4f::Identity());
}
} // namespace

GUITexture::GUITexture(MemLabel label, ObjectCreationMode mode) : GUIElement(label, mode) {}

GUITexture::~GUITexture()
{
    if (m_Sheet)
        m_Sheet->Release();
}

void GUITexture::CleanupClass()
{
    // The material has to be destroyed before its ID is cleared, since the ID is the only handle
    // to it kept here.
    if (Object* material = Object::FindByInstanceID(s_GUITextureMaterialID))
        DestroySingleObject(material);
    s_GUITextureMaterialID = 0;
    s_GUITextureShaderOverrideID = 0;
}

void GUITexture::SetSharedShader(Shader* shader)
{
    // The shared material was created from the previous shader, so it is discarded; the next
    // GetSharedGUITextureMaterial call creates one from the new choice.
    if (Object* material = Object::FindByInstanceID(s_GUITextureMaterialID))
        DestroySingleObject(material);
    s_GUITextureMaterialID = 0;
    s_GUITextureShaderOverrideID = shader ? shader->GetInstanceID() : 0;
}

void GUITexture::ResetToDefaults()
{
    GUIElement::ResetToDefaults();
    m_LeftBorder = m_RightBorder = m_TopBorder = m_BottomBorder = 0;
    m_Texture = PPtr<Texture>();
    m_Color = ColorRGBA(0.5f, 0.5f, 0.5f, 0.5f);
    m_PixelInset = Rectf(0, 0, 0, 0);
}

void GUITexture::AwakeAfterLoad(AwakeMode mode)
{
    GUIElement::AwakeAfterLoad(mode);
    if (Texture* texture = m_Texture.Dereference())
    {
        // Size and mip count are cached before BuildMaterial because the padded-texture scale is
        // computed from the cached values.
        m_TextureWidth = texture->GetImageWidth();
        m_TextureHeight = texture->GetImageHeight();
        m_SkippedMipLevels = SkippedMipLevelsFor(*texture);
    }
    BuildMaterial();
}

template<class TransferFunction>
void GUITexture::Transfer(TransferFunction& transfer)
{
    // The cached texture size, mip count, sheet and state key are not transferred; AwakeAfterLoad
    // derives them again from the texture.
    Super::Transfer(transfer);
    transfer.Transfer(m_Texture, "m_Texture", 0x800);
    GUITextureColorView color{m_Color};
    transfer.Transfer(color, "m_Color", 0x800);
    RectfTransferView inset{&m_PixelInset};
    transfer.Transfer(inset, "m_PixelInset");
    transfer.Transfer(m_LeftBorder, "m_LeftBorder");
    transfer.Transfer(m_RightBorder, "m_RightBorder");
    transfer.Transfer(m_TopBorder, "m_TopBorder");
    transfer.Transfer(m_BottomBorder, "m_BottomBorder");
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(GUITexture)

void GUITexture::BuildMaterial()
{
    // Called for its side effect: the shared material exists from here on. The element itself
    // draws with its own sheet.
    GetSharedGUITextureMaterial();
    Texture* texture = m_Texture.Dereference();
    if (!texture)
        return;
    // Builds without a texture are not counted, and they leave the previous sheet in place.
    ++m_BuildCount;
    if (m_Sheet)
        m_Sheet->Release();
    // Cleared before the shader test, so that returning there leaves no released pointer for the
    // destructor or the next build to release again.
    m_Sheet = nullptr;
    m_StateKey = 0;
    Shader* shader = GetSharedGUITextureShader();
    if (!shader)
        return;
    m_Sheet = shader->CreatePropertySheet();
    SetGUITextureOnSheet(*m_Sheet, *texture, m_TextureWidth, m_TextureHeight, true);
    if (Shadewright::RuntimeShader* runtime = shader->GetRuntimeShader())
    {
        // The key is computed from the sheet's values, so this must follow the texture binding.
        // Drawing passes the same key and sheet to ApplyPass.
        m_StateKey = Shadewright::ComputeStateKey(runtime->GetStateProperties(), m_Sheet);
        Shadewright::PrepareStatesForKey(*runtime, m_StateKey, m_Sheet);
    }
}

void GUITexture::SetTexture(Texture* texture)
{
    m_Texture = PPtr<Texture>(texture);
    // A null texture keeps the old size and sheet; RenderGUIElement returns before using either.
    if (texture)
    {
        m_TextureWidth = texture->GetImageWidth();
        m_TextureHeight = texture->GetImageHeight();
        m_SkippedMipLevels = SkippedMipLevelsFor(*texture);
    }
    BuildMaterial();
}

void GUITexture::SetColor(const ColorRGBA& color)
{
    m_Color = color;
    BuildMaterial();
}

void GUITexture::SetBorders(int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    // Borders only shape the vertices, which are computed at each draw, so no rebuild is needed.
    m_LeftBorder = left;
    m_RightBorder = right;
    m_TopBorder = top;
    m_BottomBorder = bottom;
}

Rectf GUITexture::GetScreenRect(const Rectf& cameraRect)
{
    // Without a game object or transform the element is centred on viewport (0, 0) at full size.
    Vector3f p(0, 0, 0), s(1, 1, 1);
    if (Kelto::GameObject* gameObject = GetGameObjectPtr())
        if (const Transform* transform = gameObject->GetTransform())
        {
            p = transform->GetPosition();
            s = transform->GetWorldScaleLossy();
        }
    const float cw = cameraRect.width, ch = cameraRect.height;
    const Rectf& inset = m_PixelInset;
    // The scale spreads evenly around the position and the inset is then added in pixels. With an
    // 800 pixel wide camera, position 0.5, scale 0.5 and an inset of x 10, width 20, x is 210 and
    // the width 600 + 10 + 20 - 210 = 420. With scale 0 the inset alone gives the size. The camera
    // rectangle's own x and y are not added.
    const float x = inset.x + cw * (p.x - s.x / 2);
    const float y = inset.y + ch * (p.y - s.y / 2);
    return Rectf(x, y, cw * (p.x + s.x / 2) + inset.x + inset.width - x,
                 ch * (p.y + s.y / 2) + inset.y + inset.height - y);
}

void GUITexture::RenderGUIElement(const Rectf& cameraRect)
{
    Texture* texture = m_Texture.Dereference();
    if (!texture)
        return;
    // The texture may have been resized, or the global mip setting changed, since the sheet was
    // built; both alter the padded scale stored in it.
    if (texture->GetImageWidth() != m_TextureWidth || texture->GetImageHeight() != m_TextureHeight ||
        SkippedMipLevelsFor(*texture) != m_SkippedMipLevels)
    {
        m_TextureWidth = texture->GetImageWidth();
        m_TextureHeight = texture->GetImageHeight();
        m_SkippedMipLevels = SkippedMipLevelsFor(*texture);
        BuildMaterial();
    }
    GfxDevice* device = GetGfxDeviceNoCheck();
    Shader* shader = GetSharedGUITextureShader();
    const Shadewright::RuntimeShader* runtime = shader ? shader->GetRuntimeShader() : nullptr;
    // Covers a shader that was not available at the last build but is now.
    if (runtime && !m_Sheet)
        BuildMaterial();
    const Rectf rect = GetScreenRect(cameraRect);
    Color32 color;
    // The tint travels in the vertices, not in the sheet.
    ConvertColorToColor32(m_Color, color);
    const float tw = float(std::max(m_TextureWidth, 1)), th = float(std::max(m_TextureHeight, 1));
    // Both edges are rounded, not the width, so rectangles that share an edge still meet. x 10.4
    // with width 20.3 gives 10 and 31.
    const float x0 = RoundGUIPixel(rect.x), x3 = RoundGUIPixel(rect.x + rect.width);
    const float y0 = RoundGUIPixel(rect.y), y3 = RoundGUIPixel(rect.y + rect.height);
    // Borders are whole pixels on screen and the same number of texels in the image. For edges 200
    // and 600, borders 10 and 20 and a 100 texel wide texture, xs is 200, 210, 580, 600 and us is
    // 0, 0.1, 0.8, 1.
    const float xs[4] = {x0, x0 + float(m_LeftBorder), x3 - float(m_RightBorder), x3};
    const float ys[4] = {y0, y0 + float(m_BottomBorder), y3 - float(m_TopBorder), y3};
    const float us[4] = {0, float(m_LeftBorder) / tw, 1 - float(m_RightBorder) / tw, 1};
    const float vs[4] = {0, float(m_BottomBorder) / th, 1 - float(m_TopBorder) / th, 1};
    if (!device || !runtime || !m_Sheet || runtime->GetSubShaderCount() == 0)
    {
        // Headless: the geometry is still recorded for callers that inspect it.
        GUITextureChunkRecord& record = s_LastGUITextureChunk;
        record = {16, 54, xs[0], ys[0], xs[3], ys[3]};
        return;
    }
    // The pixel projection replaces the device's matrices, so they are saved here and put back
    // after the draw for whatever is rendered next.
    const Matrix4x4f savedWorld = device->GetWorldMatrix();
    const Matrix4x4f savedView = device->GetViewMatrix();
    const Matrix4x4f savedProjection = device->GetProjectionMatrix();
    LoadPixelProjection(*device, cameraRect.width, cameraRect.height);
    // The passes of the shader's active subshader, each with this element's sheet.
    struct ElementPasses
    {
        Shader* shader;
        int subShader;
        uint32_t stateKey;
        const Shadewright::PropertySheet* sheet;
        static const ChannelBindings* Apply(void* context, int pass)
        {
            const auto* self = static_cast<const ElementPasses*>(context);
            return self->shader->ApplyPass(self->subShader, pass, self->stateKey, self->sheet);
        }
    } elementPasses{shader, shader->GetActiveSubShaderIndex(), m_StateKey, m_Sheet};
    const GUITexturePasses passes{runtime->GetActiveSubShader().GetPassCount(), &ElementPasses::Apply,
                                  &elementPasses};
    DrawNineSlice(passes, xs, ys, us, vs, color);
    device->SetWorldMatrix(savedWorld);
    device->SetViewMatrix(savedView);
    device->SetProjectionMatrix(savedProjection);
}

void DrawGUITexture(const Rectf& r, Texture* texture, const Rectf& source, int32_t left, int32_t right, int32_t top,
                    int32_t bottom, Color32 color, Kelto::Material* material)
{
    // Fetched even when the caller brings a material, so the shared one is created on the first
    // call either way.
    Kelto::Material* shared = GetSharedGUITextureMaterial();
    if (!texture)
    {
        ErrorString("DrawGUITexture: texture is null");
        return;
    }
    if (!material)
        material = shared;
    const float tw = float(std::max(texture->GetImageWidth(), 1)), th = float(std::max(texture->GetImageHeight(), 1));
    const float x0 = RoundGUIPixel(r.x), x3 = RoundGUIPixel(r.x + r.width);
    // y grows down here, so the bottom edge is r.y + r.height and pairs with the first texture row
    // coordinate. For y 100, height 50, bottom 10 and top 5, ys is 150, 140, 105, 100.
    const float y0 = RoundGUIPixel(r.y + r.height), y3 = RoundGUIPixel(r.y);
    const float xs[4] = {x0, x0 + float(left), x3 - float(right), x3};
    const float ys[4] = {y0, y0 - float(bottom), y3 + float(top), y3};
    // Borders are measured in texels of the whole texture and counted inwards from the edges of
    // the source rectangle.
    const float us[4] = {source.x, source.x + float(left) / tw, source.x + source.width - float(right) / tw,
                         source.x + source.width};
    const float vs[4] = {source.y, source.y + float(bottom) / th, source.y + source.height - float(top) / th,
                         source.y + source.height};
    // Without a material, which happens when no shader was found, the geometry is only recorded.
    // The texture stays set on the material after the call.
    if (material)
    {
        // Through the setter so the material's saved values and display lists follow.
        material->SetTexture(MainTexName(), texture);
        // Only a sheet that is already built is adjusted; this replaces its scale and offset with
        // the padded scale or the texture's UV scale.
        if (Shadewright::PropertySheet* sheet = material->GetPropertiesIfBuilt())
            SetGUITextureOnSheet(*sheet, *texture, texture->GetImageWidth(), texture->GetImageHeight(), false);
    }
    if (left != 0 || right != 0 || top != 0 || bottom != 0)
    {
        if (material)
            DrawNineSlice(MaterialPasses(*material), xs, ys, us, vs, color);
        else
            s_LastGUITextureChunk = {16, 54, xs[0], ys[3], xs[3], ys[0]};
        return;
    }
    // Without borders the outer corners are enough: entries 0 and 3 of each array.
    const GUITextureVertex vertices[4] = {{Vector3f(x0, y0, 0), color, Vector2f(us[0], vs[0])},
                                          {Vector3f(x3, y0, 0), color, Vector2f(us[3], vs[0])},
                                          {Vector3f(x0, y3, 0), color, Vector2f(us[0], vs[3])},
                                          {Vector3f(x3, y3, 0), color, Vector2f(us[3], vs[3])}};
    const uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
    if (material)
        DrawGUITextureChunk(MaterialPasses(*material), vertices, 4, indices, 6);
    else
        s_LastGUITextureChunk = {4, 6, x0, y3, x3, y0};
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, int32_t left, int32_t right, int32_t top,
                    int32_t bottom, Color32 color, Kelto::Material* material)
{
    // The source (0, 0, 1, 1) is the whole texture.
    DrawGUITexture(screenRect, texture, Rectf(0, 0, 1, 1), left, right, top, bottom, color, material);
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, Color32 color, Kelto::Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0, 0, 1, 1), 0, 0, 0, 0, color, material);
}

// The reference is to the one static record, so the next draw changes what it shows.
const GUITextureChunkRecord& GetLastGUITextureChunk() { return s_LastGUITextureChunk; }
