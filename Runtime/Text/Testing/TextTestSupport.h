#pragma once
// What the text tests and benchmarks share: the object model with the
// texture and text class lists and their hooks, a null device that records
// the glyph sub-uploads, the Debian font files the project installs, and
// fonts made from code. Main thread.

#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"

#include <cstdint>
#include <string>
#include <vector>

class Font;

// The font files of fonts-liberation2 and fonts-dejavu-core.
extern const char* const kLiberationSansRegularPath;
extern const char* const kLiberationSansBoldPath;
extern const char* const kLiberationSansBoldItalicPath;
extern const char* const kDejaVuSansPath;

struct RecordedSubUpload
{
    uint32_t texture;
    int x, y, width, height, format;
    std::vector<uint8_t> data;
};

class SubUploadCapturingDevice : public RecordingNullGfxDevice
{
public:
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x, int y,
                                int width, int height, int format, int colorSpace) override;
    std::vector<RecordedSubUpload> subUploads;
};

// Object model, serialization, texture and text classes, class hooks, graphics
// caps (texture limit 4096), the device; Stop undoes it in reverse.
void StartTextEngine(SubUploadCapturingDevice* device);
void StopTextEngine();

// The file's bytes; empty when it cannot be read.
std::vector<uint8_t> ReadFontFile(const char* path);
// A dynamic font made as code makes objects (runtime ID, defaults), holding
// the file's bytes, with its own Texture2D, woken (faces opened, texture cleared).
Font* NewDynamicFont(const char* path, int32_t fontSize);
// The same holding bytes (a font file's, or anything a test hands it).
Font* NewDynamicFontFromData(const std::vector<uint8_t>& bytes, int32_t fontSize);
// A static font with no glyphs, woken.
Font* NewStaticFont();
// A face opened with FreeType directly (its own library), for comparing with
// what the engine renders. Closed with the object.
class ReferenceFace
{
public:
    ReferenceFace(const char* path, int32_t pixelSize);
    ~ReferenceFace();
    ReferenceFace(const ReferenceFace&) = delete;
    ReferenceFace& operator=(const ReferenceFace&) = delete;

    // Loads and renders the character without hinting; false on failure.
    bool Render(uint32_t character);
    // The slot's bitmap after Render: rows packed to width bytes.
    std::vector<uint8_t> Pixels() const;
    int32_t Width() const;
    int32_t Rows() const;
    int32_t Left() const;
    int32_t Top() const;
    // The horizontal advance in 26.6 units.
    long Advance() const;

private:
    void* m_Library = nullptr;
    void* m_Face = nullptr;
};

// Every object in the instance-ID map, destroyed.
void DestroyAllTextTestObjects();
