#include "Runtime/Text/GUITexture.h"

#include "Runtime/Shaders/DynamicVBO.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Texture.h"

#include "Runtime/Player/BuiltinResourceManager.h"

#include "Runtime/Serialization/Transfer/TransferFunctions.h"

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

KELTO_IMPLEMENT_OBJECT(GUITexture)

namespace
{
constexpr uint32_t kGUITextureChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) |
                                         (1u << kShaderChannelTexCoord0);
constexpr int32_t kHiddenMaterialFlags = 13;

int32_t s_GUITextureMaterialID = 0;
GUITextureChunkRecord s_LastGUITextureChunk;

struct GUITextureVertex
{
    Vector3f position;
    Color32 color;
    Vector2f uv;
};
static_assert(sizeof(GUITextureVertex) == 24);

float RoundGUIPixel(float v) { return std::floor(v + 0.5f); }

Kelto::Material* GetSharedGUITextureMaterial()
{
    if (Kelto::Material* material = PPtr<Kelto::Material>(s_GUITextureMaterialID).Dereference())
        return material;
    auto* shader = dynamic_cast<Shader*>(GetBuiltinResource(ClassID::Shader, "Internal-GUITexture.shader"));
    Kelto::Material* material = shader ? Kelto::Material::CreateMaterial(*shader, kHiddenMaterialFlags) : nullptr;
    s_GUITextureMaterialID = material ? material->GetInstanceID() : 0;
    return material;
}

int32_t SkippedMipLevelsFor(const Texture& texture)
{
    return texture.HasMipMaps() ? Texture::GetSkippedMipLevels() : 0;
}

bool IsPowerOfTwo(int32_t v) { return v > 0 && (v & (v - 1)) == 0; }

// Binds the texture to "_MainTex" with the scale that maps the image inside
// a padded non-power-of-two upload.
void BindGUITexture(Kelto::Material& material, Texture& texture, int32_t width, int32_t height)
{
    static FastPropertyName s_MainTexName("_MainTex");
    material.SetTexture(s_MainTexName.index, &texture);
    Vector2f scale(texture.GetUVScaleX(), texture.GetUVScaleY());
    if (texture.GetDimension() == 2 && (!IsPowerOfTwo(width) || !IsPowerOfTwo(height)) &&
        !texture.KeepsNonPowerOfTwoSize() && texture.GetLightmapFormat() != 6)
    {
        const int32_t k = SkippedMipLevelsFor(texture);
        const int32_t glWidth = texture.GetGLWidth() >> k, glHeight = texture.GetGLHeight() >> k;
        scale.x *= glWidth >= 1 ? float(width >> k) / float(glWidth) : 1.0f;
        scale.y *= glHeight >= 1 ? float(height >> k) / float(glHeight) : 1.0f;
    }
    material.SetTextureScale(s_MainTexName.index, scale);
    material.SetTextureOffset(s_MainTexName.index, Vector2f(0, 0));
}

// Fills one dynamic-buffer chunk and draws it once per pass.
void DrawGUITextureChunk(Kelto::Material& material, const GUITextureVertex* vertices, int32_t vertexCount,
                         const uint16_t* indices, int32_t indexCount)
{
    GUITextureChunkRecord& record = s_LastGUITextureChunk;
    record.vertexCount = vertexCount;
    record.indexCount = indexCount;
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
    for (int pass = 0; pass < material.GetPassCount(); ++pass)
    {
        const ChannelBindings* channels = material.SetPass(pass);
        if (!channels)
            continue;
        void* vertexOut = nullptr;
        uint16_t* indexOut = nullptr;
        if (!vbo->GetChunk(kGUITextureChannels, uint32_t(vertexCount), uint32_t(indexCount),
                           DynamicVBO::kDrawIndexedTriangles, &vertexOut, &indexOut))
            return;
        std::memcpy(vertexOut, vertices, size_t(vertexCount) * sizeof(GUITextureVertex));
        std::memcpy(indexOut, indices, size_t(indexCount) * 2);
        vbo->ReleaseChunk(uint32_t(vertexCount), uint32_t(indexCount));
        vbo->DrawChunk(*channels);
    }
}

// Sixteen vertices row by row (ys[0] to ys[3], each xs[0] to xs[3]) and the 54 indices of the nine cells.
void DrawNineSlice(Kelto::Material& material, const float xs[4], const float ys[4], const float us[4],
                   const float vs[4], Color32 color)
{
    GUITextureVertex vertices[16];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            vertices[4 * row + column] = {Vector3f(xs[column], ys[row], 0), color, Vector2f(us[column], vs[row])};
    uint16_t indices[54];
    int n = 0;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            const uint16_t i = uint16_t(4 * row + column);
            for (uint16_t index : {i, uint16_t(i + 4), uint16_t(i + 1), uint16_t(i + 1), uint16_t(i + 4),
                                   uint16_t(i + 5)})
                indices[n++] = index;
        }
    DrawGUITextureChunk(material, vertices, 16, indices, 54);
}

void LoadPixelProjection(GfxDevice& device, float width, float height)
{
    Matrix4x4f projection;
    projection.SetOrtho(0, width, 0, height, -1, 100);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::Identity());
    device.SetWorldMatrix(Matrix4x4f::Identity());
}
} // namespace

GUITexture::GUITexture(MemLabel label, ObjectCreationMode mode) : GUIElement(label, mode) {}

GUITexture::~GUITexture() = default;

void GUITexture::CleanupClass()
{
    if (Object* material = Object::FindByInstanceID(s_GUITextureMaterialID))
        DestroySingleObject(material);
    s_GUITextureMaterialID = 0;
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
        m_TextureWidth = texture->GetImageWidth();
        m_TextureHeight = texture->GetImageHeight();
        m_SkippedMipLevels = SkippedMipLevelsFor(*texture);
    }
    BuildMaterial();
}

