// The graphics side of the immediate-mode GUI: device state for a clip
// record, the clip texture and the GUI materials, and textured nine-slice
// quads. Without a device every entry does nothing.

#include "Runtime/IMGUI/IMGUIDrawing_Local.h"

#include "Runtime/IMGUI/GUIClipState.h"

#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Image/TextureFormat.h"

#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Managers/PlayerServices.h"

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/PPtr.h"

#include "Runtime/Core/Shaders/FastPropertyName.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kClipTextureSize = 16;
constexpr int kHiddenDontSave = 13;

// Borrowed, not owned: whoever sets the recorder has to set null again before its vector goes
// away.
std::vector<GUIDrawRecord>* s_DrawRecorder = nullptr;
// The clip texture and the three materials are remembered by instance ID, not by pointer. Each use
// looks the object up again, so one destroyed elsewhere is rebuilt instead of leaving a dangling
// pointer. 0 means not made yet.
int32_t s_ClipTextureID = 0;
int32_t s_BlitMaterialID = 0;
int32_t s_BlendMaterialID = 0;
int32_t s_TextMaterialID = 0;

// Alpha8 has one byte per pixel, so only pixel[0] is written. In the 16x16 texture the outermost
// ring gets alpha 0 and the inner 14x14 pixels get 255.
void ClipTexturePixel(Texture2D&, uint8_t* pixel, int x, int y, int width, int height)
{
    const bool ring = x == 0 || y == 0 || x == width - 1 || y == height - 1;
    pixel[0] = ring ? 0 : 255;
}

Texture2D* GetClipTexture()
{
    if (Texture2D* texture = s_ClipTextureID ? PPtr<Texture2D>(s_ClipTextureID).Dereference() : nullptr)
        return texture;
    Texture2D* texture =
        CreateBuiltinTexture2D(kClipTextureSize, kClipTextureSize, kTexFormatAlpha8, &ClipTexturePixel, false);
    if (!texture)
        return nullptr;
    texture->SetFilterMode(0);
    texture->SetWrapMode(1);
    s_ClipTextureID = texture->GetInstanceID();
    return texture;
}

// instanceID is the caller's cache slot and is written only on success, so a call that fails for
// lack of a device or shader returns null and the next call tries again. The clip texture is bound
// once, when the material is made.
Material* GetOrCreateMaterial(int32_t& instanceID, const char* shaderName)
{
    if (Material* material = instanceID ? PPtr<Material>(instanceID).Dereference() : nullptr)
        return material;
    if (!GetGfxDeviceNoCheck())
        return nullptr;
    Shader* shader = dynamic_cast<Shader*>(GetBuiltinResourceByName(ClassID::Shader, shaderName));
    if (!shader)
        return nullptr;
    Material* material = Material::CreateMaterial(*shader, kHiddenDontSave);
    if (!material)
        return nullptr;
    FitClipTexture(*material);
    instanceID = material->GetInstanceID();
    return material;
}

// The target's size: the screen's (a render texture target is not told
// apart here; the GUI draws to the screen).
void GetGUITargetSize(float& width, float& height)
{
    int32_t w = 0;
    int32_t h = 0;
    const PlayerServices& services = GetPlayerServices();
    // A missing or failing size callback counts as 0x0. The clamp below turns that into 1x1,
    // because ApplyGUIClipToDevice divides by both values.
    if (!services.getScreenSize || !services.getScreenSize(&w, &h))
        w = h = 0;
    width = static_cast<float>(std::max(w, 1));
    height = static_cast<float>(std::max(h, 1));
}

// Zeroes the ID even when the object is already gone, so the next getter call builds a new one.
void DestroyByID(int32_t& instanceID)
{
    if (Object* object = instanceID ? Object::FindByInstanceID(instanceID) : nullptr)
        DestroySingleObject(object);
    instanceID = 0;
}

