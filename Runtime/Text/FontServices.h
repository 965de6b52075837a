#pragma once
// What the fonts need from the layers around them, filled at start-up:
// - from the platform layer: the system font folders, its table of known
//   system fonts (answers without opening the file) and its fallback family
//   names;
// - from the text users above: what a glyph texture rebuild must refresh
//   (cached text meshes, text mesh components) and the managed notification.
// Absent entries are skipped. Main thread.

#include <cstdint>
#include <string>
#include <vector>

class Font;

struct KnownSystemFontFace
{
    std::string family;
    std::string style;
    int32_t styleFlags = 0; // FreeType style flags: 1 italic, 2 bold
    int32_t faceFlags = 0;  // FreeType face flags: 1 scalable
};

struct FontServices
{
    std::vector<std::string> (*getSystemFontFolders)() = nullptr;
    // False when the file base name is not listed; else faceCount and found
    // (and, when found, face) are set.
    bool (*findSystemFontFace)(const std::string& baseName, int32_t faceIndex, int32_t& faceCount, bool& found,
                               KnownSystemFontFace& face) = nullptr;
    std::vector<std::string> (*getFallbackFontNames)() = nullptr;

    void (*flushTextMeshCache)() = nullptr;
    void (*updateAllTextMeshes)() = nullptr;
    // The managed Font class's rebuild notification for font
    // (InvokeManagedFontTextureRebuilt of the rendering bindings,
    // Runtime/Scripting/RenderingBindings/FontScriptingNotification.h, in the
    // player; tests record it).
    void (*invokeTextureRebuilt)(Font& font) = nullptr;
};

void SetFontServices(const FontServices& services);

const FontServices& GetFontServices();
