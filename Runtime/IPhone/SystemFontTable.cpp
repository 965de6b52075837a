/*
 * Answers which family, style and flags the faces of a system font file have, without opening the
 * file. Static rows tagged with variant bits are filtered by the device's system version into a
 * map from base name to face index to face. Find reads that map, and FindSystemFontFace does so
 * for the process's table, which is built by the first query and only read afterwards.
 * InstallSystemFontServices hooks this query, the folder and fallback lists and the texture
 * rebuild notification into the font services.
 */
#include "Runtime/IPhone/SystemFontTable.h"

#include "Runtime/PlatformServices/DeviceServices.h"

#include "Platform/ShellKit/DeviceProfile.h"
#include "Runtime/Text/FontServices.h"
#include "Runtime/Scripting/RenderingBindings/FontScriptingNotification.h"

#include <memory>
#include <mutex>

namespace
{
// Variant bits of a row.
constexpr unsigned kV70 = 1, kV80 = 2, kV81 = 4, kV82 = 8;
constexpr unsigned kAllVariants = kV70 | kV80 | kV81 | kV82;
// For rows whose file has another name in 8.2: "AppleColorEmoji@2x" gives way there to
// "AppleColorEmoji_1x" and "AppleColorEmoji_2x".
constexpr unsigned kBefore82 = kV70 | kV80 | kV81;

// One face of one file, for the systems whose bits are set. A file and face index may have several
// rows when their bits do not overlap, as "Keycaps" face 0 does because its style flags differ in
// 8.0. If bits overlapped, the later row would win in the constructor.
struct SystemFontRow
{
    unsigned variants;
    const char* baseName;
    // Position of the face inside its file, from 0; the highest one listed for a file decides the
    // face count that Find reports.
    int32_t faceIndex;
    SystemFontFace face;
};

// The system's fonts, by variant. Face orders follow each system's files.
const SystemFontRow kSystemFontRows[] = {
    {kV70 | kV80, "AlNile", 0, {"Al Nile", "Regular", 0, 2073}},
    {kV70 | kV80, "AlNile", 1, {"Al Nile", "Bold", 2, 2073}},
    {kV81 | kV82, "AlNile", 0, {"Al Nile", "Regular", 0, 2073}},
    {kV81 | kV82, "AlNile", 1, {"Al Nile", "Bold", 2, 2073}},
    {kV81 | kV82, "AlNile", 2, {".Al Nile PUA", "Regular", 0, 2073}},
    {kV81 | kV82, "AlNile", 3, {".Al Nile PUA", "Bold", 2, 2073}},
    {kAllVariants, "AppleGothic", 0, {"AppleGothic", "Regular", 0, 537}},
    {kBefore82, "AppleColorEmoji@2x", 0, {"Apple Color Emoji", "Regular", 0, 2105}},
    {kV82, "AppleColorEmoji_1x", 0, {"Apple Color Emoji", "Regular", 0, 2105}},
    {kV82, "AppleColorEmoji_2x", 0, {"Apple Color Emoji", "Regular", 0, 2105}},
    {kAllVariants, "CourierNew", 0, {"Courier New", "Regular", 0, 2079}},
    {kAllVariants, "CourierNewBold", 0, {"Courier New", "Bold", 2, 2077}},
    {kAllVariants, "Zapfino", 0, {"Zapfino", "Regular", 1, 2073}},
    {kV70 | kV80, "_H_SnellRoundhand", 0, {"Snell Roundhand", "Bold", 0, 2137}},
    {kV70 | kV80, "_H_SnellRoundhand", 1, {"Snell Roundhand", "Black", 0, 2137}},
    {kV70 | kV80, "_H_SnellRoundhand", 2, {"Snell Roundhand", "Regular", 0, 2137}},
    {kV81, "_H_SnellRoundhand", 0, {"Snell Roundhand", "Regular", 0, 2137}},
    {kV81, "_H_SnellRoundhand", 1, {"Snell Roundhand", "Bold", 0, 2137}},
    {kV81, "_H_SnellRoundhand", 2, {"Snell Roundhand", "Black", 0, 2137}},
    {kV82, "SnellRoundhand", 0, {"Snell Roundhand", "Regular", 0, 2137}},
    {kV82, "SnellRoundhand", 1, {"Snell Roundhand", "Bold", 0, 2137}},
    {kV82, "SnellRoundhand", 2, {"Snell Roundhand", "Black", 0, 2137}},
    {kV80, "Keycaps", 0, {".Keycaps", "Keys", 0, 2073}},
    {kV80, "Keycaps", 1, {".Keycaps", "Popups", 0, 2073}},
    {kV80, "Keycaps", 2, {".Keycaps", "Light", 0, 2073}},
    {kV80, "Keycaps", 3, {".Keycaps", "Thin", 0, 2073}},
    {kV70 | kV81 | kV82, "Keycaps", 0, {".Keycaps", "Keys", 2, 2073}},
    {kV70 | kV81 | kV82, "Keycaps", 1, {".Keycaps", "Popups", 2, 2073}},
    {kV70 | kV81 | kV82, "Keycaps", 2, {".Keycaps", "Light", 2, 2073}},
    {kV70 | kV81 | kV82, "Keycaps", 3, {".Keycaps", "Thin", 2, 2073}},
    {kV81 | kV82, "Keycaps", 4, {".Keycaps A", "Keys", 2, 2073}},
    {kV81 | kV82, "Keycaps", 5, {".Keycaps A", "Popups", 2, 2073}},
    {kV81 | kV82, "Keycaps", 6, {".Keycaps B", "Keys", 2, 2073}},
    {kV81 | kV82, "Keycaps", 7, {".Keycaps B", "Popups", 2, 2073}},
};

// Avenir's twelve faces: "_H_Avenir" before 8.2, "Avenir" from 8.2.
const SystemFontFace kAvenirFaces[] = {
    {"Avenir", "Book", 0, 2137},   {"Avenir", "Book Oblique", 1, 2137},  {"Avenir", "Black", 2, 2137},
    {"Avenir", "Black Oblique", 3, 2137}, {"Avenir", "Heavy", 2, 2137}, {"Avenir", "Heavy Oblique", 3, 2137},
    {"Avenir", "Light", 0, 2137},  {"Avenir", "Light Oblique", 1, 2137}, {"Avenir", "Medium", 0, 2137},
    {"Avenir", "Medium Oblique", 1, 2137}, {"Avenir", "Oblique", 1, 2137}, {"Avenir", "Roman", 0, 2137},
};

// What FreeType reports for the files of fonts-liberation2 and
// fonts-dejavu-core: the files the font folders hold on this platform.
const SystemFontRow kInstalledFontRows[] = {
    {kAllVariants, "DejaVuSans", 0, {"DejaVu Sans", "Book", 0, 2649}},
    {kAllVariants, "DejaVuSans-Bold", 0, {"DejaVu Sans", "Bold", 2, 2649}},
    {kAllVariants, "DejaVuSansMono", 0, {"DejaVu Sans Mono", "Book", 0, 2589}},
    {kAllVariants, "DejaVuSansMono-Bold", 0, {"DejaVu Sans Mono", "Bold", 2, 2589}},
    {kAllVariants, "DejaVuSerif", 0, {"DejaVu Serif", "Book", 0, 2649}},
    {kAllVariants, "DejaVuSerif-Bold", 0, {"DejaVu Serif", "Bold", 2, 2649}},
    {kAllVariants, "LiberationMono-Bold", 0, {"Liberation Mono", "Bold", 2, 2589}},
    {kAllVariants, "LiberationMono-BoldItalic", 0, {"Liberation Mono", "Bold Italic", 3, 2589}},
    {kAllVariants, "LiberationMono-Italic", 0, {"Liberation Mono", "Italic", 1, 2589}},
    {kAllVariants, "LiberationMono-Regular", 0, {"Liberation Mono", "Regular", 0, 2589}},
    {kAllVariants, "LiberationSans-Bold", 0, {"Liberation Sans", "Bold", 2, 2649}},
    {kAllVariants, "LiberationSans-BoldItalic", 0, {"Liberation Sans", "Bold Italic", 3, 2649}},
    {kAllVariants, "LiberationSans-Italic", 0, {"Liberation Sans", "Italic", 1, 2649}},
    {kAllVariants, "LiberationSans-Regular", 0, {"Liberation Sans", "Regular", 0, 2649}},
    {kAllVariants, "LiberationSerif-Bold", 0, {"Liberation Serif", "Bold", 2, 2649}},
    {kAllVariants, "LiberationSerif-BoldItalic", 0, {"Liberation Serif", "Bold Italic", 3, 2649}},
    {kAllVariants, "LiberationSerif-Italic", 0, {"Liberation Serif", "Italic", 1, 2649}},
    {kAllVariants, "LiberationSerif-Regular", 0, {"Liberation Serif", "Regular", 0, 2649}},
};

unsigned VariantBit(SystemFontVariant variant)
{
    switch (variant)
    {
    case SystemFontVariant::System70: return kV70;
    case SystemFontVariant::System80: return kV80;
    case SystemFontVariant::System81: return kV81;
    // Takes System82 and also any value outside the enumeration.
    default: return kV82;
    }
}

// Assigned only inside the call_once in Get, which then dereferences it without a null check.
std::unique_ptr<SystemFontTable> s_ProcessTable;
std::once_flag s_ProcessTableOnce;

// Copies an array of C strings that ends with a null pointer; a null array gives an empty vector.
std::vector<std::string> ToStringList(const char* const* list)
{
    std::vector<std::string> out;
    for (; list && *list; ++list)
        out.push_back(*list);
    return out;
}
} // namespace

