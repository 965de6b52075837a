#pragma once
// WebStream: turns the bytes of a web-stream file, as a download delivers
// them, into its contained files while the download is still running.
// Received bytes are queued in 128 KiB chunks; the stream's own decoding
// thread parses the header (which must lie in the first chunk), creates the
// file stream (in memory, or written into the asset cache when a cache name
// is given), feeds it, checks the final length and finishes it. Once per
// frame the main thread updates every live stream (UpdateAll): it counts the
// levels whose bytes are complete and marks the stream ready when enough are.
//
// Lifetime: made with KELTO_NEW(WebStream, kMemFile), reference-counted; the
// creator retains once and the last Release destroys it. Threads: the thread
// that receives download data calls FeedDownloadedData only; the decoding
// thread does everything with the file stream; creation, Retain, Release,
// Update and the getters belong to the main thread.

#include "Runtime/Serialization/WebStream/WebStreamHeader.h"

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

class FileStream;

class WebStream
{
public:
    static constexpr size_t kChunkSize = 131072;
    static constexpr int kMaxChunksInFlight = 9;
    static constexpr int kMaxPooledChunks = 4;
    static constexpr double kPollSeconds = 0.05;

    // cacheName null or empty: the content stays in memory; otherwise it is
    // written into the asset cache under that name (the download's URL) and
    // version. expectedCrc 0: no check. Starts the decoding thread and joins
    // the list of live streams. The reference count starts at 0.
    WebStream(const char* cacheName, int32_t cacheVersion, uint32_t expectedCrc);
    WebStream(const WebStream&) = delete;
    WebStream& operator=(const WebStream&) = delete;

    void Retain();
    // Destroys the stream when the last reference goes (joins its thread).
    void Release();

    // Queues count bytes (the next ones of the download). Waits while 9
    // chunks are in flight and the stream works; after a failure the bytes
    // that do not fit are dropped. downloadFinished: no more bytes follow.
    void FeedDownloadedData(const uint8_t* bytes, size_t count, bool downloadFinished);

    // Failed, or ready (with an expected CRC: finished and ready).
    bool IsDone() const;
    // Main thread, once per frame (UpdateAll does every live stream).
    void Update();
    static void UpdateAll();
    // Joins the decoding thread (which ends after finishing, a failure or a
    // stop), then updates.
    void WaitAndUpdate();

    bool IsReady() const { return m_Ready.load(std::memory_order_acquire); }
    bool HasError() const { return m_Error.load(std::memory_order_acquire); }
    // Read after HasError answered true.
    const std::string& GetError() const { return m_ErrorText; }
    bool IsHeaderParsed() const { return m_HeaderParsed.load(std::memory_order_acquire); }
    bool IsStreamFinished() const { return m_StreamFinished.load(std::memory_order_acquire); }
    // Read after IsHeaderParsed answered true.
    const WebStreamHeader& GetHeader() const { return m_Header; }
    int32_t GetLevelsAvailable() const { return m_LevelsAvailable; }
    // Empty for content kept in memory, also after a cached download fell
    // back to memory (the decoding thread may clear it on the first data).
    std::string GetCacheName() const;
    int32_t GetCacheVersion() const { return m_CacheVersion; }
    Thread& GetDecodingThread() { return m_Thread; }

    // The file stream (null until the header has been parsed). Its entries
    // are safe to read once the stream is ready; a cached download's files
    // are in its entry folder once the stream has finished.
    FileStream* GetFileStream() const { return m_FileStream; }

    // Streams currently listed as live (main thread).
    static int GetLiveStreamCount();

private:
    struct Chunk
    {
        size_t used;
        uint8_t* buffer;
    };

    ~WebStream();
    static void* DecodingThread(void* userData);
    void RunDecoding();
    bool ProcessChunk(const uint8_t* bytes, size_t count);
    void EndOfStream();
    void CreateFileStream();
    void DestroyFileStream();
    uint8_t* TakeChunkBuffer();
    void GiveChunkBuffer(uint8_t* buffer);
    void Fail(const std::string& text);

    friend void WebStreamInitialize();
    friend void WebStreamCleanup();

    std::atomic<int> m_ChunksInFlight{0};
    std::string m_CacheName; // cleared under the list lock
    int32_t m_CacheVersion;
    int32_t m_LevelsAvailable = 0;
    int32_t m_ReferenceCount = 0; // guarded by the list lock
    uint32_t m_ExpectedCrc;
    std::atomic<bool> m_Ready{false};
    std::atomic<bool> m_HeaderParsed{false};
    std::atomic<bool> m_StopRequested{false};
    std::atomic<bool> m_DownloadFinished{false};
    std::atomic<bool> m_StreamFinished{false};
    std::atomic<bool> m_Error{false};
    bool m_Listed = false; // guarded by the list lock
    std::string m_ErrorText;
    WebStreamHeader m_Header;
    Thread m_Thread;
    FileStream* m_FileStream = nullptr; // created and replaced under the list lock
    std::deque<Chunk> m_Queue;          // guarded by m_QueueMutex
    Mutex m_QueueMutex;
};

// The list of live streams and the chunk pool (initialise callback), and
// their release at shutdown: streams still listed are stopped and their
// threads joined (clean-up callback). WebStream creation also initialises on
// first use. Main thread.
void WebStreamInitialize();
void WebStreamCleanup();
// Enters both callbacks, and the release of the cache and the decoders'
// shared dictionary, into the initialise and clean-up registry (once).
void RegisterWebStreamInitCleanup();
