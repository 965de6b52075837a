#pragma once
// The GLSL program binary cache: linked program binaries kept in files under
// the caches folder ("KeltoShaderCache"), handed back to the driver on later
// runs instead of compiling and linking again.
//
// One file per program variant, named by the SHA-256 (hex) of the variant's
// vertex and fragment texts, its precision and the driver's identity strings,
// so a file can only ever meet the program it was made from. Layout
// (little-endian): magic "KPB1", CRC-32 of everything after it, the driver's
// binary format word, the binary. Files are written to a temporary file and
// renamed. A file that is missing, short, too large, damaged or refused by the
// driver counts as absent: the program is compiled and the file replaced.
//
// GL thread. Reads run during program creation; a new binary is taken from
// the driver there and written by a writer thread, which renames each file
// into place whole and flushes its data; FlushProgramBinaryCacheWrites (run
// at exit too) waits for the writer and syncs the folder once. A crash never
// leaves a file that loads: a file is in place only whole, and one that the
// disk lost part of fails its checksum.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Whether the cache can be used on this GPU and driver (not on renderers
// named "Immersion" nor on Vivante, not without both program-binary entry
// points or binary formats, not without a caches folder); creates the
// folder. The devices store the answer in hasProgramBinaryCache.
bool InitProgramBinaryCacheGLES();
// The folder (with a trailing '/') of the last successful initialisation.
const std::string& GetProgramBinaryCacheFolder();

// The cache file of a variant, from its texts before precision is added.
std::string GetProgramBinaryCachePath(const std::string& vertex, const std::string& fragment);

// The verified format and binary of a cache file; false when the file counts
// as absent.
bool ReadProgramBinaryFile(const std::string& path, uint32_t& format, std::vector<uint8_t>& binary);
// Writes a cache file (temporary file, flushed, then renamed) before it
// returns; false on failure.
bool WriteProgramBinaryFile(const std::string& path, uint32_t format, const void* binary, size_t size);

// Hands a binary to program and returns its link status (GL errors of a
// refused binary are drained).
bool UploadProgramBinaryGLES(uint32_t program, uint32_t format, const std::vector<uint8_t>& binary);
// Stores the binary of a linked program at path through the writer thread;
// failures are ignored.
void StoreProgramBinaryGLES(uint32_t program, const std::string& path);
// Waits until every stored binary is in its file, then syncs the folder
// once; false when a write or a sync failed since the last flush. Any
// thread.
bool FlushProgramBinaryCacheWrites();
