#include "Platform/Net/UrlConnection.h"

#include "Runtime/Core/Files/DataPaths.h"

#include "Runtime/Core/Utilities/SharedLibrary.h"

// Calls go through the table below, not the header's type-checking macros.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <unordered_map>

namespace Net
{
namespace
{
// libcurl, loaded when the first request or URL needs it, not linked: a run
// without web requests never loads it, nor its TLS, Kerberos and LDAP
// libraries.
#define KELTO_CURL_FUNCTIONS(X)                                                                                        \
    X(curl_easy_cleanup) X(curl_easy_getinfo) X(curl_easy_init) X(curl_easy_setopt) X(curl_easy_strerror)              \
    X(curl_free) X(curl_global_init) X(curl_multi_add_handle) X(curl_multi_cleanup) X(curl_multi_info_read)            \
    X(curl_multi_init) X(curl_multi_perform) X(curl_multi_poll) X(curl_multi_remove_handle) X(curl_slist_append)       \
    X(curl_slist_free_all) X(curl_url) X(curl_url_cleanup) X(curl_url_get) X(curl_url_set)

struct CurlFunctions
{
#define KELTO_CURL_MEMBER(name) decltype(&::name) name;
    KELTO_CURL_FUNCTIONS(KELTO_CURL_MEMBER)
#undef KELTO_CURL_MEMBER
};

const char* const kCurlNames[] = {"libcurl.so.4", "libcurl-gnutls.so.4", nullptr};

bool LoadCurlFunctions(SharedLibrary& library, CurlFunctions& functions)
{
    bool ok = true;
#define KELTO_CURL_LOAD(name) ok = ok && library.Load(#name, functions.name);
    KELTO_CURL_FUNCTIONS(KELTO_CURL_LOAD)
#undef KELTO_CURL_LOAD
    return ok && functions.curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}

SharedFunctionTable<CurlFunctions>& LoadedCurlLibrary()
{
    static SharedFunctionTable<CurlFunctions> s_Curl(kCurlNames, &LoadCurlFunctions, "libcurl failed to start");
    return s_Curl;
}

// Null (with why in error) when libcurl cannot be loaded; the first such
// failure is said once on the error output, as every request fails after it.
const CurlFunctions* LoadCurl(std::string* error = nullptr)
{
    std::string why;
    const CurlFunctions* functions = LoadedCurlLibrary().Get(&why);
    if (!functions)
    {
        static std::once_flag s_Said;
        std::call_once(s_Said, [&why] { std::fprintf(stderr, "web requests fail: %s\n", why.c_str()); });
        if (error)
            *error = why;
    }
    return functions;
}

// Only after a LoadCurl that succeeded.
const CurlFunctions& Curl()
{
    return LoadedCurlLibrary().Functions();
}
} // namespace

const char kUnsupportedUrlError[] = "unsupported URL";
const char kInvalidHeaderError[] = "invalid request header";
const char kAuthenticationCancelledError[] = "authentication cancelled";
const char kResponseTooLargeError[] = "response body over the limit";

struct UrlConnection::State
{
    curl_slist* headerList = nullptr;
    std::vector<uint8_t> body;
    std::string caBundle;
    std::string refusal; // set: the request fails on the next pump
    bool isFile = false;
    int fileDescriptor = -1; // a file URL's file, opened and checked when the request starts
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // The response head being read; headIndex finds a name (in lower case)
    // among headHeaders.
    HeaderList headHeaders;
    std::unordered_map<std::string, size_t> headIndex;
    std::string challengeHeader;
    bool hasLocation = false;
    bool inHead = false;

    bool responseDelivered = false;
    bool swallowBody = false; // a 401 that is answered or cancelled
    bool retryWithCredential = false;
    bool challengeCancelled = false;
    int challengeFailures = 0;
    std::string user;
    std::string password;
    int64_t lastUploaded = -1;

