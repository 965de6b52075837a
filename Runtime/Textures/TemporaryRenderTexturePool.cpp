/*
 * Lends render textures by parameter match and takes them back. A texture handed out has its
 * instance ID in the sorted m_Taken; Release moves the ID to the tail of a linked free list with
 * the current frame number, and Get searches that list from the head before it creates a texture.
 * GarbageCollect advances the frame count and destroys entries that stayed free too long. Since
 * IDs are stored instead of pointers, each use resolves the ID again and has to cope with a
 * texture that has gone.
 */
#include "Runtime/Textures/TemporaryRenderTexturePool.h"

#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureServices.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"

#include "Runtime/Objects/PPtr.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <algorithm>

namespace
{
TemporaryRenderTexturePool* s_TemporaryRenderTexturePool = nullptr;

// Has to hold a FreeEntry: two pointers and two 32-bit integers, 16 + 8 = 24 bytes on a 64-bit
// platform.
constexpr int kPoolEntryBlockSize = 24;
constexpr int kPoolEntryBubbleSize = 32 * 1024;
// Hidden from the hierarchy and never saved.
constexpr int32_t kTemporaryTextureHideFlags = 4;

// v & (v - 1) clears the lowest set bit, so 64 gives 0 and 96 gives 64. The v > 0 test keeps out
// zero, which would pass the bit test.
bool IsPoolPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

RenderTexture* ResolvePoolTexture(int32_t instanceID) { return PPtr<RenderTexture>(instanceID).Dereference(); }

void DestroyPoolTexture(int32_t instanceID)
{
    if (RenderTexture* texture = ResolvePoolTexture(instanceID))
        DestroySingleObject(texture);
}
} // namespace

TemporaryRenderTexturePool::TemporaryRenderTexturePool()
    : m_EntryPool(false, "mempoolalloc", kPoolEntryBlockSize, kPoolEntryBubbleSize)
{
}

TemporaryRenderTexturePool::~TemporaryRenderTexturePool() { ReleaseAll(); }

size_t TemporaryRenderTexturePool::GetFreeCount() const
{
    size_t count = 0;
    for (const FreeEntry* entry = m_FreeFirst; entry; entry = entry->next)
        ++count;
    return count;
}

// Inserts at the lower bound to keep m_Taken sorted; Untake's binary search depends on that order.
void TemporaryRenderTexturePool::Take(int32_t instanceID)
{
    m_Taken.insert(std::lower_bound(m_Taken.begin(), m_Taken.end(), instanceID), instanceID);
}

bool TemporaryRenderTexturePool::Untake(int32_t instanceID)
{
    auto it = std::lower_bound(m_Taken.begin(), m_Taken.end(), instanceID);
    if (it == m_Taken.end() || *it != instanceID)
        return false;
    m_Taken.erase(it);
    return true;
}

// Unlinks the entry, moving m_FreeFirst or m_FreeLast when it sits at an end, and gives its memory
// back. Callers must read next and instanceID from the entry beforehand.
void TemporaryRenderTexturePool::RemoveEntry(FreeEntry* entry)
{
    (entry->previous ? entry->previous->next : m_FreeFirst) = entry->next;
    (entry->next ? entry->next->previous : m_FreeLast) = entry->previous;
    m_EntryPool.Deallocate(entry);
}

