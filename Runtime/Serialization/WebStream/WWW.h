#pragma once
// WWW: the engine's download object, one request whose received bytes,
// progress, error and completion scripts query and wait on. A platform
// subclass runs the transfer; this base adds what every platform shares: the
// engine-version request header, the detection of web-stream files among the
// received bytes and their hand-over to a WebStream, the combined error text,
// reference counting and waiting for completion once per frame.
//
// Threads: FeedWebStream runs on the thread that delivers download events;
// Retain and Release are atomic; everything else is main-thread business.

#include "Runtime/Core/Threads/Thread.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

class Object;
class WebStream;

using WWWHeaders = std::map<std::string, std::string>;

class WWW
{
public:
    WWW(const WWW&) = delete;
    WWW& operator=(const WWW&) = delete;

    // Platform: all received bytes, the bytes so far and their counts.
    virtual const uint8_t* GetData() = 0;
    virtual const uint8_t* GetPartialData() = 0;
    virtual size_t GetSize() = 0;
    virtual size_t GetPartialSize() = 0;
    // Platform: estimated seconds left (0 once finished).
    virtual double GetTimeLeft() = 0;
    // Platform: guard the received bytes while they are read.
    virtual void LockPartialData() = 0;
    virtual void UnlockPartialData() = 0;
    // Platform: stops an unfinished transfer.
    virtual void Cancel() = 0;
    virtual float GetProgress() = 0;       // 0..1
    virtual float GetUploadProgress() = 0; // 0..1
    // The object's own error text if any, else the web stream's error
    // followed by " URL: " and the URL, else null. The text lives as long as
    // the object or until the next call.
    virtual const char* GetError();
    virtual void SetError(const std::string& error);
    virtual const char* GetUrl() = 0;
    virtual std::string GetUrlString() { return m_Url; }
    // Platform: the response headers, one "Name: value\n" line each (empty
    // before a response).
    virtual std::string GetResponseHeaders() { return std::string(); }
    virtual bool IsTransferDone() = 0;
    // Platform; with a web stream it waits for its decoding thread.
    virtual void BlockUntilDone() = 0;
    // 1: access allowed.
    virtual int GetSecurityPolicy() { return 1; }
    // Platform: 1 a plain download, 2 a cached one reachable through its bundle only.
    virtual int GetType() = 0;
    WebStream* GetWebStream() const { return m_WebStream; }
    // With a web stream: whether it writes into the asset cache; else the
    // cached flag of the request.
    virtual bool IsCached();
    // Stored; applied to the web stream's decoding thread when there is one.
    virtual void SetThreadPriority(ThreadPriority priority);
    // Releases the web stream.
    virtual ~WWW();
    // Platform: the transfer has finished.
    virtual bool IsDownloadingDone() = 0;

    // Reference count, 1 at creation; the last Release deletes the object.
    void Retain();
    void Release();

    // Called by the platform whenever bytes have arrived and once more when
    // the transfer has finished: recognises a web-stream file and hands it
    // the new bytes.
    void FeedWebStream(bool downloadFinished);
    // With a web stream, its answer (a failed stream is done); otherwise
    // whether the transfer has finished.
    bool IsDone();
    // The web stream's complete size once its header is known, else 0 (the
    // expected length when the server announces none).
    uint64_t GetWebStreamCompleteSize() const;

    bool GetCachedFlag() const { return m_Cached; }
    int32_t GetCacheVersion() const { return m_CacheVersion; }
    uint32_t GetExpectedCrc() const { return m_ExpectedCrc; }
    ThreadPriority GetThreadPriority() const { return m_ThreadPriority; }

protected:
    WWW(const char* url, bool cached, int32_t cacheVersion, uint32_t expectedCrc);

    std::string m_Url;

private:
    WebStream* m_WebStream = nullptr;
    bool m_DetectionDone = false;
    size_t m_BytesHandedOver = 0;
    std::string m_Error;
    bool m_Cached;
    int32_t m_CacheVersion;
    uint32_t m_ExpectedCrc;
    ThreadPriority m_ThreadPriority = kNormalPriority;
    std::atomic<int32_t> m_ReferenceCount{1};
};

// The request header every web request carries, and its value.
extern const char kEngineVersionHeader[]; // "X-Kelto-Version"
extern const char kEngineVersionValue[];  // "3.8.2p3"

// headers with "X-Kelto-Version" set (replacing a caller's value) when the
// URL is longer than 3 characters and begins with "http".
WWWHeaders PrepareWWWHeaders(const std::string& url, const WWWHeaders& headers);

// Constructs the platform's download object (installed by the platform layer).
using WWWFactory = WWW* (*)(const char* url, const void* postData, size_t postLength, const WWWHeaders& headers,
                           bool cached, int32_t cacheVersion, uint32_t expectedCrc);
void SetWWWFactory(WWWFactory factory);
// A new download (reference count 1) with the prepared headers; null when no
// platform factory is installed.
WWW* CreateWWW(const char* url, const void* postData, size_t postLength, const WWWHeaders& headers, bool cached,
               int32_t cacheVersion, uint32_t expectedCrc);

// Seconds left at the rate so far: elapsed = now - startTime (at least 0.1),
// rate = received / elapsed, remaining = total - received (at least 0).
// Infinite when nothing was received yet.
double EstimateTimeLeft(uint64_t received, uint64_t total, double startTime, double now);

// Waiting for a download once per frame, on the delayed-call service: a poll
// bound to object (null: none) that runs every frame until cancelled. The
// service calls cleanup(userData) when the call is cancelled or its object
// destroyed. Installed by the delayed-call manager; absent, waits are refused.
using WWWPollFunction = void (*)(Object* object, void* userData);
using WWWCleanupFunction = void (*)(void* userData);
struct WWWDelayedCallService
{
    void (*callEveryFrame)(Object* object, WWWPollFunction poll, void* userData, WWWCleanupFunction cleanup);
    void (*cancel)(Object* object, WWWPollFunction poll, void* userData);
};
void SetWWWDelayedCallService(const WWWDelayedCallService* service);

using WWWWaitCallback = void (*)(Object* object, void* userData);
// Calls callback(object, userData) once the download is done (WWW::IsDone),
// then cancels the wait; the download is retained meanwhile. cleanup (may be
// null) runs with userData when the wait goes, also if object is destroyed
// first (then callback never runs). False (nothing retained, cleanup not
// called) when no delayed-call service is installed.
bool WaitForWWW(WWW& download, WWWWaitCallback callback, Object* object, void* userData, WWWCleanupFunction cleanup);