    uint64_t maxBodyBytes = 0;
    uint64_t bodyBytes = 0;   // of the delivered response
    std::string tooLarge;     // set: the body went over the limit, the request fails
};

// What the curl callbacks and the pump reach inside a connection.
struct ConnectionAccess
{
    static size_t OnHeader(char* buffer, size_t size, size_t count, void* userData);
    static size_t OnWrite(char* buffer, size_t size, size_t count, void* userData);
    static int OnTransferInfo(void* userData, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal,
                              curl_off_t uploaded);
    static void HeadEnded(UrlConnection& connection);
    static void DeliverResponse(UrlConnection& connection, bool isHttp, int status);
    static void Completed(UrlConnection& connection, CURLcode result);
    static void Fail(UrlConnection& connection, const std::string& description);
    static void Detach(UrlConnection& connection);
    static void Configure(UrlConnection& connection, const UrlRequest& request);
    static void FlushPending();

    // Delegate calls run inside this, so Release from them is deferred.
    template <class Call> static void Notify(UrlConnection& connection, Call call)
    {
        if (connection.m_Cancelled || !connection.m_Delegate)
            return;
        ++connection.m_CallbackDepth;
        call(*connection.m_Delegate);
        --connection.m_CallbackDepth;
    }
};

namespace
{
// Each thread pumps the connections it started: its own multi handle and
// pump state.
struct ThreadMulti
{
    CURLM* handle = nullptr;
    ~ThreadMulti()
    {
        if (handle)
            Curl().curl_multi_cleanup(handle);
    }
};
thread_local ThreadMulti t_Multi;
thread_local bool s_InPerform = false;
thread_local size_t s_Running = 0;
thread_local std::vector<UrlConnection*> s_Refused;        // fail on the next pump
thread_local std::vector<void*> s_PendingRemovals;         // easy handles cancelled inside curl_multi_perform
thread_local std::vector<UrlConnection*> s_PendingDeletes; // released inside their own messages

CURLM* Multi()
{
    // Only connections that started (libcurl loaded) reach here.
    if (!t_Multi.handle)
        t_Multi.handle = Curl().curl_multi_init();
    return t_Multi.handle;
}

// Collects one connection's answer for SendSynchronousRequest.
class SynchronousReceiver : public UrlConnectionDelegate
{
public:
    void DidReceiveResponse(UrlConnection&, const UrlResponse& answer) override { response = answer; }
    void DidReceiveData(UrlConnection&, const uint8_t* bytes, size_t size) override
    {
        data.insert(data.end(), bytes, bytes + size);
    }
    void DidFail(UrlConnection&, const std::string& description) override
    {
        error = description;
        finished = true;
    }
    void DidFinishLoading(UrlConnection&) override { finished = true; }

