/*
 * Connects a download to the web stream that decodes it. FeedWebStream looks at the bytes received
 * so far until it can tell a web stream from a plain download, then passes on what is new at each
 * call; once a stream exists, it decides completion and can supply the error. The rest creates
 * downloads through a registered factory, estimates the time left and polls for completion through
 * a registered delayed-call service. Without the factory or the service, CreateWWW returns null
 * and WaitForWWW returns false.
 */
#include "Runtime/Serialization/WebStream/WWW.h"

#include "Runtime/Serialization/WebStream/WebStream.h"
#include "Runtime/Serialization/WebStream/WebStreamHeader.h"

#include "Runtime/Core/Memory/Memory.h"

#include <cmath>
#include <limits>

const char kEngineVersionHeader[] = "X-Kelto-Version";
const char kEngineVersionValue[] = "3.8.2p3";

namespace
{
WWWFactory s_Factory = nullptr;
const WWWDelayedCallService* s_DelayedCalls = nullptr;

struct WaitRecord
{
    WWW* download;
    WWWWaitCallback callback;
    Object* object;
    void* userData;
    WWWCleanupFunction cleanup;
};

// Runs once per frame through the delayed-call service until the download is done, then makes the
// callback and cancels itself.
void PollWait(Object* object, void* userData)
{
    WaitRecord* record = static_cast<WaitRecord*>(userData);
    if (record->download && !record->download->IsDone())
        return;
    record->callback(object, record->userData);
    // ReleaseWait deletes the record when it runs as the clean-up, so nothing may touch the record
    // after this call.
    if (s_DelayedCalls)
        s_DelayedCalls->cancel(object, &PollWait, record);
}

void ReleaseWait(void* userData)
{
    WaitRecord* record = static_cast<WaitRecord*>(userData);
    if (record->download)
        record->download->Release();
    if (record->cleanup)
        record->cleanup(record->userData);
    KELTO_DELETE(record, kMemFile);
}
} // namespace

WWW::WWW(const char* url, bool cached, int32_t cacheVersion, uint32_t expectedCrc)
    : m_Url(url ? url : ""), m_Cached(cached), m_CacheVersion(cacheVersion), m_ExpectedCrc(expectedCrc)
{
}

WWW::~WWW()
{
    if (m_WebStream)
        m_WebStream->Release();
}

void WWW::Retain() { m_ReferenceCount.fetch_add(1, std::memory_order_acq_rel); }