template<class TransferFunction>
void GUITexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Texture, "m_Texture", 0x800);
    transfer.Transfer(m_Color, "m_Color", 0x800);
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
    GetSharedGUITextureMaterial();
    if (!m_Texture.Dereference())
        return;
    ++m_BuildCount;
}

void GUITexture::SetTexture(Texture* texture)
{
    m_Texture = PPtr<Texture>(texture);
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
    m_LeftBorder = left;
    m_RightBorder = right;
    m_TopBorder = top;
    m_BottomBorder = bottom;
}

Rectf GUITexture::GetScreenRect(const Rectf& cameraRect)
{
    Vector3f p(0, 0, 0), s(1, 1, 1);
    if (Kelto::GameObject* gameObject = GetGameObjectPtr())
        if (const Transform* transform = gameObject->GetTransform())
        {
            p = transform->GetPosition();
            s = transform->GetWorldScaleLossy();
        }
    const float cw = cameraRect.width, ch = cameraRect.height;
    const Rectf& inset = m_PixelInset;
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
    if (texture->GetImageWidth() != m_TextureWidth || texture->GetImageHeight() != m_TextureHeight ||
        SkippedMipLevelsFor(*texture) != m_SkippedMipLevels)
    {
        m_TextureWidth = texture->GetImageWidth();
        m_TextureHeight = texture->GetImageHeight();
        m_SkippedMipLevels = SkippedMipLevelsFor(*texture);
        BuildMaterial();
    }
    GfxDevice* device = GetGfxDeviceNoCheck();
    Kelto::Material* material = GetSharedGUITextureMaterial();
    const Rectf rect = GetScreenRect(cameraRect);
    Color32 color;
    ConvertColorToColor32(m_Color, color);
    const float tw = float(std::max(m_TextureWidth, 1)), th = float(std::max(m_TextureHeight, 1));
    const float x0 = RoundGUIPixel(rect.x), x3 = RoundGUIPixel(rect.x + rect.width);
    const float y0 = RoundGUIPixel(rect.y), y3 = RoundGUIPixel(rect.y + rect.height);
    const float xs[4] = {x0, x0 + float(m_LeftBorder), x3 - float(m_RightBorder), x3};
    const float ys[4] = {y0, y0 + float(m_BottomBorder), y3 - float(m_TopBorder), y3};
    const float us[4] = {0, float(m_LeftBorder) / tw, 1 - float(m_RightBorder) / tw, 1};
    const float vs[4] = {0, float(m_BottomBorder) / th, 1 - float(m_TopBorder) / th, 1};
    if (!device || !material)
    {
        // Headless: the geometry is still recorded for callers that inspect it.
        GUITextureChunkRecord& record = s_LastGUITextureChunk;
        record = {16, 54, xs[0], ys[0], xs[3], ys[3]};
        return;
    }
    const Matrix4x4f savedWorld = device->GetWorldMatrix();
    const Matrix4x4f savedView = device->GetViewMatrix();
    const Matrix4x4f savedProjection = device->GetProjectionMatrix();
    LoadPixelProjection(*device, cameraRect.width, cameraRect.height);
    BindGUITexture(*material, *texture, m_TextureWidth, m_TextureHeight);
    DrawNineSlice(*material, xs, ys, us, vs, color);
    device->SetWorldMatrix(savedWorld);
    device->SetViewMatrix(savedView);
    device->SetProjectionMatrix(savedProjection);
}

void DrawGUITexture(const Rectf& r, Texture* texture, const Rectf& source, int32_t left, int32_t right, int32_t top,
                    int32_t bottom, Color32 color, Kelto::Material* material)
{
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
    const float y0 = RoundGUIPixel(r.y + r.height), y3 = RoundGUIPixel(r.y);
    const float xs[4] = {x0, x0 + float(left), x3 - float(right), x3};
    const float ys[4] = {y0, y0 - float(bottom), y3 + float(top), y3};
    const float us[4] = {source.x, source.x + float(left) / tw, source.x + source.width - float(right) / tw,
                         source.x + source.width};
    const float vs[4] = {source.y, source.y + float(bottom) / th, source.y + source.height - float(top) / th,
                         source.y + source.height};
    if (material)
        BindGUITexture(*material, *texture, texture->GetImageWidth(), texture->GetImageHeight());
    if (left != 0 || right != 0 || top != 0 || bottom != 0)
    {
        if (material)
            DrawNineSlice(*material, xs, ys, us, vs, color);
        else
            s_LastGUITextureChunk = {16, 54, xs[0], ys[3], xs[3], ys[0]};
        return;
    }
    const GUITextureVertex vertices[4] = {{Vector3f(x0, y0, 0), color, Vector2f(us[0], vs[0])},
                                          {Vector3f(x3, y0, 0), color, Vector2f(us[3], vs[0])},
                                          {Vector3f(x0, y3, 0), color, Vector2f(us[0], vs[3])},
                                          {Vector3f(x3, y3, 0), color, Vector2f(us[3], vs[3])}};
    const uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
    if (material)
        DrawGUITextureChunk(*material, vertices, 4, indices, 6);
    else
        s_LastGUITextureChunk = {4, 6, x0, y3, x3, y0};
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, int32_t left, int32_t right, int32_t top,
                    int32_t bottom, Color32 color, Kelto::Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0, 0, 1, 1), left, right, top, bottom, color, material);
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, Color32 color, Kelto::Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0, 0, 1, 1), 0, 0, 0, 0, color, material);
}

const GUITextureChunkRecord& GetLastGUITextureChunk() { return s_LastGUITextureChunk; }