    UrlResponse response;
    std::vector<uint8_t> data;
    std::string error;
    bool finished = false;
};

std::string ToLower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string TrimLine(std::string text)
{
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    return text.substr(start);
}

std::string UrlPart(const std::string& url, CURLUPart part, unsigned flags)
{
    // An empty URL has no parts: no reason to load libcurl for it (the
    // start-up asks for the scheme of an endpoint that is usually unset).
    if (url.empty() || !LoadCurl())
        return std::string();
    CURLU* handle = Curl().curl_url();
    std::string result;
    if (Curl().curl_url_set(handle, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK)
    {
        char* text = nullptr;
        if (Curl().curl_url_get(handle, part, &text, flags) == CURLUE_OK && text)
            result = text;
        Curl().curl_free(text);
    }
    Curl().curl_url_cleanup(handle);
    return result;
}

std::string RealPath(const std::string& path)
{
    if (path.empty())
        return std::string();
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved)
        return std::string();
    std::string result = resolved;
    free(resolved);
    return result;
}

bool IsUnder(const std::string& path, const std::string& root)
{
    if (root.empty() || path.size() <= root.size() || path.compare(0, root.size(), root) != 0)
        return false;
    return root.back() == '/' || path[root.size()] == '/';
}

// Only files that the player itself owns may be read through a URL. The
// file is opened first and the opened descriptor is what gets checked (and
// later read), so a path swapped for a link after the check reads nothing
// else. Returns the descriptor, or -1 when refused.
int OpenAllowedFileUrl(const std::string& url)
{
    const std::string path = UrlPart(url, CURLUPART_PATH, CURLU_URLDECODE);
    if (path.empty())
        return -1;
    // Non-blocking: a FIFO put in the folder must not stall the caller.
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return -1;
    struct stat status;
    const std::string opened = RealPath("/proc/self/fd/" + std::to_string(descriptor));
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || opened.empty() ||
        !(IsUnder(opened, RealPath(GetDataFolder())) || IsUnder(opened, RealPath(GetPersistentDataPath()))))
    {
        close(descriptor);
        return -1;
    }
    return descriptor;
}

std::string SystemCaBundle()
{
    for (const char* path : {"/etc/ssl/certs/ca-certificates.crt", "/etc/pki/tls/certs/ca-bundle.crt"})
    {
        std::ifstream file(path, std::ios::binary);
        if (file)
            return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    return std::string();
}

std::string ChallengeParameter(const std::string& challenge, const char* name)
{
    const std::string lower = ToLower(challenge);
    const size_t at = lower.find(std::string(name) + "=");
    if (at == std::string::npos)
        return std::string();
    size_t start = at + std::char_traits<char>::length(name) + 1;
    if (start < challenge.size() && challenge[start] == '"')
    {
        const size_t end = challenge.find('"', start + 1);
        return challenge.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
    }
    const size_t end = challenge.find_first_of(", ", start);
    return challenge.substr(start, end == std::string::npos ? std::string::npos : end - start);
}
} // namespace

size_t ConnectionAccess::OnHeader(char* buffer, size_t size, size_t count, void* userData)
{
    UrlConnection& connection = *static_cast<UrlConnection*>(userData);
    const size_t length = size * count;
    if (connection.m_Cancelled)
        return 0;
    UrlConnection::State& state = *connection.m_State;
    if (state.isFile)
        return length;
    const std::string line(buffer, length);
    if (line.compare(0, 5, "HTTP/") == 0)
    {
        state.inHead = true;
        state.headHeaders.clear();
        state.headIndex.clear();
        state.challengeHeader.clear();
        state.hasLocation = false;
        return length;
    }
    if (!state.inHead)
        return length;
    if (line == "\r\n" || line == "\n")
    {
        state.inHead = false;
        HeadEnded(connection);
        return connection.m_Cancelled || state.challengeCancelled || !state.tooLarge.empty() ? 0 : length;
    }
    const size_t colon = line.find(':');
    if (colon == std::string::npos)
        return length;
    const std::string name = TrimLine(line.substr(0, colon));
    const std::string value = TrimLine(line.substr(colon + 1));
    if (state.challengeHeader.empty() && ToLower(name) == "www-authenticate")
        state.challengeHeader = value;
    const std::string lower = ToLower(name);
    state.hasLocation = state.hasLocation || lower == "location";
    const auto [found, added] = state.headIndex.emplace(lower, state.headHeaders.size());
    if (added)
        state.headHeaders.emplace_back(name, value);
    else
        state.headHeaders[found->second].second += ", " + value;
    return length;
}

void ConnectionAccess::HeadEnded(UrlConnection& connection)
{
    UrlConnection::State& state = *connection.m_State;
    CURL* handle = connection.m_Handle;
    long status = 0;
    Curl().curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 100 && status < 200)
        return;
    if (status >= 300 && status < 400 && status != 304 && state.hasLocation)
    {
        // curl follows it (or fails when it may not); its body is no answer.
        state.swallowBody = true;
        return;
    }
    state.swallowBody = false;
    if (status == 401 && ToLower(state.challengeHeader).compare(0, 5, "basic") == 0)
    {
        AuthChallenge challenge;
        challenge.method = "Basic";
        challenge.realm = ChallengeParameter(state.challengeHeader, "realm");
        // The challenger is the URL that answered: after a redirect from
        // https to http it is no longer a secure one.
        char* effective = nullptr;
        Curl().curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &effective);
        const std::string answering = effective ? effective : connection.m_Url;
        challenge.host = UrlPart(answering, CURLUPART_HOST, 0);
        challenge.secure = UrlConnection::SchemeOf(answering) == "https";
        challenge.previousFailureCount = state.challengeFailures++;
        std::string user, password;
        ChallengeDisposition disposition = ChallengeDisposition::kDefaultHandling;
        if (!connection.m_Cancelled && connection.m_Delegate)
        {
            ++connection.m_CallbackDepth;
            disposition = connection.m_Delegate->WillSendRequestForAuthenticationChallenge(connection, challenge,
                                                                                           user, password);
            --connection.m_CallbackDepth;
        }
        if (disposition == ChallengeDisposition::kUseCredential)
        {
            state.retryWithCredential = true;
            state.swallowBody = true;
            state.user = user;
            state.password = password;
            return;
        }
        if (disposition == ChallengeDisposition::kCancel)
        {
            state.challengeCancelled = true;
            state.swallowBody = true;
            return;
        }
    }
    curl_off_t announced = -1;
    if (state.maxBodyBytes > 0 &&
        Curl().curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK && announced >= 0 &&
        uint64_t(announced) > state.maxBodyBytes)
    {
        state.tooLarge = "announced " + std::to_string(announced) + " bytes, more than the limit of " +
                         std::to_string(state.maxBodyBytes);
        return;
    }
    DeliverResponse(connection, true, static_cast<int>(status));
}

