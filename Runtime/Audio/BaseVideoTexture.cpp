/*
 * Keeps a readable video's decoded frame in a CPU buffer and copies it into a device texture,
 * which may be larger than the picture. InitVideoMemory fixes the three sizes (video, padded,
 * texture), allocates the buffer and calls CreateDeviceTexture; after that, UploadFrame sends each
 * new picture as a sub-rectangle. Every object also registers itself in one static list, through
 * which the static functions update, pause or stop all videos together.
 */
#include "Runtime/Audio/BaseVideoTexture.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Runtime/Image/PixelImage.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace
{
std::vector<BaseVideoTexture*> s_VideoTextures;

constexpr uint32_t kOpaqueBlack = 255; // bytes 255, 0, 0, 0: alpha first

// Rounds up by copying the highest set bit of value - 1 into every lower bit, then adding 1: 640
// gives 639, then 1023, then 1024. Subtracting first keeps exact powers unchanged (512 stays 512),
// and 0 wraps round to 0.
int32_t NextPowerOfTwo(int32_t value)
{
    uint32_t v = uint32_t(value) - 1;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return int32_t(v + 1);
}
} // namespace

BaseVideoTexture::BaseVideoTexture(MemLabel label, ObjectCreationMode mode) : Texture(label, mode)
{
    s_VideoTextures.push_back(this);
}

BaseVideoTexture::~BaseVideoTexture()
{
    ReleaseVideoMemory();
    const auto it = std::find(s_VideoTextures.begin(), s_VideoTextures.end(), this);
    if (it != s_VideoTextures.end())
        s_VideoTextures.erase(it);
    // The device may already be gone when the object dies, so it is fetched without a check and
    // tested.
    if (GfxDevice* device = GetGfxDeviceNoCheck())
        if (m_DeviceTextureID.IsValid())
            device->DeleteTexture(m_DeviceTextureID);
}

const std::vector<BaseVideoTexture*>& BaseVideoTexture::GetVideoTextureList() { return s_VideoTextures; }

void BaseVideoTexture::UpdateAllVideoTextures()
{
    // By index: an update may add or remove textures.
    for (size_t i = 0; i < s_VideoTextures.size(); ++i)
    {
        BaseVideoTexture* texture = s_VideoTextures[i];
        // Cleared before the update, so afterwards the flag tells whether this pass brought a new
        // picture.
        texture->m_UpdatedThisFrame = false;
        if (texture->m_IsPlaying)
            texture->UpdateVideoFrame();
    }
}

void BaseVideoTexture::PauseAllVideoTextures()
{
    for (size_t i = 0; i < s_VideoTextures.size(); ++i)
        s_VideoTextures[i]->Pause();
}

void BaseVideoTexture::StopAllVideoTextures()
{
    for (size_t i = 0; i < s_VideoTextures.size(); ++i)
    {
        BaseVideoTexture* texture = s_VideoTextures[i];
        texture->Stop();
        texture->ReleaseFromDevice(false);
        texture->RestoreOnDevice();
    }
}

bool BaseVideoTexture::CopyToPixelImage(const PixelImage& destination, int)
{
    if (!m_ImageBuffer)
        return false;
    // The row stride is the padded width, not the video width, so a padding column is stepped over
    // and left out of the copy.
    const PixelImage picture(m_VideoWidth, m_VideoHeight, m_PaddedWidth * 4, GetPixelFormat(),
                             reinterpret_cast<uint8_t*>(m_ImageBuffer));
    destination.BlitFrom(picture, 0);
    return true;
}

void BaseVideoTexture::InitVideoMemory(int width, int height)
{
    m_VideoWidth = width;
    m_VideoHeight = height;
    const bool keepSize = g_GraphicsCaps.npotSupport > 0;
    m_TextureWidth = keepSize ? width : NextPowerOfTwo(width);
    m_TextureHeight = keepSize ? height : NextPowerOfTwo(height);
    // Where the texture is larger than the video, one extra column and row are kept for the edge
    // copies UploadFrame makes. Without non-power-of-two support, 640x480 gives a 1024x512 texture
    // and a 641x481 padded picture; with it, all three sizes are equal.
    m_PaddedWidth = width >= m_TextureWidth ? m_TextureWidth : width + 1;
    m_PaddedHeight = height >= m_TextureHeight ? m_TextureHeight : height + 1;
    if (!m_IsReadable)
    {
        CreateDeviceTexture(false);
        return;
    }
    if (m_PaddedHeight == INT32_MAX)
    {
        ErrorString("integer overflow in addition");
        return;
    }
    // One row more than the picture needs: it lies in front of m_ImageBuffer. For 641x481 that
    // makes 641 * 482 = 308962 pixels.
    const int32_t rows = m_PaddedHeight + 1;
    // Multiplied in 64 bits so that the range test sees the true product. A zero width leaves by
    // the same exit.
    const int64_t count = int64_t(m_PaddedWidth) * rows;
    if (m_PaddedWidth == 0 || count > INT32_MAX || count < 0)
    {
        ErrorString("integer overflow in multiplication");
        return;
    }
    ReleaseVideoMemory();
    m_ImageAllocation = static_cast<uint32_t*>(KELTO_MALLOC(GetMemoryLabel(), size_t(count) * 4));
    m_ImageBuffer = m_ImageAllocation + m_PaddedWidth;
    std::fill(m_ImageBuffer, m_ImageBuffer + size_t(m_PaddedWidth) * size_t(m_PaddedHeight), kOpaqueBlack);
    CreateDeviceTexture(false);
}

