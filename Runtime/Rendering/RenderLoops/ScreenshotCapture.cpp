/*
 * Takes a requested picture of the window and stores it as a PNG. A request only fills the static
 * slot; a later capture call reads the window, or for a super size of 2 and up renders the screen
 * cameras again in shifted passes and weaves them into a larger image. The pixels then go to a
 * single writer thread, which drops the alpha and encodes. The capture consumes the request
 * whether it succeeds or not.
 */
#include "Runtime/Rendering/RenderLoops/ScreenshotCapture.h"

#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/RenderManager.h"

#include "Runtime/Managers/PlayerLoopCallbacks.h"
#include "Runtime/Managers/PlayerServices.h"

#include "Runtime/Textures/PNGEncoding.h"
#include "Runtime/Image/PixelImageBuffer.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Image/TextureFormat.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/PPtr.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Threads/Thread.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Carries its own copy of the path, so clearing or replacing the request does not disturb a write
// in progress.
struct ScreenshotJob
{
    std::string path;
    std::unique_ptr<PixelImageBuffer> image; // RGBA32, bottom row first
};

std::string s_ScreenshotPath;
bool s_ScreenshotRequested = false;
int s_ScreenshotSuperSize = 1;
Thread s_ScreenshotWriter;

// Owns the job from here on and frees it on return.
void* ScreenshotWriterThread(void* userData)
{
    std::unique_ptr<ScreenshotJob> job(static_cast<ScreenshotJob*>(userData));
    const PixelImageBuffer& source = *job->image;
    PixelImageBuffer rgb(source.GetWidth(), source.GetHeight(), kTexFormatRGB24);
    // Goes row by row through GetRowBytes, since the 4-byte and 3-byte images have different
    // strides.
    for (int y = 0; y < source.GetHeight(); ++y)
    {
        const uint8_t* from = source.GetPixels() + size_t(y) * size_t(source.GetRowBytes());
        uint8_t* to = rgb.GetPixels() + size_t(y) * size_t(rgb.GetRowBytes());
        for (int x = 0; x < source.GetWidth(); ++x)
            std::memcpy(to + x * 3, from + x * 4, 3);
    }
    if (!WritePNGFile(rgb, job->path))
        ErrorString("Failed to store screen shot");
    return nullptr;
}

// Fills an image of 4 bytes per pixel, whose size sets the area read. On a failed readback the
// image is left untouched.
bool ReadWindowInto(PixelImageBuffer& image, int x, int y)
{
    std::vector<uint8_t> pixels(size_t(image.GetWidth()) * size_t(image.GetHeight()) * 4);
    if (!GetGfxDevice().ReadbackPixels(x, y, image.GetWidth(), image.GetHeight(), pixels.data()))
        return false;
    // The readback rows are packed at width * 4 bytes, while the image's rows may be longer.
    for (int row = 0; row < image.GetHeight(); ++row)
        std::memcpy(image.GetPixels() + size_t(row) * size_t(image.GetRowBytes()),
                    pixels.data() + size_t(row) * size_t(image.GetWidth()) * 4, size_t(image.GetWidth()) * 4);
    return true;
}

// What to put back after the passes. Holds an instance ID instead of a pointer, because scripts
// run during rendering and the object may be gone by then.
struct CameraRecord
{
    int32_t instanceID;
    Rectf viewport;
};
struct TextureRecord
{
    int32_t instanceID;
    float mipBias;
};