void ConnectionAccess::DeliverResponse(UrlConnection& connection, bool isHttp, int status)
{
    UrlConnection::State& state = *connection.m_State;
    if (state.responseDelivered)
        return;
    state.responseDelivered = true;
    UrlResponse response;
    response.isHttp = isHttp;
    response.status = isHttp ? status : 200;
    curl_off_t length = -1;
    if (connection.m_Handle &&
        Curl().curl_easy_getinfo(connection.m_Handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0)
        response.expectedLength = length;
    if (isHttp)
        response.headers = state.headHeaders;
    Notify(connection, [&](UrlConnectionDelegate& delegate) { delegate.DidReceiveResponse(connection, response); });
}

size_t ConnectionAccess::OnWrite(char* buffer, size_t size, size_t count, void* userData)
{
    UrlConnection& connection = *static_cast<UrlConnection*>(userData);
    const size_t length = size * count;
    if (connection.m_Cancelled)
        return CURL_WRITEFUNC_ERROR;
    UrlConnection::State& state = *connection.m_State;
    if (state.swallowBody)
        return length;
    if (!state.tooLarge.empty())
        return CURL_WRITEFUNC_ERROR;
    if (state.maxBodyBytes > 0 && length > state.maxBodyBytes - state.bodyBytes)
    {
        state.tooLarge = "more than the limit of " + std::to_string(state.maxBodyBytes) + " bytes arrived";
        return CURL_WRITEFUNC_ERROR;
    }
    state.bodyBytes += length;
    if (!state.responseDelivered)
        DeliverResponse(connection, !state.isFile, 200);
    Notify(connection, [&](UrlConnectionDelegate& delegate) {
        delegate.DidReceiveData(connection, reinterpret_cast<const uint8_t*>(buffer), length);
    });
    return connection.m_Cancelled ? CURL_WRITEFUNC_ERROR : length;
}

int ConnectionAccess::OnTransferInfo(void* userData, curl_off_t, curl_off_t, curl_off_t uploadTotal,
                                     curl_off_t uploaded)
{
    UrlConnection& connection = *static_cast<UrlConnection*>(userData);
    if (connection.m_Cancelled)
        return 1;
    UrlConnection::State& state = *connection.m_State;
    if (uploadTotal > 0 && uploaded != state.lastUploaded && !state.swallowBody)
    {
        state.lastUploaded = uploaded;
        Notify(connection,
               [&](UrlConnectionDelegate& delegate) { delegate.DidSendBodyData(connection, uploaded, uploadTotal); });
    }
    return connection.m_Cancelled ? 1 : 0;
}

void ConnectionAccess::Fail(UrlConnection& connection, const std::string& description)
{
    Notify(connection, [&](UrlConnectionDelegate& delegate) { delegate.DidFail(connection, description); });
}

void ConnectionAccess::Detach(UrlConnection& connection)
{
    if (!connection.m_Handle)
        return;
    Curl().curl_multi_remove_handle(Multi(), connection.m_Handle);
    Curl().curl_easy_cleanup(connection.m_Handle);
    connection.m_Handle = nullptr;
    --s_Running;
}

void ConnectionAccess::Completed(UrlConnection& connection, CURLcode result)
{
    UrlConnection::State& state = *connection.m_State;
    if (connection.m_Cancelled)
    {
        Detach(connection);
        return;
    }
    if (state.challengeCancelled)
    {
        Detach(connection);
        Fail(connection, kAuthenticationCancelledError);
        return;
    }
    if (state.retryWithCredential && result == CURLE_OK)
    {
        // The same request again, now answering Basic challenges.
        state.retryWithCredential = false;
        state.swallowBody = false;
        state.lastUploaded = -1;
        CURL* handle = connection.m_Handle;
        Curl().curl_multi_remove_handle(Multi(), handle);
        Curl().curl_easy_setopt(handle, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        Curl().curl_easy_setopt(handle, CURLOPT_USERNAME, state.user.c_str());
        Curl().curl_easy_setopt(handle, CURLOPT_PASSWORD, state.password.c_str());
        Curl().curl_multi_add_handle(Multi(), handle);
        return;
    }
    if (!state.tooLarge.empty())
    {
        Detach(connection);
        Fail(connection, std::string(kResponseTooLargeError) + ": " + state.tooLarge);
        return;
    }
    std::string error;
    if (result != CURLE_OK)
        error = state.errorBuffer[0] ? state.errorBuffer : Curl().curl_easy_strerror(result);
    else if (!state.responseDelivered)
    {
        long status = 200;
        Curl().curl_easy_getinfo(connection.m_Handle, CURLINFO_RESPONSE_CODE, &status);
        DeliverResponse(connection, !state.isFile, state.isFile ? 200 : static_cast<int>(status));
    }
    Detach(connection);
    if (result != CURLE_OK)
        Fail(connection, error);
    else
        Notify(connection, [&](UrlConnectionDelegate& delegate) { delegate.DidFinishLoading(connection); });
}

void ConnectionAccess::Configure(UrlConnection& connection, const UrlRequest& request)
{
    UrlConnection::State& state = *connection.m_State;
    CURL* handle = Curl().curl_easy_init();
    connection.m_Handle = handle;
    Curl().curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    Curl().curl_easy_setopt(handle, CURLOPT_PRIVATE, &connection);
    Curl().curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    Curl().curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, state.errorBuffer);
    Curl().curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https,file");
    Curl().curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    Curl().curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    Curl().curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 10L);
    Curl().curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    Curl().curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    const long timeout = std::max(1L, static_cast<long>(request.timeout));
    Curl().curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, timeout);
    Curl().curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    Curl().curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, timeout);
    if (request.deadline > 0)
        Curl().curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS,
                         static_cast<long>(std::min(request.deadline * 1000.0, double(LONG_MAX))));
    state.maxBodyBytes = request.maxBodyBytes;
    Curl().curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &ConnectionAccess::OnHeader);
    Curl().curl_easy_setopt(handle, CURLOPT_HEADERDATA, &connection);
    Curl().curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &ConnectionAccess::OnWrite);
    Curl().curl_easy_setopt(handle, CURLOPT_WRITEDATA, &connection);
    Curl().curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    Curl().curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &ConnectionAccess::OnTransferInfo);
    Curl().curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &connection);
    if (!request.trustedCertificatesPem.empty())
    {
        state.caBundle = SystemCaBundle() + "\n" + request.trustedCertificatesPem;
        curl_blob blob{state.caBundle.data(), state.caBundle.size(), CURL_BLOB_NOCOPY};
        Curl().curl_easy_setopt(handle, CURLOPT_CAINFO_BLOB, &blob);
    }

    bool hasExpect = false;
    for (const auto& header : request.headers)
    {
        hasExpect = hasExpect || ToLower(header.first) == "expect";
        // curl states the body's length itself, and drops it when a redirect
        // turns the POST into a GET; a fixed header would stay on that GET.
        if (ToLower(header.first) == "content-length")
            continue;
        // "Name;" is curl's way of sending a header with an empty value.
        const std::string line = header.second.empty() ? header.first + ";" : header.first + ": " + header.second;
        state.headerList = Curl().curl_slist_append(state.headerList, line.c_str());
    }
    if (!hasExpect)
        state.headerList = Curl().curl_slist_append(state.headerList, "Expect:");
    Curl().curl_easy_setopt(handle, CURLOPT_HTTPHEADER, state.headerList);

    if (request.method == "POST")
    {
        state.body = request.body;
        Curl().curl_easy_setopt(handle, CURLOPT_POST, 1L);
        Curl().curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(state.body.size()));
        Curl().curl_easy_setopt(handle, CURLOPT_POSTFIELDS, state.body.empty() ? "" : reinterpret_cast<char*>(state.body.data()));
    }
    else if (request.method != "GET")
        Curl().curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
}

