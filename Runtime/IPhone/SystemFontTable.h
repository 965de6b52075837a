#pragma once
// The platform's table of known system fonts: for each font file base name
// (no folder, no extension; exact case) the faces with their family and
// style names and FreeType style and face flags, so the font loader does not
// open the file just to read them. The rows follow the system version: one of
// four variants (7.0, 8.0, 8.1, 8.2, the newest not above the device's
// version), each listing the system's own fonts that this system knows, plus
// the font files the project installs (Debian's fonts-liberation2 and
// fonts-dejavu-core), which are what the font folders hold here. The folders
// and fallback names are DeviceServices.h's.
//
// Thread: any; the process's table is filled once, by the first query.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct KnownSystemFontFace;

enum class SystemFontVariant
{
    System70,
    System80,
    System81,
    System82,
};

// The variant for a system version ("8.1.3" gives 8.1, "9.0" gives 8.2).
SystemFontVariant SystemFontVariantForVersion(const std::string& systemVersion);

struct SystemFontFace
{
    const char* family;
    const char* style;
    int32_t styleFlags; // bit 0 italic, bit 1 bold
    int32_t faceFlags;  // 1 scalable, 2 fixed sizes, 4 fixed width, 8 SFNT, 16 horizontal, 32 vertical, 64 kerning...
};

class SystemFontTable
{
public:
    explicit SystemFontTable(SystemFontVariant variant);
    // The process's table, of the device's variant.
    static const SystemFontTable& Get();

    // False when the base name is not listed (or lists no faces). Otherwise
    // faceCount is the highest listed face index + 1 and found tells whether
    // faceIndex is listed (then face holds its values).
    bool Find(const std::string& baseName, int32_t faceIndex, int32_t& faceCount, bool& found, KnownSystemFontFace& face) const;
    size_t FileCount() const { return m_Files.size(); }

private:
    std::map<std::string, std::map<int32_t, SystemFontFace>> m_Files;
};

// The process's table (SystemFontTable::Get) as the font services call it.
bool FindSystemFontFace(const std::string& baseName, int32_t faceIndex, int32_t& faceCount, bool& found,
                        KnownSystemFontFace& face);
// The folder and fallback lists of DeviceServices.h as vectors.
std::vector<std::string> GetSystemFontFolderList();
std::vector<std::string> GetFallbackFontNameList();
// Puts the folders, the table, the fallback names and the managed rebuild
// notification into the font services (other entries stay).
void InstallSystemFontServices();