// The N x N shifted passes, interleaved into result.
void CaptureSuperSized(PixelImageBuffer& result, int n, int x, int y, int w, int h)
{
    RenderManager& manager = GetRenderManager();
    PixelImageBuffer pass(w, h, kTexFormatRGBA32);
    std::vector<CameraRecord> cameras;
    for (const PPtr<Camera>& camera : manager.GetScreenCameras())
        if (Camera* c = camera.Dereference())
            cameras.push_back({c->GetInstanceID(), c->GetNormalizedViewportRect()});
    std::vector<TextureRecord> textures;
    std::vector<Object*> found;
    Object::FindObjectsOfType(ClassID::Texture, &found, false);
    // Each pass still has window resolution, so mips would be picked for that. The lower bias
    // picks sharper ones for the finer grid: n = 2 drops it by 2, n = 4 by 3.
    const float biasDrop = 1.0f + std::log2(float(n));
    for (Object* object : found)
    {
        auto* texture = static_cast<Texture*>(object);
        textures.push_back({texture->GetInstanceID(), texture->GetMipBias()});
        if (texture->HasMipMaps())
            texture->GetSettings().m_MipBias = texture->GetMipBias() - biasDrop;
        texture->ApplySamplerSettings();
    }
    int minAniso = 1, maxAniso = 16;
    Texture::GetAnisoLimits(minAniso, maxAniso);
    Texture::SetAnisoLimits(16, 16);

    for (int j = 0; j < n; ++j)
    {
        for (int i = 0; i < n; ++i)
        {
            for (const CameraRecord& record : cameras)
            {
                Camera* camera = PPtr<Camera>(record.instanceID).Dereference();
                if (!camera)
                    continue;
                // Starts again from the unshifted matrix, otherwise the shifts of successive
                // passes would add up.
                camera->ResetProjectionMatrix();
                const Rectf rect = camera->GetScreenViewportRect();
                Matrix4x4f projection = camera->GetProjectionMatrix();
                // A sub-pixel shift in clip space, where the width spans 2 units. With n = 2 and a
                // width of 800, i = 0 gives -0.5 / 400 = -0.00125, half a pixel, and i = 1 gives
                // 0.
                const float dx = (float(i) / float(n) - 0.5f) / (rect.width * 0.5f);
                const float dy = (float(j) / float(n) - 0.5f) / (rect.height * 0.5f);
                if (camera->GetOrthographic())
                {
                    projection.Get(0, 3) -= dx;
                    projection.Get(1, 3) -= dy;
                }
                else
                {
                    // This column is multiplied by view z and then divided by w = -z, so adding
                    // here moves the picture the same way as subtracting in the orthographic case.
                    projection.Get(0, 2) += dx;
                    projection.Get(1, 2) += dy;
                }
                camera->SetProjectionMatrix(projection);
            }
            manager.RenderCameras();
            CallPlayerService(GetPlayerServices().repaintGUI);
            if (PlayerLoopCallbacks::Hook overlays = GetPlayerLoopCallbacks().CanvasRenderOverlays)
                overlays();
            ReadWindowInto(pass, x, y);
            // Pixel (c, r) of pass (i, j) lands at (c * n + i, r * n + j): with n = 2, pixel (3,
            // 5) of pass (1, 0) goes to (7, 10).
            for (int r = 0; r < h; ++r)
            {
                const uint8_t* from = pass.GetPixels() + size_t(r) * size_t(pass.GetRowBytes());
                uint8_t* to = result.GetPixels() + size_t(r * n + j) * size_t(result.GetRowBytes());
                for (int c = 0; c < w; ++c)
                    std::memcpy(to + size_t(c * n + i) * 4, from + size_t(c) * 4, 4);
            }
        }
    }

    Texture::SetAnisoLimits(minAniso, maxAniso);
    for (const TextureRecord& record : textures)
    {
        if (Texture* texture = PPtr<Texture>(record.instanceID).Dereference())
        {
            texture->GetSettings().m_MipBias = record.mipBias;
            texture->ApplySamplerSettings();
        }
    }
    for (const CameraRecord& record : cameras)
    {
        if (Camera* camera = PPtr<Camera>(record.instanceID).Dereference())
        {
            camera->SetNormalizedViewportRect(record.viewport);
            camera->ResetProjectionMatrix();
        }
    }
}
} // namespace

// There is one slot: a second request before the capture replaces the first.
void RequestScreenshot(const std::string& path, int superSize)
{
    s_ScreenshotPath = path;
    s_ScreenshotSuperSize = superSize;
    s_ScreenshotRequested = true;
}

bool IsScreenshotRequested() { return s_ScreenshotRequested; }

void CaptureRequestedScreenshot()
{
    if (!s_ScreenshotRequested)
        return;
    const int n = s_ScreenshotSuperSize;
    const Rectf window = GetRenderManager().GetWindowRect();
    const int x = int(window.x), y = int(window.y), w = int(window.width), h = int(window.height);
    std::unique_ptr<PixelImageBuffer> image;
    if (w > 0 && h > 0)
    {
        // Sizes below 2, zero and negatives included, render nothing and read what the window
        // holds now, so the frame must already be drawn.
        if (n < 2)
        {
            image = std::make_unique<PixelImageBuffer>(w, h, kTexFormatRGBA32);
            if (!ReadWindowInto(*image, x, y))
                image.reset();
        }
        else
        {
            image = std::make_unique<PixelImageBuffer>(w * n, h * n, kTexFormatRGBA32);
            CaptureSuperSized(*image, n, x, y, w, h);
        }
    }
    if (image)
    {
        auto* job = new ScreenshotJob{s_ScreenshotPath, std::move(image)};
        // One thread object serves all captures, so a new one blocks until the previous PNG is
        // done.
        s_ScreenshotWriter.WaitForExit();
        s_ScreenshotWriter.Run(&ScreenshotWriterThread, job);
    }
    else
    {
        ErrorString("Failed to capture screen shot");
    }
    s_ScreenshotPath.clear();
    s_ScreenshotRequested = false;
}

void WaitForScreenshotWriter() { s_ScreenshotWriter.WaitForExit(); }