void ConnectionAccess::FlushPending()
{
    for (void* handle : s_PendingRemovals)
    {
        Curl().curl_multi_remove_handle(Multi(), handle);
        Curl().curl_easy_cleanup(handle);
    }
    s_PendingRemovals.clear();
    std::vector<UrlConnection*> deletes;
    deletes.swap(s_PendingDeletes);
    for (UrlConnection* connection : deletes)
    {
        if (connection->m_CallbackDepth == 0)
            delete connection;
        else
            s_PendingDeletes.push_back(connection);
    }
}

UrlConnection* UrlConnection::Start(const UrlRequest& request, UrlConnectionDelegate* delegate)
{
    UrlConnection* connection = new UrlConnection();
    connection->m_Url = request.url;
    connection->m_Delegate = delegate;
    connection->m_State = new State();
    State& state = *connection->m_State;
    // Without libcurl nothing can be fetched: the request fails saying so.
    std::string unloaded;
    if (!LoadCurl(&unloaded))
        state.refusal = unloaded;
    const std::string scheme = state.refusal.empty() ? SchemeOf(request.url) : std::string();
    state.isFile = scheme == "file";
    if (state.isFile)
        state.fileDescriptor = OpenAllowedFileUrl(request.url);
    if (state.refusal.empty() && scheme != "http" && scheme != "https" && !(state.isFile && state.fileDescriptor >= 0))
        state.refusal = kUnsupportedUrlError;
    for (const auto& header : request.headers)
        if (header.first.empty() || HasControlCharacter(header.first) || HasControlCharacter(header.second) ||
            header.first.find(':') != std::string::npos)
            state.refusal = kInvalidHeaderError;
    if (!state.refusal.empty())
    {
        s_Refused.push_back(connection);
        return connection;
    }
    if (state.isFile)
    {
        // curl reads the checked file itself, never the name again.
        UrlRequest opened = request;
        opened.url = "file:///proc/self/fd/" + std::to_string(state.fileDescriptor);
        ConnectionAccess::Configure(*connection, opened);
    }
    else
        ConnectionAccess::Configure(*connection, request);
    Curl().curl_multi_add_handle(Multi(), connection->m_Handle);
    ++s_Running;
    return connection;
}

