/*
 * Runs URL transfers on the main run loop and reports their progress to the KeltoWWW callbacks,
 * tagged with the caller's udata. StartConnection creates the delegate class and calls the request
 * provider named in the settings, starts the connection and makes sure a timer is pumping the
 * sockets. The connection then calls the delegate, which collects the body and passes on each
 * event. The timer cancels itself once no transfer is left. A started delegate belongs to the
 * caller until KeltoWWWConnectionDestroy. KeltoCustomSendAsynchronousRequest stands apart: it runs
 * a blocking request on an operation queue.
 */
#include "Runtime/PlatformServices/WWWConnection.h"

#include "Platform/ShellKit/OperationQueue.h"
#include "Platform/ShellKit/RunLoop.h"
#include "Platform/ShellKit/SystemLog.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <map>

#include <strings.h>

namespace
{
constexpr double kPumpInterval = 0.01;
// The announced length comes from the server: reserve at most this much up
// front, and let a larger body grow as it really arrives.
constexpr uint64_t kMaxReservedBody = 16u << 20;
// With a virtual clock the loop does not sleep between passes: the pump then
// waits this long for the sockets, so time only runs ahead while bytes move.
constexpr double kVirtualClockPumpWait = 0.002;

// 0 while no pump is scheduled.
ShellKit::RunLoop::TimerId s_PumpTimer = 0;

// A setting that names an unknown class: said in the system log, and the
// default class serves.
void ReportBadWWWSetting(const char* message) { ShellKit::SystemLog("Assertion failed: %s", message); }

// Being a static inside the function, the map is built at first use, so classes can be registered
// even while other static objects are still being constructed.
std::map<std::string, KeltoWWWDelegateFactory>& DelegateClasses()
{
    static std::map<std::string, KeltoWWWDelegateFactory> classes{
        {"KeltoWWWConnectionDelegate", []() { return new KeltoWWWConnectionDelegate(); }}};
    return classes;
}

std::map<std::string, KeltoWWWRequestProvider>& RequestProviders()
{
    static std::map<std::string, KeltoWWWRequestProvider> providers{
        {"KeltoWWWRequestDefaultProvider", &KeltoWWWRequestDefaultProvider}};
    return providers;
}

void PumpTransfers()
{
    ShellKit::RunLoop& loop = ShellKit::RunLoop::Main();
    // With a real clock the wait is 0, so the main loop isn't held up by idle sockets.
    const size_t running = Net::UrlConnection::Pump(loop.GetVirtualClock() ? kVirtualClockPumpWait : 0.0);
    // A callback may start a transfer during the pass, and SchedulePump may then rely on this
    // timer instead of adding one. So it is cancelled only when nothing at all is running.
    if (running == 0 && Net::UrlConnection::RunningCount() == 0)
    {
        loop.CancelTimer(s_PumpTimer);
        s_PumpTimer = 0;
    }
}

void SchedulePump()
{
    ShellKit::RunLoop& loop = ShellKit::RunLoop::Main();
    // A stored ID alone isn't proof that the timer exists, so the loop is asked as well. One timer
    // serves all transfers.
    if (s_PumpTimer && loop.HasTimer(s_PumpTimer))
        return;
    s_PumpTimer = loop.AddTimer(loop.Now(), kPumpInterval, &PumpTransfers);
}

KeltoWWWConnectionDelegate* NewDelegateWithCStringURL(const char* url, void* udata)
{
    // Read for every connection, so a changed class name applies from the next start.
    const std::string& className = GetKeltoWWWSettings().wwwDelegateClassName;
    auto found = DelegateClasses().find(className);
    if (found == DelegateClasses().end())
        ReportBadWWWSetting("You MUST subclass KeltoWWWConnectionDelegate");
    // Reporting the bad name doesn't end the start, so the lookup result is tested again here. The
    // new object passes to the caller.
    KeltoWWWConnectionDelegate* delegate =
        found != DelegateClasses().end() ? found->second() : new KeltoWWWConnectionDelegate();
    delegate->InitWithURL(url ? url : "", udata);
    return delegate;
}

Net::UrlRequest NewRequestForHTTPMethod(const char* method, const std::string& url, const KeltoWWWHeaderList& headers)
{
    // Looked up once and kept for the life of the process.
    static const KeltoWWWRequestProvider s_Provider = [] {
        auto found = RequestProviders().find(GetKeltoWWWSettings().wwwRequestProviderClassName);
        if (found == RequestProviders().end())
            ReportBadWWWSetting("You MUST implement KeltoWWWRequestProvider protocol");
        return found != RequestProviders().end() ? found->second : &KeltoWWWRequestDefaultProvider;
    }();
    return s_Provider(method, url, headers);
}

KeltoWWWConnectionDelegate* StartConnection(void* udata, const KeltoWWWHeaderList& headers, const char* url,
                                            const void* body, uint64_t length, bool post)
{
    KeltoWWWConnectionDelegate* delegate = NewDelegateWithCStringURL(url, udata);
    // Uses the delegate's URL, not the argument, because InitWithURL has taken the user
    // information out of it.
    Net::UrlRequest request = NewRequestForHTTPMethod(post ? "POST" : "GET", delegate->GetUrl(), headers);
    if (post)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(body);
        // The body is copied into the request, so the caller's buffer is no longer needed after
        // the start.
        request.body.assign(bytes, bytes + length);
        // The largest 64-bit value has 20 digits, 21 characters with the terminator, so the text
        // always fits.
        char text[24];
        std::snprintf(text, sizeof(text), "%" PRIu64, length);
        // Set, not added: a caller's own length would go out as a second,
        // conflicting header.
        std::erase_if(request.headers, [](const auto& header) {
            return strcasecmp(header.first.c_str(), "Content-Length") == 0;
        });
        request.headers.emplace_back("Content-Length", text);
    }
    // Limits and certificates come from the settings as they are now; they overwrite whatever the
    // provider put in these fields.
    const KeltoWWWSettings& settings = GetKeltoWWWSettings();
    request.trustedCertificatesPem = settings.trustedServerCertificates;
    request.maxBodyBytes = settings.maxResponseBytes;
    request.deadline = settings.transferDeadline;
    delegate->SetConnection(Net::UrlConnection::Start(request, delegate));
    // Without the timer nothing here would drive the transfer that was just started.
    SchedulePump();
    return delegate;
}
} // namespace

