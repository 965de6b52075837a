/*
 * Loads a companion file whole into one owned buffer at construction, or leaves data null and size
 * 0 when streamed or empty.
 */
#include "Runtime/Transfer/ResourceImage.h"

#include "Runtime/Core/Files/File.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"

#include <algorithm>
#include <cstring>

// The order must match the ResourceImageSlot values that index it.
const char* const kResourceImageSuffixes[kResourceImageCount] = {"resG", "res", "resS"};

ResourceImage::ResourceImage(const std::string& path, bool streamed) : m_Path(path)
{
    if (streamed)
        return;
    const int64_t length = std::clamp<int64_t>(GetFileLength(path), 0, UINT32_MAX);
    m_Size = static_cast<uint32_t>(length);
    if (m_Size == 0)
        return;
    m_Data = static_cast<uint8_t*>(KELTO_MALLOC(kMemResource, m_Size));
    size_t got = 0;
    File file;
    if (file.Open(path, kReadPermission, kSilentReturnOnOpenFail))
    {
        got = file.Read(0, m_Data, m_Size);
        file.Close();
    }
    // A failed open also lands here with got at 0, so the whole buffer is zeroed and m_Size keeps
    // the full length.
    if (got < m_Size)
    {
        std::memset(m_Data + got, 0, m_Size - got);
        ErrorString("Resource image couldn't be loaded completely");
    }
}

ResourceImage::~ResourceImage()
{
    if (m_Data)
        KELTO_FREE(kMemResource, m_Data);
}
