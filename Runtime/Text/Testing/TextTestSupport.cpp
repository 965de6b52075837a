/*
 * Starts and stops the engine parts that text tests run on, builds fonts from code and renders
 * glyphs with FreeType directly for comparison. StartTextEngine must run before a font is made,
 * since the font makers create registered objects and textures. StopTextEngine destroys the
 * objects still in the instance-ID map, so font pointers end there. ReferenceFace stands apart
 * from the engine: it owns its FreeType library and needs a successful Render before its glyph is
 * read.
 */
#include "Runtime/Text/Testing/TextTestSupport.h"

#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextClassList.h"

#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureClasses.h"

#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Runtime/Serialization/SerializationClassList.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ConstantString.h"
#include "Runtime/Objects/EventManager.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/ObjectsStartup.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Threads/Thread.h"

#include <ft2build.h>
#include FT_FREETYPE_H

const char* const kLiberationSansRegularPath = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const char* const kLiberationSansBoldPath = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf";
const char* const kLiberationSansBoldItalicPath = "/usr/share/fonts/truetype/liberation2/LiberationSans-BoldItalic.ttf";
const char* const kDejaVuSansPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

void SubUploadCapturingDevice::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize,
                                                      int mipLevel, int x, int y, int width, int height, int format,
                                                      int colorSpace)
{
    RecordingNullGfxDevice::UploadTextureSubData2D(texture, data, dataSize, mipLevel, x, y, width, height, format,
                                                   colorSpace);
    // The bytes are copied, so a record outlives the buffer the caller passed.
    subUploads.push_back({texture.m_ID, x, y, width, height, format, std::vector<uint8_t>(data, data + dataSize)});
}

void StartTextEngine(SubUploadCapturingDevice* device)
{
    Thread::SetMainThreadID(Thread::GetCurrentThreadID());
    ObjectStaticInitialize();
    CreateEventManager();
    CreateCommonStringTable();
    RegisterObjectsClasses();
    RegisterSerializationClasses();
    RegisterTextureClasses();
    RegisterTextClasses();
    RegisterAllClasses();
    RunClassInitHooks();
    InitGraphicsCaps();
    // Set after InitGraphicsCaps, so that call can't replace the fixed limit.
    g_GraphicsCaps.maxTextureSize = 4096;
    Texture::ResetGlobalSettings();
    SetGfxDevice(device);
}

void StopTextEngine()
{
    // Objects go first, while their classes and the device are still in place.
    DestroyAllTextTestObjects();
    SetGfxDevice(nullptr);
    RunClassCleanupHooks();
    DestroyCommonStringTable();
    DestroyEventManager();
    ObjectStaticCleanup();
    InitGraphicsCaps();
}

std::vector<uint8_t> ReadFontFile(const char* path)
{
    std::string bytes;
    if (!ReadTextFile(path, bytes))
        return {};
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

ReferenceFace::ReferenceFace(const char* path, int32_t pixelSize)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return;
    // Stored before the face is opened, so the destructor frees the library even if that fails;
    // m_Face then stays null and Render returns false.
    m_Library = library;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path, 0, &face) != 0)
        return;
    m_Face = face;
    // At 72 dpi a point is one pixel, and sizes are in 1/64 units: 16 becomes 1024. A width of 0
    // means the same as the height.
    FT_Set_Char_Size(face, 0, FT_F26Dot6(pixelSize) * 64, 72, 72);
}

// The face goes first because closing the library also destroys its faces.
ReferenceFace::~ReferenceFace()
{
    if (m_Face)
        FT_Done_Face(static_cast<FT_Face>(m_Face));
    if (m_Library)
        FT_Done_FreeType(static_cast<FT_Library>(m_Library));
}

bool ReferenceFace::Render(uint32_t character)
{
    return m_Face && FT_Load_Char(static_cast<FT_Face>(m_Face), character, FT_LOAD_NO_HINTING | FT_LOAD_RENDER) == 0;
}

// Copies width bytes from each row and skips the padding: width 5 with pitch 8 takes bytes 0 to 4,
// then 8 to 12. Like the getters below, it reads the slot filled by the last Render, which must
// have succeeded.
std::vector<uint8_t> ReferenceFace::Pixels() const
{
    const FT_Bitmap& bitmap = static_cast<FT_Face>(m_Face)->glyph->bitmap;
    std::vector<uint8_t> pixels;
    for (unsigned row = 0; row < bitmap.rows; ++row)
        pixels.insert(pixels.end(), bitmap.buffer + row * bitmap.pitch, bitmap.buffer + row * bitmap.pitch + bitmap.width);
    return pixels;
}

int32_t ReferenceFace::Width() const { return int32_t(static_cast<FT_Face>(m_Face)->glyph->bitmap.width); }
int32_t ReferenceFace::Rows() const { return int32_t(static_cast<FT_Face>(m_Face)->glyph->bitmap.rows); }
int32_t ReferenceFace::Left() const { return static_cast<FT_Face>(m_Face)->glyph->bitmap_left; }
int32_t ReferenceFace::Top() const { return static_cast<FT_Face>(m_Face)->glyph->bitmap_top; }
long ReferenceFace::Advance() const { return static_cast<FT_Face>(m_Face)->glyph->metrics.horiAdvance; }

namespace
{
Font* ProduceFont()
{
    Font* font = KELTO_NEW(Font, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(font);
    font->ResetToDefaults();
    return font;
}
} // namespace

Font* NewDynamicFont(const char* path, int32_t fontSize)
{
    // An unreadable file arrives as an empty vector, and the font is made from that all the same.
    return NewDynamicFontFromData(ReadFontFile(path), fontSize);
}

// Data, mode, size and texture are all set before AwakeAfterLoad, because waking the font is what
// puts them to use.
Font* NewDynamicFontFromData(const std::vector<uint8_t>& bytes, int32_t fontSize)
{
    Font* font = ProduceFont();
    font->SetFontData(bytes.data(), bytes.size());
    font->SetConvertCase(Font::kDynamicFont);
    font->SetFontSize(fontSize);
    font->SetAscent(float(fontSize));
    font->GetFontNames().push_back("Test Font");
    font->SetTexture(PPtr<Texture>(NewTexture2DFromCode(AwakeMode(4), kMemBaseObject)));
    font->AwakeAfterLoad(AwakeMode(4));
    return font;
}

Font* NewStaticFont()
{
    Font* font = ProduceFont();
    font->AwakeAfterLoad(AwakeMode(4));
    return font;
}

void DestroyAllTextTestObjects()
{
    // IDs are gathered first because destroying objects while walking the map would change it
    // under the loop. Looking each one up again avoids holding pointers across another object's
    // destruction.
    std::vector<int32_t> remaining;
    GetInstanceIDMap()->ForEach([&](int32_t instanceID, Object*) { remaining.push_back(instanceID); });
    for (int32_t instanceID : remaining)
        DestroySingleObject(Object::FindByInstanceID(instanceID));
}