// Cleanup may have run already; it nulls the connection, so a second run releases nothing twice.
KeltoWWWConnectionDelegate::~KeltoWWWConnectionDelegate() { Cleanup(); }

void KeltoWWWConnectionDelegate::InitWithURL(const std::string& url, void* udata)
{
    m_RetryCount = 0;
    // The query stays: only the user information leaves the URL.
    m_Url = Net::UrlConnection::SplitUserInfo(url, m_User, m_Password);
    m_Udata = udata;
}

void KeltoWWWConnectionDelegate::Cleanup()
{
    if (m_Connection)
        m_Connection->Release();
    m_Connection = nullptr;
    m_ResponseHeader.clear();
    // Swapping with an empty vector gives the memory back, which clear() would not do. Pointers
    // handed out by KeltoWWWConnectionDataBytes are invalid from here on.
    std::vector<uint8_t>().swap(m_Data);
    m_HasData = false;
}

void KeltoWWWConnectionDelegate::DidReceiveResponse(Net::UrlConnection& connection, const Net::UrlResponse& response)
{
    // A response that isn't HTTP has no status of its own and is reported as 200 with null header
    // text.
    m_Status = 200;
    const char* headerText = nullptr;
    if (response.isHttp)
    {
        m_ResponseHeader.clear();
        m_ResponseHeader.reserve(1024);
        for (const auto& header : response.headers)
            m_ResponseHeader += header.first + ": " + header.second + "\n";
        // Points into m_ResponseHeader, so the text lasts only until the next response or Cleanup
        // changes that string.
        headerText = m_ResponseHeader.c_str();
        m_Status = response.status;
        // An unknown length, given as 0 or a negative number, becomes 0, which DidReceiveData
        // takes as no estimate.
        m_EstimatedLength = response.expectedLength >= 1 ? static_cast<uint64_t>(response.expectedLength) : 0;
        // Integer division keeps the hundreds: 204 gives 2 and passes, 304 gives 3 and counts as
        // an error. The transfer is then cancelled, yet OnResponse below is still called after
        // OnResponseError.
        if (m_Status / 100 != 2)
        {
            KeltoWWW::OnResponseError(m_Udata, m_Status, KeltoLocalizedStringForStatusCode(m_Status));
            connection.Cancel();
        }
    }
    else
        m_EstimatedLength = response.expectedLength >= 1 ? static_cast<uint64_t>(response.expectedLength) : 0;
    KeltoWWW::OnResponse(m_Udata, m_Status, static_cast<int64_t>(m_EstimatedLength), headerText);
}

void KeltoWWWConnectionDelegate::DidReceiveData(Net::UrlConnection& connection, const uint8_t* data, size_t size)
{
    if (!m_HasData)
    {
        m_HasData = true;
        // Reserved once, at the first chunk: an announced 5000 bytes reserves 5000, a larger
        // figure stops at 16777216, and no estimate gives 1024.
        m_Data.reserve(m_EstimatedLength ? std::min(m_EstimatedLength, kMaxReservedBody) : 1024);
    }
    m_Data.insert(m_Data.end(), data, data + size);
    // Reports the total received so far, not the size of this chunk.
    KeltoWWW::OnData(m_Udata, static_cast<int64_t>(m_Data.size()), static_cast<int64_t>(m_EstimatedLength));
    // An abort request takes effect here, after the chunk has been stored and reported.
    if (m_ShouldAbort)
        connection.Cancel();
}

