/*
 * Moves downloaded bytes from the feeding thread through a chunk queue to a decoding thread per
 * stream, and makes the result visible to the main thread. FeedDownloadedData fills pooled
 * buffers, RunDecoding takes them off the queue and passes them through ProcessChunk to the file
 * stream, and Update turns the processed size into available levels. The threads meet through
 * atomic flags, set after the data they announce, and through the queue lock, the pool lock and
 * the list lock. No thread is joined while the list lock is held, because a decoding thread takes
 * that lock to create its file stream.
 */
#include "Runtime/Serialization/WebStream/WebStream.h"

#include "Runtime/Serialization/WebStream/CachingManager.h"
#include "Runtime/Serialization/WebStream/CompressedFileStream.h"
#include "Runtime/Serialization/WebStream/CompressedFileStreamDiskCache.h"
#include "Runtime/Serialization/WebStream/CompressedFileStreamMemory.h"
#include "Runtime/Serialization/WebStream/UncompressedFileStream.h"
#include "Runtime/Serialization/WebStream/UncompressedFileStreamDiskCache.h"

#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Utilities/InitCleanup.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
const char kHeaderError[] = "Invalid Kelto Web File (Can't parse header).";

// The list lock also guards every stream's reference count and the creation
// or replacement of its file stream.
Mutex s_ListMutex;
// Plain pointers that hold no reference: a stream has to leave the list before its memory goes.
std::vector<WebStream*> s_LiveStreams;

// Shared by the feeding and decoding threads of all streams; it guards the spare buffers only, not
// the per-stream count of chunks in flight.
Mutex s_PoolMutex;
std::vector<uint8_t*> s_ChunkPool; // last returned is reused first

void Unlist(std::vector<WebStream*>& list, WebStream* stream)
{
    list.erase(std::remove(list.begin(), list.end(), stream), list.end());
}
} // namespace

void WebStreamInitialize()
{
    Mutex_AutoLock lock(s_PoolMutex);
    // Room for the whole pool up front, so returning a buffer does not reallocate the vector.
    s_ChunkPool.reserve(WebStream::kMaxPooledChunks);
}

void WebStreamCleanup()
{
    std::vector<WebStream*> streams;
    {
        Mutex_AutoLock lock(s_ListMutex);
        // Emptying the list and clearing m_Listed keeps the destructor of a stream that is
        // released later from searching the list. The streams are stopped here, not destroyed;
        // their holders still own references.
        streams.swap(s_LiveStreams);
        for (WebStream* stream : streams)
        {
            stream->m_StopRequested.store(true, std::memory_order_release);
            stream->m_Listed = false;
        }
    }
    // Joined without the lock: a decoding thread may be waiting for it.
    for (WebStream* stream : streams)
        stream->m_Thread.WaitForExit(true);
    Mutex_AutoLock lock(s_PoolMutex);
    for (uint8_t* buffer : s_ChunkPool)
        KELTO_FREE(kMemFile, buffer);
    s_ChunkPool.clear();
}

void RegisterWebStreamInitCleanup()
{
    static bool s_Registered = false;
    if (s_Registered)
        return;
    s_Registered = true;
    InitCleanupRegistry& registry = GetInitCleanupRegistry();
    registry.Register(nullptr, &ReleaseLzmaDictionaryBuffer, 0);
    registry.Register(nullptr, &DestroyCachingManager, 0);
    registry.Register(&WebStreamInitialize, &WebStreamCleanup, 0);
}

WebStream::WebStream(const char* cacheName, int32_t cacheVersion, uint32_t expectedCrc)
    : m_CacheName(cacheName ? cacheName : ""), m_CacheVersion(cacheVersion), m_ExpectedCrc(expectedCrc)
{
    // Started in the body, when all members are initialised, since the thread reads the flags and
    // the queue at once.
    m_Thread.Run(&WebStream::DecodingThread, this);
    Mutex_AutoLock lock(s_ListMutex);
    s_LiveStreams.push_back(this);
    m_Listed = true;
}

// The order matters: off the list first, so that UpdateAll cannot reach the stream, then stop and
// join, and only then free what the thread was using. The queue is emptied without its lock, so
// the feeding thread must have stopped calling by now.
WebStream::~WebStream()
{
    {
        Mutex_AutoLock lock(s_ListMutex);
        if (m_Listed)
            Unlist(s_LiveStreams, this);
        m_Listed = false;
    }
    m_StopRequested.store(true, std::memory_order_release);
    m_Thread.WaitForExit(true);
    DestroyFileStream();
    for (const Chunk& chunk : m_Queue)
        GiveChunkBuffer(chunk.buffer);
    m_Queue.clear();
}