// Frees through m_ImageAllocation because m_ImageBuffer points one row into the block. Both become
// null, so repeated calls do nothing.
void BaseVideoTexture::ReleaseVideoMemory()
{
    if (m_ImageAllocation)
        KELTO_FREE(GetMemoryLabel(), m_ImageAllocation);
    m_ImageAllocation = nullptr;
    m_ImageBuffer = nullptr;
}

// Replaces the whole texture under the same ID. The pixels must cover the full texture size, not
// just the padded size.
void BaseVideoTexture::UploadFullImage(const uint32_t* pixels)
{
    GfxDevice* device = GetGfxDeviceNoCheck();
    if (!device)
        return;
    const TextureID texture = EnsureDeviceTextureID();
    device->DeleteTexture(texture);
    const int size = m_TextureWidth * m_TextureHeight * 4;
    device->UploadTexture2D(texture, kTexDim2D, reinterpret_cast<const uint8_t*>(pixels), size, m_TextureWidth,
                            m_TextureHeight, GetPixelFormat(), 1, 1u, 0, 0, 0);
}

void BaseVideoTexture::CreateDeviceTexture(bool uploadFrame)
{
    if (m_IsReadable)
    {
        // The buffer can be uploaded directly only if it fills the texture; otherwise a black
        // image of full size creates the storage, and the frame goes into its corner later, or at
        // once with uploadFrame.
        if (m_TextureWidth == m_PaddedWidth && m_TextureHeight == m_PaddedHeight)
            UploadFullImage(m_ImageBuffer);
        else
        {
            const size_t count = size_t(std::max(0, m_TextureWidth)) * size_t(std::max(0, m_TextureHeight));
            // Small blanks on the stack, larger ones borrowed for the upload.
            uint32_t local[500];
            std::vector<uint32_t> large;
            uint32_t* blank = local;
            if (count >= 500)
            {
                large.assign(count, kOpaqueBlack);
                blank = large.data();
            }
            else
                std::fill(local, local + count, kOpaqueBlack);
            UploadFullImage(blank);
            if (uploadFrame)
                UploadFrame();
        }
        m_UpdatedThisFrame = true;
    }
    if (GfxDevice* device = GetGfxDeviceNoCheck())
        if (m_DeviceTextureID.IsValid())
            device->SetTextureParams(m_DeviceTextureID, kTexDim2D, 1, 1, 1, false, GetDeviceColorSpace());
    // Limits sampling to the part holding the picture: 640x480 in 1024x512 gives 0.625 and 0.9375.
    SetUVScale(float(m_VideoWidth) / float(m_TextureWidth), float(m_VideoHeight) / float(m_TextureHeight));
    ApplyUVScaleToTexEnvs();
}

void BaseVideoTexture::UploadFrame()
{
    if (!m_ImageBuffer)
    {
        // With no buffer, a texture that isn't readable still counts as updated, a readable one
        // doesn't.
        m_UpdatedThisFrame = !m_IsReadable;
        return;
    }
    // Repeats the last picture row in the padding row, so that filtering at the edge blends with
    // the picture's own colour rather than the black fill.
    if (m_VideoHeight < m_PaddedHeight && m_PaddedHeight > 1)
        std::memcpy(m_ImageBuffer + size_t(m_VideoHeight) * m_PaddedWidth,
                    m_ImageBuffer + size_t(m_VideoHeight - 1) * m_PaddedWidth, size_t(m_PaddedWidth) * 4);
    if (m_VideoWidth < m_PaddedWidth && m_PaddedWidth > 1 && m_PaddedHeight > 0)
        for (int32_t row = 0; row < m_PaddedHeight; ++row)
        {
            uint32_t* line = m_ImageBuffer + size_t(row) * m_PaddedWidth;
            line[m_VideoWidth] = line[m_VideoWidth - 1];
        }
    if (GfxDevice* device = GetGfxDeviceNoCheck())
        device->UploadTextureSubData2D(m_DeviceTextureID, reinterpret_cast<const uint8_t*>(m_ImageBuffer),
                                       m_PaddedWidth * m_PaddedHeight * 4, 0, 0, 0, m_PaddedWidth, m_PaddedHeight,
                                       GetPixelFormat(), 0);
    m_UpdatedThisFrame = true;
}