void KeltoWWWConnectionDelegate::DidFail(Net::UrlConnection&, const std::string& description)
{
    KeltoWWW::OnFailed(m_Udata, description.c_str());
}

void KeltoWWWConnectionDelegate::DidFinishLoading(Net::UrlConnection&) { KeltoWWW::OnFinished(m_Udata); }

void KeltoWWWConnectionDelegate::DidSendBodyData(Net::UrlConnection&, int64_t written, int64_t expected)
{
    KeltoWWW::OnUploadProgress(m_Udata, written, expected);
}

Net::ChallengeDisposition KeltoWWWConnectionDelegate::WillSendRequestForAuthenticationChallenge(
    Net::UrlConnection&, const Net::AuthChallenge& challenge, std::string& user, std::string& password)
{
    // HandleAuthenticationChallenge decides first. If it returns true its disposition stands and
    // the attempt isn't counted.
    Net::ChallengeDisposition disposition = Net::ChallengeDisposition::kCancel;
    if (HandleAuthenticationChallenge(challenge, disposition, user, password))
        return disposition;
    // The URL's credentials are offered once. A second challenge raises the count to 2 and is
    // cancelled, so a server that refuses them can't cause an endless loop.
    ++m_RetryCount;
    // Credentials never travel in clear text.
    if (m_RetryCount <= 1 && challenge.secure && !m_User.empty() && !m_Password.empty())
    {
        user = m_User;
        password = m_Password;
        return Net::ChallengeDisposition::kUseCredential;
    }
    return Net::ChallengeDisposition::kCancel;
}

Net::UrlRequest KeltoWWWRequestDefaultProvider(const char* method, const std::string& url,
                                               const KeltoWWWHeaderList& headers)
{
    Net::UrlRequest request;
    request.url = url;
    request.method = method;
    request.headers = headers;
    return request;
}

// One shared object, returned by reference so that callers can change the settings in place.
KeltoWWWSettings& GetKeltoWWWSettings()
{
    static KeltoWWWSettings settings;
    return settings;
}

// Registering a name again replaces its factory, the default class's name included.
void KeltoWWWRegisterDelegateClass(const std::string& name, KeltoWWWDelegateFactory factory)
{
    DelegateClasses()[name] = factory;
}

// Has to happen before the first connection starts, because NewRequestForHTTPMethod keeps the
// provider it finds then.
void KeltoWWWRegisterRequestProvider(const std::string& name, KeltoWWWRequestProvider provider)
{
    RequestProviders()[name] = provider;
}

KeltoWWWConnectionDelegate* KeltoWWWConnectionStartGet(void* udata, const KeltoWWWHeaderList& headers, const char* url)
{
    return StartConnection(udata, headers, url, nullptr, 0, false);
}

KeltoWWWConnectionDelegate* KeltoWWWConnectionStartPost(void* udata, const KeltoWWWHeaderList& headers, const char* url,
                                                        const void* body, uint64_t length)
{
    return StartConnection(udata, headers, url, body, length, true);
}

// Accepts null. The pointer, and any body bytes obtained through it, must not be used afterwards.
void KeltoWWWConnectionDestroy(KeltoWWWConnectionDelegate* delegate)
{
    if (!delegate)
        return;
    delegate->Cleanup();
    delete delegate;
}

// The bytes stay in the delegate's buffer, which may move when another chunk arrives, so fetch the
// pointer again after each one. Unlike the destroy call, this needs a delegate that isn't null.
const void* KeltoWWWConnectionDataBytes(KeltoWWWConnectionDelegate* delegate)
{
    const std::vector<uint8_t>* data = delegate->GetData();
    return data ? data->data() : nullptr;
}

uint64_t KeltoWWWConnectionDataLength(KeltoWWWConnectionDelegate* delegate)
{
    const std::vector<uint8_t>* data = delegate->GetData();
    return data ? data->size() : 0;
}

const char* KeltoWWWConnectionURL(KeltoWWWConnectionDelegate* delegate) { return delegate->GetUrl().c_str(); }

// Only sets a flag; the connection is cancelled when its next data arrives.
void KeltoWWWConnectionAbort(KeltoWWWConnectionDelegate* delegate) { delegate->SetShouldAbort(true); }

void KeltoCustomSendAsynchronousRequest(const Net::UrlRequest& request, ShellKit::OperationQueue& queue,
                                        KeltoSendCompletion completion)
{
    // The request is copied and the completion moved into the operation, as both must outlive this
    // call. The completion runs inside that operation, not on the caller's stack.
    queue.AddOperation([request, completion = std::move(completion)] {
        Net::UrlResponse response;
        std::vector<uint8_t> data;
        std::string error;
        // Takes its limits from the request alone; the shared settings aren't applied on this
        // path.
        Net::UrlConnection::SendSynchronousRequest(request, response, data, error);
        // The completion may be empty. Response, data and error are locals of the operation, so it
        // must copy whatever it wants to keep.
        if (completion)
            completion(response, data, error);
    });
}
