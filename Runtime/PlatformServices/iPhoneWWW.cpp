/*
 * Runs one web request per object through the shell's bridge and keeps the state the engine polls:
 * done, error, progress and time left. The constructor starts the transfer with this as udata, and
 * the KeltoWWW functions at the end turn udata back into the object and forward each callback to
 * it. Received bytes stay in the connection, so the data getters read through m_Connection, while
 * FeedWebStream is told of progress and of the end. Cancel settles the result itself, and
 * m_Aborted then keeps late callbacks from changing it.
 */
#include "Runtime/PlatformServices/iPhoneWWW.h"

#include "Runtime/PlatformServices/WWWConnectionInterface.h"

#include "Runtime/Serialization/WebStream/WebStream.h"

#include "Runtime/Core/Time/MonotonicClock.h"

#include "Platform/Net/UrlConnection.h"

#include <cstdio>

const char kWWWAbortedError[] = "Request aborted";

namespace
{
WWW* CreateIPhoneWWW(const char* url, const void* postData, size_t postLength, const WWWHeaders& headers, bool cached,
                     int32_t cacheVersion, uint32_t expectedCrc)
{
    return new iPhoneWWW(url, postData, postLength, headers, cached, cacheVersion, expectedCrc);
}
} // namespace

iPhoneWWW::iPhoneWWW(const char* url, const void* postData, size_t postLength, const WWWHeaders& headers, bool cached,
                     int32_t cacheVersion, uint32_t expectedCrc)
    : WWW(url, cached, cacheVersion, expectedCrc), m_StartTime(GetTimeSinceStartup())
{
    // The bridge takes an ordered list, so the headers are sent in the order this loop visits
    // them.
    KeltoWWWHeaderList list;
    list.reserve(headers.size());
    for (const auto& header : headers)
        list.emplace_back(header.first, header.second);
    if (postData && postLength > 0)
        m_Connection = KeltoWWWConnectionStartPost(this, list, m_Url.c_str(), postData, postLength);
    else
        m_Connection = KeltoWWWConnectionStartGet(this, list, m_Url.c_str());
}

iPhoneWWW::~iPhoneWWW()
{
    // The bridge holds this as udata; destroying the connection guarantees that no callback
    // reaches the object once it is gone.
    KeltoWWWConnectionDestroy(m_Connection);
    m_Connection = nullptr;
}

// The bytes belong to the connection and its buffer grows as data arrives, so fetch the pointer
// again after each pump instead of keeping it.
const uint8_t* iPhoneWWW::GetData() { return static_cast<const uint8_t*>(KeltoWWWConnectionDataBytes(m_Connection)); }
const uint8_t* iPhoneWWW::GetPartialData() { return GetData(); }
size_t iPhoneWWW::GetSize() { return static_cast<size_t>(KeltoWWWConnectionDataLength(m_Connection)); }
size_t iPhoneWWW::GetPartialSize() { return GetSize(); }
// Also 0 before the first data callback, when there is no estimate yet.
double iPhoneWWW::GetTimeLeft() { return m_Done ? 0.0 : m_Eta; }

void iPhoneWWW::Cancel()
{
    // A request that has already ended keeps its own result and error.
    if (m_Done)
        return;
    // This only raises a flag that the transfer looks at when data next arrives, so callbacks can
    // still come in after Cancel returns.
    KeltoWWWConnectionAbort(m_Connection);
    // A request that receives nothing more would otherwise never end.
    m_Aborted = true;
    m_Done = true;
    m_ErrorText = kWWWAbortedError;
    FeedWebStream(true);
}

float iPhoneWWW::GetProgress()
{
    if (m_Done)
        return 1.0f;
    // With no announced length there is nothing to divide by: progress stays at 0 and jumps to 1
    // when the request is done. With 1000 bytes announced and 250 received it is 0.25.
    if (m_ExpectedLength == 0)
        return 0.0f;
    return static_cast<float>(static_cast<double>(GetSize()) / static_cast<double>(m_ExpectedLength));
}

// A response counts as the upload's end, so a GET, which has no body to send, goes from 0 to 1
// when its response arrives.
float iPhoneWWW::GetUploadProgress() { return m_ResponseReceived ? 1.0f : static_cast<float>(m_UploadProgress); }