// Corners go top left, bottom left, bottom right, top right in GUI coordinates. Each texture
// coordinate is set before its vertex, since a vertex takes the coordinate current when it is
// emitted.
void EmitQuad(GfxDevice& device, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1)
{
    device.ImmediateTexCoordAll(u0, v0, 0.0f);
    device.ImmediateVertex(x0, y0, 0.0f);
    device.ImmediateTexCoordAll(u0, v1, 0.0f);
    device.ImmediateVertex(x0, y1, 0.0f);
    device.ImmediateTexCoordAll(u1, v1, 0.0f);
    device.ImmediateVertex(x1, y1, 0.0f);
    device.ImmediateTexCoordAll(u1, v0, 0.0f);
    device.ImmediateVertex(x1, y0, 0.0f);
}
} // namespace

void SetGUIDrawRecorder(std::vector<GUIDrawRecord>* recorder) { s_DrawRecorder = recorder; }

std::vector<GUIDrawRecord>* GetGUIDrawRecorder() { return s_DrawRecorder; }

void ApplyGUIClipToDevice(const Matrix4x4f& matrix, const GUIClipRecord& record, const Rectf& visibleRect)
{
    GfxDevice* device = GetGfxDeviceNoCheck();
    if (device)
    {
        // Rounds the clip corner and size to whole pixels, halves upward: 10.4 becomes 10 and 10.5
        // becomes 11. Negative sizes become 0.
        const float ox = std::floor(record.physicalRect.x - record.renderOffset.x + 0.5f);
        const float oy = std::floor(record.physicalRect.y - record.renderOffset.y + 0.5f);
        const float w = std::max(0.0f, std::floor(record.physicalRect.width + 0.5f));
        const float h = std::max(0.0f, std::floor(record.physicalRect.height + 0.5f));
        float targetWidth = 0.0f;
        float targetHeight = 0.0f;
        GetGUITargetSize(targetWidth, targetHeight);
        // The scale s and the ortho range of w by h cancel out, leaving the viewport at the full
        // target. With an identity matrix, a point lands at its own position plus the corner plus
        // the scroll offset. Example: corner 100, w 200, target 800, no scroll: s is 0.25, point
        // 40 becomes (40 + 100) * 0.25 = 35, and 35 of 200 is 17.5% of the target, pixel 140.
        const Vector2f s(w / targetWidth, h / targetHeight);
        const Vector2f origin = ProjectGUIPoint(matrix, Vector2f(ox, oy));
        Matrix4x4f placement;
        placement.SetScale(Vector3f(s.x, s.y, 1.0f));
        placement.Get(0, 3) = origin.x * s.x;
        placement.Get(1, 3) = origin.y * s.y;
        const Matrix4x4f m1 = placement * matrix;
        device->SetViewport(0, 0, static_cast<int>(targetWidth), static_cast<int>(targetHeight));
        // The scroll offset moves the ortho window instead of the points. In the example above a
        // scroll of -30 makes q.x 7.5, so 35 is now 27.5 of 200, which is pixel 110.
        const Vector2f q0 = ProjectGUIPoint(matrix, Vector2f(-record.scrollOffset.x, -record.scrollOffset.y));
        const Vector2f q(q0.x * s.x, q0.y * s.y);
        Matrix4x4f ortho;
        // Bottom is q.y + h and top is q.y, which makes y grow downward as GUI coordinates do.
        ortho.SetOrtho(q.x, q.x + w, q.y + h, q.y, -1.0f, 100.0f);
        device->SetProjectionMatrix(ortho * m1);
        device->SetViewMatrix(Matrix4x4f::Identity());
    }
    // Outside the device test on purpose: the clip rectangle is set without a device too.
    SetGUIClipRect(visibleRect);
}

void SetDeviceGUIClipTextureMatrix(const Matrix4x4f& matrix)
{
    if (GfxDevice* device = GetGfxDeviceNoCheck())
        device->GetBuiltinParamValues().SetMatrixParam(kShaderMatGUIClipTextureMatrix, matrix);
}

