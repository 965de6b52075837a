#pragma once
// The platform's table of known system fonts: the faces of the font files
// the project installs (Debian's fonts-liberation2 and fonts-dejavu-core), so
// the font loader does not open them just to read their names. The folders
// and fallback names are DeviceServices.h's.
//
// Thread: main thread (the table is constant data).

#include <cstdint>
#include <string>
#include <vector>

struct KnownSystemFontFace;

// False when the file base name (no folder, no extension; exact case) is not
// listed. Otherwise faceCount is the highest listed face index + 1 and found
// tells whether faceIndex is listed (then face holds its values).
bool FindSystemFontFace(const std::string& baseName, int32_t faceIndex, int32_t& faceCount, bool& found,
                        KnownSystemFontFace& face);
// The folder and fallback lists of DeviceServices.h as vectors.
std::vector<std::string> GetSystemFontFolderList();
std::vector<std::string> GetFallbackFontNameList();
// Puts the folders, the table and the fallback names into the font services
// (other entries stay).
void InstallSystemFontServices();
