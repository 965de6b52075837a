#include "Runtime/GraphicsDevice/GLES/ProgramBinaryCacheGLES.h"

#include "Platform/Gles/GlesFunctions.h"
#include "Platform/ShellKit/AtomicFile.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/GraphicsDevice/GLES/GlesEntryPoints.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
const char kFolderName[] = "/KeltoShaderCache/";
const uint8_t kMagic[4] = {'K', 'P', 'B', '1'};
const size_t kHeaderSize = 12; // magic, CRC-32, format
// Driver binaries are a few hundred KiB; anything far larger is not ours.
const long kMaxFileSize = 64L * 1024 * 1024;
const int kMaxGLErrorsDrained = 16;

std::string s_Folder;

uint32_t ReadWord(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void WriteWord(uint8_t* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = uint8_t(value >> (8 * i));
}

uint32_t Crc32(const uint8_t* bytes, size_t size)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    while (size > 0)
    {
        const uInt chunk = uInt(std::min<size_t>(size, 1u << 30));
        crc = crc32(crc, bytes, chunk);
        bytes += chunk;
        size -= chunk;
    }
    return uint32_t(crc);
}

void AppendField(std::string& key, const std::string& field)
{
    // A length before each field keeps "ab" + "c" apart from "a" + "bc".
    key += std::to_string(field.size());
    key += ':';
    key += field;
}

std::string Sha256Hex(const std::string& text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr))
        return std::string();
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i)
    {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}
} // namespace

bool InitProgramBinaryCacheGLES()
{
    const GraphicsCaps& caps = g_GraphicsCaps;
    if (caps.rendererString.find("Immersion") != std::string::npos || caps.isVivante)
        return false;
    const GlesEntryPoints* entry = g_GlesEntryPoints;
    if (!entry || !entry->getProgramBinary || !entry->programBinary)
        return false;
    GLint formats = 0;
    Gl().glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    if (formats <= 0)
        return false;
    // Without a caches folder the path would fall to the file system's root.
    const std::string caches = GetCachesFolder();
    if (caches.empty())
        return false;
    s_Folder = caches + kFolderName;
    if (!DirectoryExists(s_Folder))
    {
        CreateDirectoryRecursive(caches);
        CreateDirectory(s_Folder);
    }
    return true;
}

const std::string& GetProgramBinaryCacheFolder()
{
    return s_Folder;
}

std::string GetProgramBinaryCachePath(const std::string& vertex, const std::string& fragment)
{
    const GraphicsCaps& caps = g_GraphicsCaps;
    std::string key = "KeltoProgramBinary1";
    AppendField(key, caps.rendererString);
    AppendField(key, caps.vendorString);
    AppendField(key, caps.versionString);
    AppendField(key, caps.highpFragmentPrecision ? "highp" : "mediump");
    AppendField(key, vertex);
    AppendField(key, fragment);
    return s_Folder + Sha256Hex(key);
}

bool ReadProgramBinaryFile(const std::string& path, uint32_t& format, std::vector<uint8_t>& binary)
{
    binary.clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::vector<uint8_t> bytes;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    bool ok = size >= long(kHeaderSize) && size <= kMaxFileSize && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok)
    {
        bytes.resize(size_t(size));
        ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    if (!ok || std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0)
        return false;
    if (ReadWord(bytes.data() + 4) != Crc32(bytes.data() + 8, bytes.size() - 8))
        return false;
    format = ReadWord(bytes.data() + 8);
    binary.assign(bytes.begin() + long(kHeaderSize), bytes.end());
    return true;
}

bool WriteProgramBinaryFile(const std::string& path, uint32_t format, const void* binary, size_t size)
{
    std::vector<uint8_t> bytes(kHeaderSize + size);
    std::memcpy(bytes.data(), kMagic, sizeof(kMagic));
    WriteWord(bytes.data() + 8, format);
    if (size)
        std::memcpy(bytes.data() + kHeaderSize, binary, size);
    WriteWord(bytes.data() + 4, Crc32(bytes.data() + 8, bytes.size() - 8));
    std::string error;
    return ShellKit::WriteFileAtomically(path, bytes.data(), bytes.size(), error);
}

bool UploadProgramBinaryGLES(uint32_t program, uint32_t format, const std::vector<uint8_t>& binary)
{
    const GlesEntryPoints* entry = g_GlesEntryPoints;
    if (!entry || !entry->programBinary)
        return false;
    GlesFunctions& gl = Gl();
    entry->programBinary(program, format, binary.data(), GLsizei(binary.size()));
    GLint linked = GL_FALSE;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked)
        return true;
    // A refused binary may leave errors behind; later error checks must not
    // see them.
    for (int i = 0; i < kMaxGLErrorsDrained && gl.glGetError() != GL_NO_ERROR; ++i)
    {
    }
    return false;
}

void StoreProgramBinaryGLES(uint32_t program, const std::string& path)
{
    const GlesEntryPoints* entry = g_GlesEntryPoints;
    if (!entry || !entry->getProgramBinary)
        return;
    GLint length = 0;
    Gl().glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0 || length > kMaxFileSize)
        return;
    std::vector<uint8_t> binary(static_cast<size_t>(length));
    GLsizei written = 0;
    GLenum format = 0;
    entry->getProgramBinary(program, length, &written, &format, binary.data());
    if (written <= 0 || written > length)
        return;
    WriteProgramBinaryFile(path, uint32_t(format), binary.data(), size_t(written));
}