const char* iPhoneWWW::GetError()
{
    if (!m_ErrorText.empty())
        return m_ErrorText.c_str();
    return WWW::GetError();
}

const char* iPhoneWWW::GetUrl() { return KeltoWWWConnectionURL(m_Connection); }

void iPhoneWWW::BlockUntilDone()
{
    // Callbacks run only from inside the pump on this thread, and they are what sets m_Done; a
    // plain sleep here would wait forever.
    while (!m_Done)
        Net::UrlConnection::Pump(0.01);
    if (WebStream* stream = GetWebStream())
        stream->WaitAndUpdate();
}

uint64_t iPhoneWWW::GetExpectedSize() const
{
    return m_ExpectedLength != 0 ? m_ExpectedLength : GetWebStreamCompleteSize();
}

void iPhoneWWW::OnResponseError(int status, const char* statusText)
{
    if (m_Aborted)
        return;
    // The request is done at the status line, before any body. OnResponse still follows and
    // records the headers, leaving the error text as it is.
    m_Done = true;
    // The longest int takes 11 characters, and with the colon, the space and the terminator that
    // makes 14, so 16 is enough. A 404 gives "404: not found".
    char number[16];
    std::snprintf(number, sizeof(number), "%d: ", status);
    m_ErrorText = std::string(number) + (statusText ? statusText : "");
}

void iPhoneWWW::OnResponse(int, int64_t expectedLength, const char* headerText)
{
    // No check of m_Aborted here: headers and length are recorded even after a Cancel, since
    // neither touches the result.
    m_ResponseReceived = true;
    m_ExpectedLength = expectedLength > 0 ? static_cast<uint64_t>(expectedLength) : 0;
    if (headerText)
        m_ResponseHeaderText = headerText;
}

void iPhoneWWW::OnData(int64_t receivedTotal, int64_t expectedLength)
{
    if (m_Aborted)
        return;
    // Time is counted from construction, so the wait for the connection and the response is part
    // of the estimate.
    m_Eta = EstimateTimeLeft(static_cast<uint64_t>(receivedTotal), static_cast<uint64_t>(expectedLength),
                             m_StartTime, GetTimeSinceStartup());
    FeedWebStream(false);
}

void iPhoneWWW::OnFinished()
{
    // Cancel has already fed the stream its final call, so a late finish must not do it twice or
    // hide the abort.
    if (m_Aborted)
        return;
    m_Done = true;
    FeedWebStream(true);
}

void iPhoneWWW::OnFailed(const char* message)
{
    if (m_Aborted)
        return;
    m_Done = true;
    m_ErrorText = message ? message : "";
    FeedWebStream(true);
}

void iPhoneWWW::OnUploadProgress(int64_t bytesWritten, int64_t bytesExpected)
{
    // Without a known total the last value stands; 512 of 2048 bytes gives 0.25.
    if (bytesExpected > 0)
        m_UploadProgress = static_cast<double>(bytesWritten) / static_cast<double>(bytesExpected);
}

void InstallIPhoneWWW() { SetWWWFactory(&CreateIPhoneWWW); }

namespace KeltoWWW
{
// udata was made from an iPhoneWWW pointer in the constructor, so each of these casts has to go
// back to exactly that type, not to the WWW base.
void OnResponseError(void* udata, int status, const char* statusText)
{
    static_cast<iPhoneWWW*>(udata)->OnResponseError(status, statusText);
}
void OnResponse(void* udata, int status, int64_t expectedLength, const char* headerText)
{
    static_cast<iPhoneWWW*>(udata)->OnResponse(status, expectedLength, headerText);
}
void OnData(void* udata, int64_t receivedTotal, int64_t expectedLength)
{
    static_cast<iPhoneWWW*>(udata)->OnData(receivedTotal, expectedLength);
}
void OnFailed(void* udata, const char* message) { static_cast<iPhoneWWW*>(udata)->OnFailed(message); }
void OnFinished(void* udata) { static_cast<iPhoneWWW*>(udata)->OnFinished(); }
void OnUploadProgress(void* udata, int64_t bytesWritten, int64_t bytesExpected)
{
    static_cast<iPhoneWWW*>(udata)->OnUploadProgress(bytesWritten, bytesExpected);
}
} // namespace KeltoWWW