void UrlConnection::Cancel()
{
    if (m_Cancelled)
        return;
    m_Cancelled = true;
    s_Refused.erase(std::remove(s_Refused.begin(), s_Refused.end(), this), s_Refused.end());
    if (!m_Handle)
        return;
    if (s_InPerform)
    {
        // curl forbids removing a handle from inside its callbacks.
        s_PendingRemovals.push_back(m_Handle);
        m_Handle = nullptr;
        --s_Running;
        return;
    }
    ConnectionAccess::Detach(*this);
}

void UrlConnection::Release()
{
    Cancel();
    m_Delegate = nullptr;
    if (m_CallbackDepth > 0 || s_InPerform)
    {
        if (!m_ReleaseRequested)
            s_PendingDeletes.push_back(this);
        m_ReleaseRequested = true;
        return;
    }
    delete this;
}

UrlConnection::~UrlConnection()
{
    ConnectionAccess::Detach(*this);
    if (m_State)
    {
        // A request refused because libcurl did not load has no list, and
        // no table to free one with.
        if (m_State->headerList)
            Curl().curl_slist_free_all(m_State->headerList);
        if (m_State->fileDescriptor >= 0)
            close(m_State->fileDescriptor);
    }
    delete m_State;
}

size_t UrlConnection::Pump(double maxWait)
{
    std::vector<UrlConnection*> refused;
    refused.swap(s_Refused);
    // A delegate may release another refused connection of this list:
    // deletions wait for the flush, as they do inside curl's callbacks.
    s_InPerform = true;
    for (UrlConnection* connection : refused)
    {
        const std::string reason = connection->m_State->refusal;
        ConnectionAccess::Fail(*connection, reason);
    }
    s_InPerform = false;
    ConnectionAccess::FlushPending();
    if (s_Running == 0)
        return 0;
    if (maxWait > 0)
        Curl().curl_multi_poll(Multi(), nullptr, 0, static_cast<int>(std::min(maxWait * 1000.0, double(INT_MAX))), nullptr);
    int stillRunning = 0;
    s_InPerform = true;
    Curl().curl_multi_perform(Multi(), &stillRunning);
    s_InPerform = false;
    ConnectionAccess::FlushPending();
    int left = 0;
    while (CURLMsg* message = Curl().curl_multi_info_read(Multi(), &left))
    {
        if (message->msg != CURLMSG_DONE)
            continue;
        UrlConnection* connection = nullptr;
        Curl().curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &connection);
        const CURLcode result = message->data.result;
        if (connection && connection->m_Handle == message->easy_handle)
            ConnectionAccess::Completed(*connection, result);
    }
    ConnectionAccess::FlushPending();
    return s_Running;
}