void WWW::Release()
{
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

const char* WWW::GetError()
{
    if (!m_Error.empty())
        return m_Error.c_str();
    if (m_WebStream && m_WebStream->HasError())
    {
        // The text is kept in m_Error so that the returned pointer outlives this call; later calls
        // return the same text without asking the stream.
        m_Error = m_WebStream->GetError() + " URL: " + GetUrlString();
        return m_Error.c_str();
    }
    return nullptr;
}

void WWW::SetError(const std::string& error) { m_Error = error; }

bool WWW::IsCached()
{
    if (m_WebStream)
        return !m_WebStream->GetCacheName().empty();
    return m_Cached;
}

void WWW::SetThreadPriority(ThreadPriority priority)
{
    // Stored as well as applied, because the stream may not exist yet; FeedWebStream gives it the
    // stored priority when it creates it.
    m_ThreadPriority = priority;
    if (m_WebStream)
        m_WebStream->GetDecodingThread().SetPriority(priority);
}

void WWW::FeedWebStream(bool downloadFinished)
{
    if (!m_DetectionDone)
    {
        LockPartialData();
        const uint8_t* data = GetPartialData();
        const size_t size = GetPartialSize();
        WebStreamHeader header;
        WebStreamHeaderResult result = data ? ParseWebStreamHeader(data, data + size, header)
                                            : kWebStreamHeaderNeedMoreData;
        UnlockPartialData();
        // A signature whose header is still open after a whole chunk is a
        // broken web stream, not a plain download: the stream reports it.
        if (result == kWebStreamHeaderNeedMoreData && data && size >= WebStream::kChunkSize)
            result = kWebStreamHeaderComplete;
        // A plain download: no stream is ever created, so later calls return early and IsDone
        // follows the download itself.
        if (result == kWebStreamHeaderInvalid)
            m_DetectionDone = true;
        else if (result == kWebStreamHeaderComplete)
        {
            m_WebStream = KELTO_NEW(WebStream, kMemFile)(m_Cached ? m_Url.c_str() : nullptr,
                                                         m_Cached ? m_CacheVersion : 0, m_ExpectedCrc);
            m_WebStream->GetDecodingThread().SetPriority(m_ThreadPriority);
            // The destructor gives this reference back.
            m_WebStream->Retain();
            m_DetectionDone = true;
        }
    }
    if (!m_WebStream)
        return;
    LockPartialData();
    const uint8_t* data = GetPartialData();
    const size_t size = GetPartialSize();
    // The partial data holds everything from the start, so only the tail is new: with 1000 bytes
    // handed over and 1500 present, 500 are fed from offset 1000. Detection does not move the
    // mark, so the first feed includes the header.
    if (size > m_BytesHandedOver)
        m_WebStream->FeedDownloadedData(data + m_BytesHandedOver, size - m_BytesHandedOver, downloadFinished);
    else if (downloadFinished)
        m_WebStream->FeedDownloadedData(nullptr, 0, true);
    m_BytesHandedOver = size;
    UnlockPartialData();
}

bool WWW::IsDone()
{
    if (m_WebStream)
        return m_WebStream->IsDone();
    return IsDownloadingDone();
}

uint64_t WWW::GetWebStreamCompleteSize() const
{
    if (m_WebStream && m_WebStream->IsHeaderParsed())
        return m_WebStream->GetHeader().completeSize;
    return 0;
}

WWWHeaders PrepareWWWHeaders(const std::string& url, const WWWHeaders& headers)
{
    WWWHeaders prepared = headers;
    // Matches https too, but is case-sensitive. The engine's value replaces one the caller set
    // under the same key.
    if (url.size() > 3 && url.compare(0, 4, "http") == 0)
        prepared[kEngineVersionHeader] = kEngineVersionValue;
    return prepared;
}

void SetWWWFactory(WWWFactory factory) { s_Factory = factory; }

WWW* CreateWWW(const char* url, const void* postData, size_t postLength, const WWWHeaders& headers, bool cached,
               int32_t cacheVersion, uint32_t expectedCrc)
{
    if (!s_Factory)
        return nullptr;
    return s_Factory(url, postData, postLength, PrepareWWWHeaders(url ? url : "", headers), cached, cacheVersion,
                     expectedCrc);
}

// Divides the remaining bytes by the average rate so far: 250 of 1000 bytes in 5 seconds is 50 per
// second, so 750 bytes need 15 seconds. The minimum of 0.1 seconds keeps the rate finite right at
// the start.
double EstimateTimeLeft(uint64_t received, uint64_t total, double startTime, double now)
{
    double elapsed = now - startTime;
    if (elapsed < 0.1)
        elapsed = 0.1;
    const double rate = static_cast<double>(received) / elapsed;
    // More received than announced counts as nothing remaining; the unsigned subtraction would
    // wrap.
    const uint64_t remaining = total > received ? total - received : 0;
    // Without a rate there is no estimate: the result is infinity, or NaN when nothing remains
    // either, so callers must expect both.
    if (received == 0)
        return remaining == 0 ? std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::infinity();
    return static_cast<double>(remaining) / rate;
}

void SetWWWDelayedCallService(const WWWDelayedCallService* service) { s_DelayedCalls = service; }

bool WaitForWWW(WWW& download, WWWWaitCallback callback, Object* object, void* userData, WWWCleanupFunction cleanup)
{
    // Nothing has been retained here and cleanup does not run, so userData stays with the caller.
    if (!s_DelayedCalls)
        return false;
    // Keeps the download alive while it is polled; ReleaseWait drops this reference, then runs the
    // caller's cleanup and deletes the record.
    download.Retain();
    WaitRecord* record = KELTO_NEW(WaitRecord, kMemFile)(WaitRecord{&download, callback, object, userData, cleanup});
    s_DelayedCalls->callEveryFrame(object, &PollWait, record, &ReleaseWait);
    return true;
}