SystemFontVariant SystemFontVariantForVersion(const std::string& systemVersion)
{
    // Tested from the newest down, so the first hit is the newest variant not above the version:
    // "8.1.3" fails against 8.2 and passes against 8.1. Whatever is below 8.0 gets System70, even
    // a version older than 7.0.
    if (ShellKit::CompareVersionStrings(systemVersion, "8.2") >= 0)
        return SystemFontVariant::System82;
    if (ShellKit::CompareVersionStrings(systemVersion, "8.1") >= 0)
        return SystemFontVariant::System81;
    if (ShellKit::CompareVersionStrings(systemVersion, "8.0") >= 0)
        return SystemFontVariant::System80;
    return SystemFontVariant::System70;
}

SystemFontTable::SystemFontTable(SystemFontVariant variant)
{
    const unsigned bit = VariantBit(variant);
    // The variant is a single bit, so a row is taken when that system is among its bits. "Keycaps"
    // gets faces 0 to 3 for System80, but 0 to 7 for System81.
    for (const SystemFontRow& row : kSystemFontRows)
        if (row.variants & bit)
            m_Files[row.baseName][row.faceIndex] = row.face;
    // These rows go into the same map and would replace a system row of equal name and index; the
    // two tables share no base name.
    for (const SystemFontRow& row : kInstalledFontRows)
        if (row.variants & bit)
            m_Files[row.baseName][row.faceIndex] = row.face;
    // Only the file name depends on the variant here. A face's position in kAvenirFaces is its
    // face index (2 is Black), so reordering that array changes the answers.
    const char* avenir = variant == SystemFontVariant::System82 ? "Avenir" : "_H_Avenir";
    for (int32_t i = 0; i < int32_t(sizeof(kAvenirFaces) / sizeof(kAvenirFaces[0])); ++i)
        m_Files[avenir][i] = kAvenirFaces[i];
}