size_t UrlConnection::RunningCount() { return s_Running + s_Refused.size(); }

bool UrlConnection::SendSynchronousRequest(const UrlRequest& request, UrlResponse& response,
                                           std::vector<uint8_t>& data, std::string& error)
{
    SynchronousReceiver receiver;
    UrlConnection* connection = Start(request, &receiver);
    while (!receiver.finished)
        Pump(0.05);
    connection->Release();
    response = receiver.response;
    data = std::move(receiver.data);
    error = receiver.error;
    return error.empty();
}

std::string UrlConnection::SplitUserInfo(const std::string& url, std::string& user, std::string& password)
{
    user.clear();
    password.clear();
    if (!LoadCurl())
        return url;
    CURLU* handle = Curl().curl_url();
    std::string result = url;
    if (Curl().curl_url_set(handle, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK)
    {
        char* text = nullptr;
        if (Curl().curl_url_get(handle, CURLUPART_USER, &text, CURLU_URLDECODE) == CURLUE_OK && text)
            user = text;
        Curl().curl_free(text);
        text = nullptr;
        if (Curl().curl_url_get(handle, CURLUPART_PASSWORD, &text, CURLU_URLDECODE) == CURLUE_OK && text)
            password = text;
        Curl().curl_free(text);
        text = nullptr;
        if (!user.empty() || !password.empty())
        {
            Curl().curl_url_set(handle, CURLUPART_USER, nullptr, 0);
            Curl().curl_url_set(handle, CURLUPART_PASSWORD, nullptr, 0);
            if (Curl().curl_url_get(handle, CURLUPART_URL, &text, 0) == CURLUE_OK && text)
                result = text;
            Curl().curl_free(text);
        }
    }
    Curl().curl_url_cleanup(handle);
    return result;
}

std::string UrlConnection::SchemeOf(const std::string& url) { return ToLower(UrlPart(url, CURLUPART_SCHEME, 0)); }

bool UrlConnection::HasControlCharacter(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        const unsigned char byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}
} // namespace Net