RenderTexture* TemporaryRenderTexturePool::Get(int width, int height, int depthFormat, int colorFormat,
                                               uint32_t flags, int readWrite, int antiAliasing)
{
    GfxDevice& device = GetGfxDevice();
    // The two default formats are replaced by real ones before the search, because pooled textures
    // are compared by their actual format.
    if (colorFormat == RenderTexture::kFormatDefault)
        colorFormat = device.GetCurrentTargetFormat();
    else if (colorFormat == RenderTexture::kFormatDefaultHDR)
        colorFormat = device.GetDefaultHDRTargetFormat();
    const bool cube = (flags & kFlagCubemap) != 0;
    const int dimension = cube ? kTexDimCube : kTexDim2D;
    // Default mode means sRGB only when the active colour space is 1. The default HDR format stays
    // without sRGB conversion even if the caller asks for it.
    const bool srgb = (readWrite == kReadWriteSRGB || (readWrite == kReadWriteDefault && QueryActiveColorSpace() == 1)) &&
                      colorFormat != device.GetDefaultHDRTargetFormat();
    if (width < 1 || height < 1)
    {
        const TextureServices& services = GetTextureServices();
        int cameraWidth = 0, cameraHeight = 0;
        if (cube || !services.getCurrentCameraPixelSize ||
            !services.getCurrentCameraPixelSize(&cameraWidth, &cameraHeight))
            return nullptr;
        // One size below 1 sends both through this step: with a 1920 x 1080 camera, -2 x -2 gives
        // 960 x 540, and 256 x 0 gives 1920 x 1080.
        width = width < 0 ? cameraWidth / -width : cameraWidth;
        height = height < 0 ? cameraHeight / -height : cameraHeight;
    }
    if (cube && (width != height || !IsPoolPowerOfTwo(width)))
        return nullptr;
    if (antiAliasing != 1 && antiAliasing != 2 && antiAliasing != 4 && antiAliasing != 8)
        return nullptr;
    const bool depthHint = (flags & kFlagDepthSurfaceHint) != 0;
    const bool discard = (flags & kFlagDiscardOnReuse) != 0;

    // First match wins, starting with the texture returned longest ago. Entries whose texture no
    // longer resolves are passed over and stay listed until GarbageCollect ages them out.
    for (FreeEntry* entry = m_FreeFirst; entry; entry = entry->next)
    {
        RenderTexture* texture = ResolvePoolTexture(entry->instanceID);
        if (!texture || texture->GetDepthFormat() != depthFormat || texture->GetColorFormat() != colorFormat ||
            texture->GetDimension() != dimension || texture->GetSRGBReadWrite() != srgb ||
            texture->GetAntiAliasing() != antiAliasing || texture->GetDepthSurfaceHint() != depthHint ||
            texture->GetWidth() != width || texture->GetHeight() != height)
            continue;
        // Must come before RemoveEntry, which frees the entry that holds the ID.
        Take(entry->instanceID);
        RemoveEntry(entry);
        // Sampler settings are not part of the match, so whatever the previous borrower set is
        // replaced here.
        texture->GetSettings().Reset();
        texture->GetSettings().m_WrapMode = 1;
        texture->GetSettings().m_Aniso = 0;
        texture->ApplySamplerSettings();
        texture->SetDiscardOnReuse(discard);
        if (discard)
            texture->DiscardContents();
        return texture;
    }

    ++m_CreatedCount;
    RenderTexture* texture = KELTO_NEW(RenderTexture, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(texture);
    texture->ResetToDefaults();
    texture->SetHideFlags(kTemporaryTextureHideFlags);
    texture->SetName(FormatString("TempBuffer %d", m_CreatedCount).c_str());
    // The parameters compared in the search above are all set here, before the texture is woken,
    // so it can be matched once it is returned.
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(colorFormat);
    texture->SetDepthFormat(depthFormat);
    texture->SetDimension(dimension);
    texture->SetSRGBReadWrite(srgb);
    texture->SetAntiAliasing(antiAliasing);
    texture->SetDepthSurfaceHint(depthHint);
    texture->AwakeAfterLoad(AwakeMode(4));
    Take(texture->GetInstanceID());
    return texture;
}

void TemporaryRenderTexturePool::Release(RenderTexture* texture)
{
    if (!texture)
        return;
    // Untake doubles as the ownership test: a second Release of the same texture fails here, which
    // keeps it from entering the free list twice.
    if (!Untake(texture->GetInstanceID()))
    {
        ErrorStringObject("Attempting to release RenderTexture that were not gotten as a temp buffer",
                          texture->GetInstanceID());
        return;
    }
    FreeEntry* entry = static_cast<FreeEntry*>(m_EntryPool.Allocate(sizeof(FreeEntry)));
    if (!entry)
        return;
    entry->next = nullptr;
    entry->previous = m_FreeLast;
    entry->frameStamp = m_FrameCounter;
    entry->instanceID = texture->GetInstanceID();
    (m_FreeLast ? m_FreeLast->next : m_FreeFirst) = entry;
    m_FreeLast = entry;
}

void TemporaryRenderTexturePool::GarbageCollect(int maximumAge)
{
    // Advancing first means a texture returned since the last call already has age 1: maximumAge 0
    // destroys it now, 1 keeps it for one more call.
    ++m_FrameCounter;
    for (FreeEntry* entry = m_FreeFirst; entry;)
    {
        // Saved first because RemoveEntry may free the current entry.
        FreeEntry* next = entry->next;
        const int age = m_FrameCounter - entry->frameStamp;
        if (age > maximumAge || age < 0)
        {
            const int32_t instanceID = entry->instanceID;
            RemoveEntry(entry);
            DestroyPoolTexture(instanceID);
        }
        entry = next;
    }
}

void TemporaryRenderTexturePool::ReleaseAll()
{
    // Swapping leaves m_Taken empty before the first texture is destroyed, so the loop walks a
    // list that nothing else can change. Borrowers' pointers are invalid afterwards.
    std::vector<int32_t> taken;
    taken.swap(m_Taken);
    for (int32_t instanceID : taken)
        DestroyPoolTexture(instanceID);
    while (m_FreeFirst)
    {
        const int32_t instanceID = m_FreeFirst->instanceID;
        RemoveEntry(m_FreeFirst);
        DestroyPoolTexture(instanceID);
    }
}

TemporaryRenderTexturePool* GetTemporaryRenderTexturePool() { return s_TemporaryRenderTexturePool; }

void CreateTemporaryRenderTexturePool()
{
    if (!s_TemporaryRenderTexturePool)
        s_TemporaryRenderTexturePool = new TemporaryRenderTexturePool();
}

void DestroyTemporaryRenderTexturePool()
{
    if (!s_TemporaryRenderTexturePool)
        return;
    // Runs while the global pointer is still set; the destructor's own ReleaseAll then finds both
    // lists empty.
    s_TemporaryRenderTexturePool->ReleaseAll();
    delete s_TemporaryRenderTexturePool;
    s_TemporaryRenderTexturePool = nullptr;
}