void WebStream::Retain()
{
    Mutex_AutoLock lock(s_ListMutex);
    ++m_ReferenceCount;
}

void WebStream::Release()
{
    {
        Mutex_AutoLock lock(s_ListMutex);
        // A count of 0 or 1 both lead to destruction, so a new stream released without a Retain is
        // destroyed too.
        if (m_ReferenceCount > 1)
        {
            --m_ReferenceCount;
            return;
        }
        m_ReferenceCount = 0;
    }
    // Destroyed outside the lock: the decoding thread it joins may need it.
    this->~WebStream();
    DeleteWithLabel(this, kMemFile);
}

std::string WebStream::GetCacheName() const
{
    Mutex_AutoLock lock(s_ListMutex);
    // Returns a copy made under the lock, because the decoding thread clears the name when it
    // falls back to memory.
    return m_CacheName;
}

int WebStream::GetLiveStreamCount()
{
    Mutex_AutoLock lock(s_ListMutex);
    return static_cast<int>(s_LiveStreams.size());
}

uint8_t* WebStream::TakeChunkBuffer()
{
    for (;;)
    {
        // Reserves a place before taking a buffer. With 9 chunks in flight the add gives 10, so it
        // is undone and the caller sleeps 0.05 s before trying again. The limit holds a stream's
        // buffered data to 9 * 131072 = 1179648 bytes.
        if (m_ChunksInFlight.fetch_add(1, std::memory_order_acq_rel) + 1 <= kMaxChunksInFlight)
            break;
        m_ChunksInFlight.fetch_sub(1, std::memory_order_acq_rel);
        // A stream that will take no more chunks never frees one either.
        if (HasError() || m_StopRequested.load(std::memory_order_acquire) || IsStreamFinished())
            return nullptr;
        Thread::Sleep(kPollSeconds);
    }
    {
        Mutex_AutoLock lock(s_PoolMutex);
        if (!s_ChunkPool.empty())
        {
            uint8_t* buffer = s_ChunkPool.back();
            s_ChunkPool.pop_back();
            return buffer;
        }
    }
    uint8_t* buffer = static_cast<uint8_t*>(MallocWithLabel(kChunkSize, 16, kMemFile,
                                                            kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    // Without a buffer the reserved place must go back, or the stream would lose one of its 9 for
    // good.
    if (!buffer)
        m_ChunksInFlight.fetch_sub(1, std::memory_order_acq_rel);
    return buffer;
}

void WebStream::GiveChunkBuffer(uint8_t* buffer)
{
    // Every successful TakeChunkBuffer needs exactly one call here, which frees the place that a
    // waiting feeding thread polls for.
    m_ChunksInFlight.fetch_sub(1, std::memory_order_acq_rel);
    Mutex_AutoLock lock(s_PoolMutex);
    if (static_cast<int>(s_ChunkPool.size()) < kMaxPooledChunks)
        s_ChunkPool.push_back(buffer);
    else
        KELTO_FREE(kMemFile, buffer);
}

void WebStream::FeedDownloadedData(const uint8_t* bytes, size_t count, bool downloadFinished)
{
    while (count > 0)
    {
        Chunk chunk{0, nullptr};
        m_QueueMutex.Lock();
        // Tops up the last chunk while it has room, otherwise starts a new one. The queue lock is
        // dropped before TakeChunkBuffer, which may wait for the decoding thread to free a chunk,
        // and that thread needs this lock to get at one.
        if (m_Queue.empty() || m_Queue.back().used == kChunkSize)
        {
            m_QueueMutex.Unlock();
            chunk.buffer = TakeChunkBuffer();
            if (!chunk.buffer)
                break;
        }
        else
        {
            chunk = m_Queue.back();
            // The partly filled chunk leaves the queue while it is written, so the decoding thread
            // cannot take it halfway through the copy. With a single feeding thread it returns to
            // the same place at the back.
            m_Queue.pop_back();
            m_QueueMutex.Unlock();
        }
        const size_t piece = std::min(kChunkSize - chunk.used, count);
        std::memcpy(chunk.buffer + chunk.used, bytes, piece);
        chunk.used += piece;
        bytes += piece;
        count -= piece;
        Mutex_AutoLock lock(m_QueueMutex);
        m_Queue.push_back(chunk);
    }
    // Set after the last bytes are queued, and also when the loop gave up without a buffer, so the
    // decoding thread can still come to an end.
    if (downloadFinished)
        m_DownloadFinished.store(true, std::memory_order_release);
}

void* WebStream::DecodingThread(void* userData)
{
    static_cast<WebStream*>(userData)->RunDecoding();
    return nullptr;
}

void WebStream::RunDecoding()
{
    while (!m_StopRequested.load(std::memory_order_acquire))
    {
        // Read before the queue is drained: if it is true, all bytes were queued already, and an
        // empty queue really means the end. Read afterwards, it could hide a chunk added in
        // between.
        const bool downloadFinished = m_DownloadFinished.load(std::memory_order_acquire);
        for (;;)
        {
            m_QueueMutex.Lock();
            if (m_Queue.empty())
            {
                m_QueueMutex.Unlock();
                if (downloadFinished)
                {
                    EndOfStream();
                    return;
                }
                break;
            }
            // While downloading, only full chunks: the decoder works on 128 KiB.
            const Chunk chunk = m_Queue.front();
            // Of 300000 bytes received, two full chunks (262144) are decoded and the remaining
            // 37856 stay queued until they fill a chunk or the download finishes.
            if (!downloadFinished && chunk.used < kChunkSize)
            {
                m_QueueMutex.Unlock();
                break;
            }
            m_Queue.pop_front();
            m_QueueMutex.Unlock();
            const bool processed = ProcessChunk(chunk.buffer, chunk.used);
            GiveChunkBuffer(chunk.buffer);
            if (!processed)
                return;
            if (m_StopRequested.load(std::memory_order_acquire))
                break;
        }
        Thread::Sleep(kPollSeconds);
    }
    // Reached only after a stop request; a failure in ProcessChunk and a normal end return above,
    // having dealt with the file stream themselves.
    if (m_FileStream)
        m_FileStream->Abort();
}

void WebStream::Fail(const std::string& text)
{
    // The text is written before the flag is released, so a thread that sees HasError can read it
    // without a lock.
    m_ErrorText = text;
    m_Error.store(true, std::memory_order_release);
}

bool WebStream::ProcessChunk(const uint8_t* bytes, size_t count)
{
    if (!IsHeaderParsed())
    {
        // The whole header must be in the first chunk.
        if (ParseWebStreamHeader(bytes, bytes + count, m_Header) != kWebStreamHeaderComplete)
        {
            Fail(kHeaderError);
            m_StopRequested.store(true, std::memory_order_release);
            return false;
        }
        bytes += m_Header.headerSize;
        count -= m_Header.headerSize;
        m_HeaderParsed.store(true, std::memory_order_release);
    }
    // Remembers whether this chunk is the first to reach the file stream, as only then can the
    // content be started afresh elsewhere. The stream is created even if the chunk held nothing
    // but the header, so that EndOfStream finds one.
    const bool createdNow = m_FileStream == nullptr;
    if (createdNow)
        CreateFileStream();
    if (count == 0)
        return true;
    m_FileStream->Feed(bytes, count);
    if (!m_FileStream->HasError())
        return true;
    if (createdNow && !m_CacheName.empty())
    {
        // The cache could not take the first data (no room, no folder, a
        // directory it cannot write): keep the content in memory instead.
        m_FileStream->Abort();
        {
            // Held across the whole exchange, so Update cannot meet a null or half-replaced
            // stream. Both helpers take the same lock again, so Mutex has to allow its owner to
            // lock it repeatedly. Clearing the name is what makes CreateFileStream choose the
            // memory variant.
            Mutex_AutoLock lock(s_ListMutex);
            DestroyFileStream();
            m_CacheName.clear();
            CreateFileStream();
        }
        // The same bytes go to the new stream, which is possible because their chunk has not been
        // given back yet.
        m_FileStream->Feed(bytes, count);
        if (!m_FileStream->HasError())
            return true;
    }
    Fail(m_FileStream->GetError());
    m_FileStream->Abort();
    return false;
}

void WebStream::CreateFileStream()
{
    Mutex_AutoLock lock(s_ListMutex);
    FileStream* stream;
    if (m_Header.compressed)
    {
        if (m_CacheName.empty())
            stream = KELTO_NEW(CompressedFileStreamMemory, kMemFile)();
        else
            stream = KELTO_NEW(CompressedFileStreamDiskCache, kMemFile)(m_CacheName, m_CacheVersion);
    }
    else
    {
        UncompressedFileStream* stored;
        if (m_CacheName.empty())
            stored = KELTO_NEW(UncompressedFileStream, kMemFile)();
        else
            stored = KELTO_NEW(UncompressedFileStreamDiskCache, kMemFile)(m_CacheName, m_CacheVersion);
        // Stored content gets its length from the header: the complete size minus the header size,
        // or 0 when the header names no complete size.
        stored->SetExpectedSize(m_Header.GetStoredPayloadSize());
        stream = stored;
    }
    stream->SetExpectedCrc(m_ExpectedCrc);
    m_FileStream = stream;
}

void WebStream::DestroyFileStream()
{
    Mutex_AutoLock lock(s_ListMutex);
    KELTO_DELETE(m_FileStream, kMemFile);
    m_FileStream = nullptr;
}

void WebStream::EndOfStream()
{
    if (!m_FileStream)
    {
        // The download ended before a single byte arrived.
        Fail(kHeaderError);
        m_StreamFinished.store(true, std::memory_order_release);
        return;
    }
    // A truncated download shows up here as a processed size that differs from the complete size.
    // On each failing path the error is set before the finished flag, the order Update relies on.
    if (m_FileStream->GetProcessedSize() != m_FileStream->GetCompleteSize() && !HasError())
    {
        Fail("Bad file length.");
        m_StreamFinished.store(true, std::memory_order_release);
        m_FileStream->Abort();
        return;
    }
    m_FileStream->Finish();
    if (m_FileStream->HasError())
        Fail(m_FileStream->GetError());
    m_StreamFinished.store(true, std::memory_order_release);
}

bool WebStream::IsDone() const
{
    if (HasError())
        return true;
    // Without a checksum, enough levels suffice. With one, the stream must also have finished,
    // since content that is ready early has not been checked as a whole.
    if (m_ExpectedCrc == 0)
        return IsReady();
    return IsStreamFinished() && IsReady();
}

void WebStream::Update()
{
    Mutex_AutoLock lock(s_ListMutex);
    // Finished is read before the error: the decoding thread sets the error first.
    const bool finished = IsStreamFinished();
    // A file stream exists only after the header was parsed, so passing this test also makes
    // m_Header fit to read. A failed stream stays listed until it is destroyed or the clean-up
    // runs.
    if (HasError() || !m_FileStream)
        return;
    const int32_t levelCount = static_cast<int32_t>(m_Header.levels.size());
    int32_t available = m_LevelsAvailable;
    if (finished)
    {
        // Everything arrived and was checked: every level is there, also
        // those of a table whose offsets lie past the payload, or of none.
        available = levelCount;
        if (available == m_LevelsAvailable && IsReady())
            return;
    }
    else
    {
        const uint64_t processed = m_FileStream->GetProcessedSize();
        // Counts levels whose end offset has been processed: with ends at 1000, 5000 and 9000 and
        // 6000 bytes processed, two are available.
        while (available < levelCount && m_Header.levels[available].second <= processed)
            ++available;
        if (available == m_LevelsAvailable)
            return;
        const FileStreamKind kind = m_FileStream->GetKind();
        if (kind == kCompressedFileStreamDiskCache || kind == kUncompressedFileStreamDiskCache)
            return; // its files are complete on disk only once finished
        // On failure the new count is not stored, so the next frame tries again.
        if (!m_FileStream->ParseDirectoryFromBlocks(true))
            return;
    }
    m_LevelsAvailable = available;
    // Stored after the count, and true at once for a finished stream with an empty level table,
    // where 0 >= 0.
    m_Ready.store(static_cast<uint32_t>(available) >= m_Header.levelsBeforeStreaming, std::memory_order_release);
    if (available == levelCount && m_Listed)
    {
        Unlist(s_LiveStreams, this);
        m_Listed = false;
    }
}

void WebStream::UpdateAll()
{
    Mutex_AutoLock lock(s_ListMutex);
    // A copy: an update may take its stream off the list.
    const std::vector<WebStream*> streams = s_LiveStreams;
    for (WebStream* stream : streams)
        stream->Update();
}

void WebStream::WaitAndUpdate()
{
    // Returns only once the thread has ended, so the rest of the download must come from another
    // thread or be queued already, with its finished flag set. The one Update afterwards then
    // makes every level available, unless the stream failed.
    m_Thread.WaitForExit(false);
    Update();
}