const SystemFontTable& SystemFontTable::Get()
{
    // Two first queries at once: one fills, the other waits for it.
    std::call_once(s_ProcessTableOnce, [] {
        // The device's version is read only for this build; a later change of it would not alter
        // the table. If the build throws, the once flag stays unset and the next query tries
        // again.
        s_ProcessTable = std::make_unique<SystemFontTable>(
            SystemFontVariantForVersion(ShellKit::GetDeviceProfile().systemVersion));
    });
    return *s_ProcessTable;
}

// On false none of the outputs is written. When the file is listed but the face is not, the result
// is still true: faceCount and found are set and face keeps what the caller had in it.
bool SystemFontTable::Find(const std::string& baseName, int32_t faceIndex, int32_t& faceCount, bool& found,
                           KnownSystemFontFace& face) const
{
    const auto file = m_Files.find(baseName);
    if (file == m_Files.end() || file->second.empty())
        return false;
    // The map is sorted by index, so its last key is the highest: "AlNile" has keys 0 to 3 under
    // System81 and gives 4. The empty test above is needed because rbegin must not be dereferenced
    // on an empty map.
    faceCount = file->second.rbegin()->first + 1;
    const auto listed = file->second.find(faceIndex);
    found = listed != file->second.end();
    if (found)
        face = KnownSystemFontFace{listed->second.family, listed->second.style, listed->second.styleFlags,
                                   listed->second.faceFlags};
    return true;
}

// A free function, so that its address can go into the font services; its first call builds the
// process's table.
bool FindSystemFontFace(const std::string& baseName, int32_t faceIndex, int32_t& faceCount, bool& found,
                        KnownSystemFontFace& face)
{
    return SystemFontTable::Get().Find(baseName, faceIndex, faceCount, found, face);
}

std::vector<std::string> GetSystemFontFolderList() { return ToStringList(GetSystemFontFolders()); }
std::vector<std::string> GetFallbackFontNameList() { return ToStringList(GetFallbackFontNames()); }

void InstallSystemFontServices()
{
    // Starts from the current services and writes the whole set back, because a fresh FontServices
    // would wipe the entries others have set.
    FontServices services = GetFontServices();
    services.getSystemFontFolders = &GetSystemFontFolderList;
    services.findSystemFontFace = &FindSystemFontFace;
    services.getFallbackFontNames = &GetFallbackFontNameList;
    services.invokeTextureRebuilt = &InvokeManagedFontTextureRebuilt;
    SetFontServices(services);
}
