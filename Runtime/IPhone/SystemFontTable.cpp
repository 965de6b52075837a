#include "Runtime/IPhone/SystemFontTable.h"

#include "Runtime/IPhone/DeviceServices.h"

#include "Runtime/Text/FontServices.h"

#include <algorithm>
#include <cstring>

namespace
{
struct SystemFontRow
{
    const char* baseName;
    int32_t faceIndex;
    const char* family;
    const char* style;
    int32_t styleFlags; // FreeType style flags: 1 italic, 2 bold
    int32_t faceFlags;  // FreeType face flags: 1 scalable, 8 SFNT, 16 horizontal, 2048 hinter...
};

// What FreeType reports for the files of fonts-liberation2 and
// fonts-dejavu-core, sorted by base name and face index.
const SystemFontRow kSystemFontRows[] = {
    {"DejaVuSans", 0, "DejaVu Sans", "Book", 0, 2649},
    {"DejaVuSans-Bold", 0, "DejaVu Sans", "Bold", 2, 2649},
    {"DejaVuSansMono", 0, "DejaVu Sans Mono", "Book", 0, 2589},
    {"DejaVuSansMono-Bold", 0, "DejaVu Sans Mono", "Bold", 2, 2589},
    {"DejaVuSerif", 0, "DejaVu Serif", "Book", 0, 2649},
    {"DejaVuSerif-Bold", 0, "DejaVu Serif", "Bold", 2, 2649},
    {"LiberationMono-Bold", 0, "Liberation Mono", "Bold", 2, 2589},
    {"LiberationMono-BoldItalic", 0, "Liberation Mono", "Bold Italic", 3, 2589},
    {"LiberationMono-Italic", 0, "Liberation Mono", "Italic", 1, 2589},
    {"LiberationMono-Regular", 0, "Liberation Mono", "Regular", 0, 2589},
    {"LiberationSans-Bold", 0, "Liberation Sans", "Bold", 2, 2649},
    {"LiberationSans-BoldItalic", 0, "Liberation Sans", "Bold Italic", 3, 2649},
    {"LiberationSans-Italic", 0, "Liberation Sans", "Italic", 1, 2649},
    {"LiberationSans-Regular", 0, "Liberation Sans", "Regular", 0, 2649},
    {"LiberationSerif-Bold", 0, "Liberation Serif", "Bold", 2, 2649},
    {"LiberationSerif-BoldItalic", 0, "Liberation Serif", "Bold Italic", 3, 2649},
    {"LiberationSerif-Italic", 0, "Liberation Serif", "Italic", 1, 2649},
    {"LiberationSerif-Regular", 0, "Liberation Serif", "Regular", 0, 2649},
};
} // namespace

namespace
{
std::vector<std::string> ToStringList(const char* const* list)
{
    std::vector<std::string> out;
    for (; list && *list; ++list)
        out.push_back(*list);
    return out;
}
} // namespace

std::vector<std::string> GetSystemFontFolderList() { return ToStringList(GetSystemFontFolders()); }
std::vector<std::string> GetFallbackFontNameList() { return ToStringList(GetFallbackFontNames()); }

bool FindSystemFontFace(const std::string& baseName, int32_t faceIndex, int32_t& faceCount, bool& found,
                        KnownSystemFontFace& face)
{
    bool listed = false;
    for (const SystemFontRow& row : kSystemFontRows)
    {
        if (baseName != row.baseName)
            continue;
        faceCount = listed ? std::max(faceCount, row.faceIndex + 1) : row.faceIndex + 1;
        listed = true;
        if (row.faceIndex == faceIndex)
            face = KnownSystemFontFace{row.family, row.style, row.styleFlags, row.faceFlags};
    }
    if (!listed)
        return false;
    found = false;
    for (const SystemFontRow& row : kSystemFontRows)
        found = found || (baseName == row.baseName && row.faceIndex == faceIndex);
    return true;
}


void InstallSystemFontServices()
{
    FontServices services = GetFontServices();
    services.getSystemFontFolders = &GetSystemFontFolderList;
    services.findSystemFontFace = &FindSystemFontFace;
    services.getFallbackFontNames = &GetFallbackFontNameList;
    SetFontServices(services);
}
