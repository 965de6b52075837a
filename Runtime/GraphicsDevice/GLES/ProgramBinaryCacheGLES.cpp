/*
 * Keeps linked GL programs on disk between runs. Initialisation fixes the folder, and a variant's
 * path is then derived by hashing its texts together with the driver's strings. Reading checks a
 * file before its binary is uploaded; storing takes the binary from the driver on the calling
 * thread and queues it for one writer thread, which encodes and writes it. The queue, the failure
 * flag and the set of touched folders are shared under one mutex. Initialisation has to succeed
 * before paths are built, because they begin with the folder it sets.
 */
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
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace
{
const char kFolderName[] = "/KeltoShaderCache/";
const uint8_t kMagic[4] = {'K', 'P', 'B', '1'};
const size_t kHeaderSize = 12; // magic, CRC-32, format
// Driver binaries are a few hundred KiB; anything far larger is not ours.
const long kMaxFileSize = 64L * 1024 * 1024;
// Bounds the drain loop, so a driver that reports an error on each call cannot hang it.
const int kMaxGLErrorsDrained = 16;

// Empty until an initialisation succeeds; a failed one leaves the earlier value in place.
std::string s_Folder;

uint32_t ReadWord(const uint8_t* bytes)
{
    // Built byte by byte, so the result depends on neither the host's byte order nor the alignment
    // of bytes: 01 02 00 00 reads as 513.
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
        // zlib takes a 32-bit length, so larger input goes through in pieces of at most 1 GiB,
        // with the running checksum carried from one to the next.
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
    // The colon ends the length, so a field that starts with a digit cannot be read as part of it:
    // "abc" is added as "3:abc".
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
        // High half first, two characters per byte: 0xAF becomes "af", and the 32-byte digest
        // becomes 64 characters.
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

// Opens an existing file or folder just to fsync it. For a folder this makes the names in it
// durable, which syncing a file's data alone does not promise.
bool SyncFile(const std::string& path, int flags)
{
    const int descriptor = ::open(path.c_str(), flags | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool synced = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return synced;
}

std::vector<uint8_t> EncodeFile(uint32_t format, const void* binary, size_t size)
{
    std::vector<uint8_t> bytes(kHeaderSize + size);
    std::memcpy(bytes.data(), kMagic, sizeof(kMagic));
    WriteWord(bytes.data() + 8, format);
    // An empty binary may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (size)
        std::memcpy(bytes.data() + kHeaderSize, binary, size);
    // Computed last, because it covers the format word and the binary already in place. A binary
    // of 100 bytes gives a file of 112, with the checksum taken over the 104 bytes from offset 8.
    WriteWord(bytes.data() + 4, Crc32(bytes.data() + 8, bytes.size() - 8));
    return bytes;
}

// Writes cache files off the GL thread, in the order they were stored: each
// is renamed into place whole and its data flushed there; Flush syncs the
// folder entries of the batch once. (A sync of the whole file system would
// wait for every other writer's data on a shared disk.)
class CacheWriter
{
public:
    ~CacheWriter()
    {
        Flush();
        {
            // Set under the mutex, so the writer cannot miss the change between testing its
            // condition and going to sleep.
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stopping = true;
        }
        m_Wake.notify_all();
        if (m_Thread.joinable())
            m_Thread.join();
    }

    void Store(std::string path, uint32_t format, std::vector<uint8_t> binary)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        // The thread starts with the first stored file. The mutex is held here, so Run blocks at
        // its own lock until the job below is queued.
        if (!m_Thread.joinable() && !m_Stopping)
        {
            try
            {
                m_Thread = std::thread(&CacheWriter::Run, this);
            }
            catch (const std::system_error&)
            {
                m_Stopping = true; // no thread: every later file is written here
            }
        }
        if (m_Stopping)
        {
            // The file is written without the lock, on the caller's thread, and is complete or has
            // failed when Store returns.
            lock.unlock();
            WriteProgramBinaryFile(path, format, binary.data(), binary.size());
            return;
        }
        // Has to come before the path is moved into the job. Folder and job are added under one
        // lock, so a flush cannot take the folder while missing the job.
        m_Folders.insert(ShellKit::DirectoryOf(path));
        m_Jobs.push_back(Job{std::move(path), format, std::move(binary)});
        lock.unlock();
        m_Wake.notify_one();
    }

    bool Flush()
    {
        std::set<std::string> folders;
        bool ok = true;
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            // An empty queue is not enough: the writer removes a job before it writes it, and
            // m_Writing covers that gap.
            m_Idle.wait(lock, [this] { return m_Jobs.empty() && !m_Writing; });
            // Taking the set and the failure flag under the same lock starts a new batch. A failed
            // write is therefore reported by one flush and not again by the next.
            folders.swap(m_Folders);
            ok = !m_Failed;
            m_Failed = false;
        }
        // The sync stands before the && so that the remaining folders are still synced after one
        // has failed.
        for (const std::string& folder : folders)
            ok = SyncFile(folder, O_RDONLY | O_DIRECTORY) && ok;
        return ok;
    }

private:
    struct Job
    {
        std::string path;
        uint32_t format;
        std::vector<uint8_t> binary;
    };

    void Run()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;)
        {
            // When stopping, jobs still queued are written first; the thread returns once it wakes
            // to an empty queue.
            m_Wake.wait(lock, [this] { return m_Stopping || !m_Jobs.empty(); });
            if (m_Jobs.empty())
                return;
            Job job = std::move(m_Jobs.front());
            m_Jobs.pop_front();
            // Set before the lock is released, while the queue may already look empty to Flush.
            m_Writing = true;
            lock.unlock();
            const std::vector<uint8_t> bytes = EncodeFile(job.format, job.binary.data(), job.binary.size());
            std::string error;
            // The atomic write is told to defer its sync, so the file's data is synced here, and
            // the folder's entry later in Flush.
            const bool written = ShellKit::WriteFileAtomically(job.path, bytes.data(), bytes.size(), error,
                                                               ShellKit::AtomicWriteSync::kDeferred) &&
                                 SyncFile(job.path, O_RDONLY);
            lock.lock();
            m_Writing = false;
            m_Failed = m_Failed || !written;
            if (m_Jobs.empty())
                m_Idle.notify_all();
        }
    }

    std::mutex m_Mutex;
    std::condition_variable m_Wake, m_Idle;
    std::deque<Job> m_Jobs;
    std::set<std::string> m_Folders; // written to since the last flush
    bool m_Writing = false;
    bool m_Failed = false;
    bool m_Stopping = false;
    std::thread m_Thread;
};