void FitClipTexture(Material& material)
{
    static FastPropertyName s_ClipTextureName("_GUIClipTexture");
    if (Texture2D* clip = GetClipTexture())
        material.SetTexture(s_ClipTextureName.index, clip);
}

Material* GetGUIBlitMaterial() { return GetOrCreateMaterial(s_BlitMaterialID, "Internal-GUITextureBlit.shader"); }

Material* GetGUIBlendMaterial() { return GetOrCreateMaterial(s_BlendMaterialID, "Internal-GUITextureClip.shader"); }

Material* GetGUITextMaterial() { return GetOrCreateMaterial(s_TextMaterialID, "Internal-GUITextureClipText.shader"); }

// The materials go before the clip texture they are bound to. All IDs end at 0, so a later getter
// starts afresh.
void ReleaseGUIDrawingResources()
{
    DestroyByID(s_BlitMaterialID);
    DestroyByID(s_BlendMaterialID);
    DestroyByID(s_TextMaterialID);
    DestroyByID(s_ClipTextureID);
}

void DrawGUITextureClipped(const Rectf& rect, Texture& texture, const ColorRGBA& color, int left, int right, int top,
                           int bottom)
{
    GfxDevice* device = GetGfxDeviceNoCheck();
    Material* material = device ? GetGUIBlendMaterial() : nullptr;
    if (!material)
        return;
    static FastPropertyName s_MainTexName("_MainTex");
    // The blend material is shared by all calls, so the texture has to be set again for each draw.
    material->SetTexture(s_MainTexName.index, &texture);
    const float tw = static_cast<float>(std::max(texture.GetImageWidth(), 1));
    const float th = static_cast<float>(std::max(texture.GetImageHeight(), 1));
    // Nine slices: columns and rows at the borders (texture v grows upward,
    // GUI y downward).
    const float xs[4] = {rect.x, rect.x + static_cast<float>(left), rect.GetXMax() - static_cast<float>(right),
                         rect.GetXMax()};
    const float ys[4] = {rect.y, rect.y + static_cast<float>(top), rect.GetYMax() - static_cast<float>(bottom),
                         rect.GetYMax()};
    // Borders keep their pixel size on screen while the middle stretches. Example: a texture 64
    // wide with left and right 16, drawn at x 10 with width 100, gives xs 10, 26, 94, 110 and us
    // 0, 0.25, 0.75, 1, so the middle 32 texels cover 68 pixels.
    const float us[4] = {0.0f, static_cast<float>(left) / tw, 1.0f - static_cast<float>(right) / tw, 1.0f};
    const float vs[4] = {1.0f, 1.0f - static_cast<float>(top) / th, static_cast<float>(bottom) / th, 0.0f};
    // ApplyGUIClipToDevice puts the GUI matrix into the projection, so a world matrix left by
    // other drawing would move the quads a second time. It is put back at the end.
    const Matrix4x4f savedWorld = device->GetWorldMatrix();
    device->SetWorldMatrix(Matrix4x4f::Identity());
    const int passes = material->GetPassCount();
    for (int pass = 0; pass < passes; ++pass)
    {
        material->SetPass(pass);
        device->ImmediateBegin(kPrimitiveQuads);
        // The shader tints by the vertex colour as it is, as it does for
        // GUI.DrawTexture.
        device->ImmediateColor(color.r, color.g, color.b, color.a);
        for (int row = 0; row < 3; ++row)
        {
            for (int column = 0; column < 3; ++column)
            {
                // Skips empty slices. With all borders 0 only the middle quad remains. In a rect
                // narrower than its borders the middle column has negative width and is dropped:
                // width 20 with borders of 16 gives xs 10, 26, 14, 30.
                if (xs[column + 1] <= xs[column] || ys[row + 1] <= ys[row])
                    continue;
                EmitQuad(*device, xs[column], ys[row], xs[column + 1], ys[row + 1], us[column], vs[row],
                         us[column + 1], vs[row + 1]);
            }
        }
        device->ImmediateEnd();
    }
    device->SetWorldMatrix(savedWorld);
}
