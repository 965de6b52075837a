#pragma once
// The folder layout of the asset cache and its info files. Everything lives
// below the cache root, <Library>/KeltoCache:
//   Temp/<32 hex digits>/   one private folder per cached download in
//                           progress, holding "__lock" while it is written
//   Shared/                 the cache folder of the (only) cache:
//     __info                cache info: "<expiration>\n1\n<oldest entry time>\n"
//     <40 hex digits>/      one entry folder per cached item (SHA-1 name,
//                           Cache::GetEntryFolderName): its files and "__info"
// An entry's "__info" holds "-1", the caching time (seconds since 1970), the
// file count and one name per line, each line ended by "\n".
//
// Any thread; failures answer false, 0 or an empty path and log nothing.

#include <cstdint>
#include <string>
#include <vector>

extern const char kCacheRootFolderName[];   // "KeltoCache"
extern const char kCacheTempFolderName[];   // "Temp"
extern const char kCacheInfoFileName[];     // "__info"
extern const char kCacheLockFileName[];     // "__lock"
// Info files are written as "<name>.tmp" first, then renamed.
extern const char kCacheTemporarySuffix[];  // ".tmp"

// <Library>/KeltoCache; empty when the platform gives no Library folder.
std::string GetCacheRoot();
// The root joined with relative (the root itself for ""). With create the
// folder is made with its missing parents, and "" answers a failure.
std::string GetCachePath(const std::string& relative, bool create);
// Makes Temp/<new identifier> and answers its path; "" on failure.
std::string CreateCacheTempFolder();

// Seconds since 1970.
int64_t GetCacheTimeNow();

// Writes the entry info file into folder with the current time; the bytes
// written, 0 on failure.
uint64_t WriteEntryInfoFile(const std::string& folder, const std::vector<std::string>& names);
// The caching time of an entry folder; 0 when its info file is missing or unusable.
int64_t ReadEntryInfoFile(const std::string& folder);
// The expiration time of a cache folder's info file; false when there is none.
bool ReadCacheInfoFile(const std::string& folder, int64_t& expiration);
// Bytes of every file below path, recursively.
uint64_t GetDirectorySize(const std::string& path);
