/*
 * Connects the engine's video texture interface to the camera functions that the shell installs in
 * s_Calls. The state of a capture is one heap record: Play has it created and passed to the shell
 * as user data, arriving frames mark it through OnNewFrame, and Stop deletes it. A frame is
 * consumed along two separate paths: UpdateVideoFrame takes its size and clears newFrame, while
 * GetImageBuffer copies its pixels on demand and sets frameRead. The calls must be installed
 * before GetDevices or Play can reach a camera.
 */
#include "Runtime/Audio/WebCamTexture.h"

#include "Runtime/Audio/WebCamCapture.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"

#include "Platform/Metal/MetalDevice.h"
#include "Platform/Metal/MetalTexture.h"

#include <algorithm>

KELTO_IMPLEMENT_OBJECT(WebCamTexture)

namespace
{
// Any entry may be null, so each use tests its own pointer first.
WebCamCaptureCalls s_Calls;

bool IsMetal()
{
    GfxDevice* device = GetGfxDeviceNoCheck();
    return device && device->GetRenderer() == kGfxRendererMetal;
}

// The 4 x 4 texture a Metal capture samples until its first frame (made once).
Mtl::Texture* MetalPlaceholder()
{
    static Mtl::Texture* s_Placeholder = nullptr;
    // Without a Metal device the pointer stays null and a later call tries again.
    if (!s_Placeholder)
        if (Mtl::Device* device = Mtl::GetMetalDevice())
        {
            Mtl::TextureDescriptor* descriptor = Mtl::TextureDescriptor::Texture2D(80, 4, 4, false);
            s_Placeholder = device->NewTextureWithDescriptor(*descriptor);
            descriptor->Release();
        }
    return s_Placeholder;
}
} // namespace

// The table is copied, so the caller's need not outlive the call. Controllers already made would
// be passed to the new functions.
void SetWebCamCaptureCalls(const WebCamCaptureCalls& calls) { s_Calls = calls; }

// record must be the pointer CreateCapture gave to create, and still alive: Stop deletes it.
void WebCamFrameArrived(intptr_t nativeTexture, void* record)
{
    if (record)
        WebCamTexture::OnNewFrame(nativeTexture, *static_cast<CaptureRecord*>(record));
}

WebCamTexture::WebCamTexture(MemLabel label, ObjectCreationMode mode) : BaseWebCamTexture(label, mode) {}

WebCamTexture::~WebCamTexture()
{
    // The shell writes into the record until its capture stops.
    if (m_CaptureRecord)
        Stop();
}

std::vector<std::pair<std::string, bool>> WebCamTexture::GetDevices()
{
    std::vector<std::pair<std::string, bool>> devices;
    if (!s_Calls.enumerateDevices)
        return devices;
    // The visitor appends to a local vector, so all visits must happen before enumerateDevices
    // returns. A device without a name still gets an entry, because the position in this list is
    // the index passed to create.
    s_Calls.enumerateDevices(&devices, [](void* userData, const char* name, int frontFacing) {
        auto& list = *static_cast<std::vector<std::pair<std::string, bool>>*>(userData);
        std::string unique = name ? name : "";
        auto taken = [&list](const std::string& text) {
            return std::any_of(list.begin(), list.end(), [&](const auto& entry) { return entry.first == text; });
        };
        // Suffixes accumulate: a third "Cam" becomes "Cam 1 2".
        for (int counter = 1; taken(unique); ++counter)
            unique += " " + std::to_string(counter);
        list.emplace_back(unique, frontFacing != 0);
    });
    return devices;
}

// Matches the names as GetDevices made them unique: with two cameras called "Cam", "Cam 1" gives
// index 1. The devices are enumerated anew on every call.
int WebCamTexture::FindDeviceIndex(const std::string& name) const
{
    const std::vector<std::pair<std::string, bool>> devices = GetDevices();
    if (!name.empty())
    {
        for (size_t i = 0; i < devices.size(); ++i)
            if (devices[i].first == name)
                return int(i);
        ErrorString("Cannot find webcam device " + name + ".");
        return -1;
    }
    if (!devices.empty())
        return 0;
    ErrorString("No available webcams are found. Either there is no webcam connected, or they are all in use by "
                "other applications (like Skype).");
    return -1;
}

void WebCamTexture::CreateCapture()
{
    m_IsReadable = false;
    const int index = FindDeviceIndex(m_DeviceName);
    if (index < 0 || !s_Calls.create)
        return;
    m_CaptureRecord = new CaptureRecord();
    // Set before create, since OnNewFrame registers each frame's texture under this ID.
    m_CaptureRecord->textureID = EnsureDeviceTextureID();
    // The rate loses its fraction: 29.97 requests 29.
    m_CaptureRecord->controller =
        s_Calls.create(index, m_RequestedWidth, m_RequestedHeight, float(int(m_RequestedFPS)), m_CaptureRecord);
    if (!m_CaptureRecord->controller)
    {
        // No controller holds the record: it goes with the failed start.
        delete m_CaptureRecord;
        // Cleared before Stop, which would otherwise delete the record a second time.
        m_CaptureRecord = nullptr;
        Stop();
        return;
    }
    if (IsMetal())
        if (Mtl::Texture* placeholder = MetalPlaceholder())
            if (GfxDevice* device = GetGfxDeviceNoCheck())
            {
                device->RegisterNativeTexture(m_CaptureRecord->textureID, device->WrapNativeTexture(placeholder));
                device->SetTextureParams(m_CaptureRecord->textureID, kTexDim2D, 1, 1, 1, false, 0);
            }
}