// Made on the first store; its destruction at exit flushes the last batch.
CacheWriter& Writer()
{
    static CacheWriter s_Writer;
    return s_Writer;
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
    // If the query fails, formats keeps its 0 and the cache stays off.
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
        // The parent comes first, since it may not exist yet on a fresh installation.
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
    // This prefix is part of each hash, so changing it gives all variants new names. A driver
    // update does the same through its version string, and the old files are then no longer looked
    // up.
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
    // The size is checked before anything is allocated. A failed seek or tell leaves it at -1,
    // which is rejected here too.
    bool ok = size >= long(kHeaderSize) && size <= kMaxFileSize && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok)
    {
        bytes.resize(size_t(size));
        ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    if (!ok || std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0)
        return false;
    // The checksum also covers the format word, so neither output is taken from a damaged file. On
    // failure binary is empty and format keeps the caller's value.
    if (ReadWord(bytes.data() + 4) != Crc32(bytes.data() + 8, bytes.size() - 8))
        return false;
    format = ReadWord(bytes.data() + 8);
    binary.assign(bytes.begin() + long(kHeaderSize), bytes.end());
    return true;
}

bool WriteProgramBinaryFile(const std::string& path, uint32_t format, const void* binary, size_t size)
{
    const std::vector<uint8_t> bytes = EncodeFile(format, binary, size);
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
    // The link status decides whether the binary was accepted, since glProgramBinary itself
    // returns nothing.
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
    // The driver may write fewer bytes than it announced; the unused tail must not reach the file.
    binary.resize(size_t(written));
    Writer().Store(path, uint32_t(format), std::move(binary));
}

bool FlushProgramBinaryCacheWrites()
{
    return Writer().Flush();
}