// The device name and the requested size and rate are read only when a capture is created, so
// changing them takes effect after Stop and another Play, not on resuming from Pause.
void WebCamTexture::Play()
{
    if (!m_CaptureRecord)
        CreateCapture();
    if (m_CaptureRecord && s_Calls.startRunning)
        s_Calls.startRunning(m_CaptureRecord->controller);
    m_IsPlaying = true;
}

void WebCamTexture::Pause()
{
    if (m_CaptureRecord && s_Calls.pause)
        s_Calls.pause(m_CaptureRecord->controller);
    m_IsPlaying = false;
}

// The controller is destroyed before the record, because the shell holds the record's address
// until then. Without a capture only the playing flag changes.
void WebCamTexture::Stop()
{
    if (m_CaptureRecord)
    {
        if (m_CaptureRecord->controller && s_Calls.destroy)
            s_Calls.destroy(m_CaptureRecord->controller);
        delete m_CaptureRecord;
        m_CaptureRecord = nullptr;
        ReleaseVideoMemory();
    }
    m_IsPlaying = false;
}

// Several frames arriving between two updates count as one, the latest.
void WebCamTexture::UpdateVideoFrame()
{
    if (!m_CaptureRecord || !m_CaptureRecord->newFrame)
        return;
    unsigned width = 0, height = 0;
    if (s_Calls.frameSize)
        s_Calls.frameSize(m_CaptureRecord->controller, &width, &height);
    m_VideoWidth = int32_t(width);
    m_VideoHeight = int32_t(height);
    // Only the first known size is taken here. If frames go from 640 x 480 to 1280 x 720, the
    // video size follows at once, but the texture size waits for GetImageBuffer to notice the
    // difference.
    if (m_PaddedWidth == 0 || m_PaddedHeight == 0)
    {
        m_TextureWidth = m_PaddedWidth = m_VideoWidth;
        m_TextureHeight = m_PaddedHeight = m_VideoHeight;
    }
    if (!IsMetal())
        if (GfxDevice* device = GetGfxDeviceNoCheck())
        {
            device->SetTexture(kShaderFragment, 0, 0, m_CaptureRecord->textureID, kTexDim2D, 0.0f);
            device->SetTextureParams(m_CaptureRecord->textureID, kTexDim2D, 1, 1, 1, false, 0);
        }
    m_UpdatedThisFrame = true;
    m_CaptureRecord->newFrame = false;
}

// Raises both flags afresh, so drawing and CPU reading each see the frame whichever comes first.
// They are set even without a graphics device.
void WebCamTexture::OnNewFrame(intptr_t nativeTexture, CaptureRecord& record)
{
    record.nativeTexture = nativeTexture;
    record.newFrame = true;
    record.frameRead = false;
    if (GfxDevice* device = GetGfxDeviceNoCheck())
        device->RegisterNativeTexture(record.textureID,
                                      device->WrapNativeTexture(reinterpret_cast<void*>(nativeTexture)));
}

// Copies at most once per frame; repeated calls return the same buffer. Callers must not keep the
// pointer across a change of frame size or a Stop, as both release the buffer.
uint32_t* WebCamTexture::GetImageBuffer()
{
    // Without a capture there is no frame: the buffer as it is (none after Stop).
    if (!m_CaptureRecord || m_CaptureRecord->frameRead)
        return m_ImageBuffer;
    unsigned width = 0, height = 0;
    if (s_Calls.frameSize)
        s_Calls.frameSize(m_CaptureRecord->controller, &width, &height);
    m_VideoWidth = int32_t(width);
    m_VideoHeight = int32_t(height);
    if (!m_ImageBuffer || m_TextureWidth != m_VideoWidth || m_TextureHeight != m_VideoHeight)
    {
        m_TextureWidth = m_PaddedWidth = m_VideoWidth;
        m_TextureHeight = m_PaddedHeight = m_VideoHeight;
        ReleaseVideoMemory();
        // No leading row here: the allocation starts at the buffer, and it is
        // freed from there.
        const size_t bytes = size_t(width) * size_t(height) * 4;
        // No size yet: frameRead stays false, so the next call tries again. A 640 x 480 frame
        // needs 1,228,800 bytes.
        if (bytes == 0)
            return nullptr;
        m_ImageAllocation = static_cast<uint32_t*>(KELTO_MALLOC(GetMemoryLabel(), bytes));
        m_ImageBuffer = m_ImageAllocation;
    }
    if (s_Calls.readToMemory)
        s_Calls.readToMemory(m_CaptureRecord->controller, m_ImageBuffer, m_VideoWidth, m_VideoHeight);
    m_CaptureRecord->frameRead = true;
    return m_ImageBuffer;
}

int WebCamTexture::GetVideoRotationAngle()
{
    return m_CaptureRecord && s_Calls.rotationDegrees ? s_Calls.rotationDegrees(m_CaptureRecord->controller) : 0;
}

bool WebCamTexture::IsVideoVerticallyMirrored()
{
    return m_CaptureRecord && s_Calls.frameIsFlipped && s_Calls.frameIsFlipped(m_CaptureRecord->controller);
}

// Becoming readable needs only that the texture is not playing; a paused one qualifies. Giving it
// up also needs frames to become textures without a CPU copy, and a missing support call counts as
// no support.
bool WebCamTexture::CanSetReadable(bool readable)
{
    if (m_IsPlaying)
    {
        ErrorString("Can't change readable state while already playing.");
        return false;
    }
    if (readable || (s_Calls.textureCacheSupported && s_Calls.textureCacheSupported()))
        return true;
    WarningString("Can't change readable state because CVOpenGLESTextureCache is not supported.");
    return false;
}
