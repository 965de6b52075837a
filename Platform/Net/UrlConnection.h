#pragma once
// UrlConnection: one HTTP(S) or file transfer on libcurl's multi interface,
// started at once and advanced by Pump on the thread that calls it (the main
// run loop), which delivers every delegate message. TLS peers are verified.
//
// Accepted URLs: http and https; file URLs only for files under the player's
// data folder or persistent data folder (anything else fails with
// kUnsupportedUrlError). Header names and values holding a control character
// (CR/LF injection) make the request fail before anything is sent. Redirects
// to http and https URLs are followed (at most 10); a POST turned into a GET
// by one goes without its body.
//
// Threads: a connection belongs to the thread that started it; Pump on that
// thread drives that thread's connections only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Net
{
using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct UrlRequest
{
    std::string url;
    std::string method = "GET";
    HeaderList headers; // in order; sent as given (after validation), but a
                        // Content-Length: curl states the body's own
    std::vector<uint8_t> body;
    // Extra trust anchors (PEM) added to the system's for this request.
    std::string trustedCertificatesPem;
    // Seconds without progress (and for the connection) before the request fails.
    double timeout = 60.0;
    // Seconds for the whole transfer, however it progresses; 0: no deadline.
    double deadline = 0;
    // The largest response body taken, in bytes; 0: no limit. A larger one,
    // announced or arriving, fails the request (kResponseTooLargeError) with
    // at most this many bytes delivered.
    uint64_t maxBodyBytes = 0;
};

struct UrlResponse
{
    bool isHttp = false; // false for file URLs: no status or headers
    int status = 200;
    int64_t expectedLength = -1; // -1: unknown
    // Response headers in arrival order; repeated names (in any case) joined
    // with ", " under the first one's spelling.
    HeaderList headers;
};

struct AuthChallenge
{
    std::string method; // "Basic" or the scheme the server named
    std::string realm;
    std::string host;
    bool secure = false; // the URL that challenges is an https one (after any redirect)
    int previousFailureCount = 0;
};

enum class ChallengeDisposition
{
    kUseCredential,
    kCancel,           // the request fails with kAuthenticationCancelledError
    kDefaultHandling,  // the 401 response is delivered as it came
};

class UrlConnection;

// Messages of one connection. Each runs inside Pump; a delegate may Cancel or
// Release its connection from any of them.
class UrlConnectionDelegate
{
public:
    virtual ~UrlConnectionDelegate() = default;
    // Once per request, before any data (a followed redirect or an answered
    // challenge is not a response).
    virtual void DidReceiveResponse(UrlConnection&, const UrlResponse&) {}
    virtual void DidReceiveData(UrlConnection&, const uint8_t*, size_t) {}
    virtual void DidFail(UrlConnection&, const std::string& /*description*/) {}
    virtual void DidFinishLoading(UrlConnection&) {}
    virtual void DidSendBodyData(UrlConnection&, int64_t /*totalWritten*/, int64_t /*totalExpected*/) {}
    // A 401 with a Basic challenge. Set user and password with kUseCredential:
    // the request is sent again with them.
    virtual ChallengeDisposition WillSendRequestForAuthenticationChallenge(UrlConnection&, const AuthChallenge&,
                                                                           std::string& /*user*/,
                                                                           std::string& /*password*/)
    {
        return ChallengeDisposition::kDefaultHandling;
    }
};

extern const char kUnsupportedUrlError[];          // "unsupported URL"
extern const char kInvalidHeaderError[];           // "invalid request header"
extern const char kAuthenticationCancelledError[]; // "authentication cancelled"
extern const char kResponseTooLargeError[];        // "response body over the limit" (then the numbers)

class UrlConnection
{
public:
    UrlConnection(const UrlConnection&) = delete;
    UrlConnection& operator=(const UrlConnection&) = delete;

    // Starts the request; delegate (borrowed) must outlive the connection or
    // its Cancel. Never null: a refused request fails on the next Pump.
    static UrlConnection* Start(const UrlRequest& request, UrlConnectionDelegate* delegate);
    // Stops the transfer; no delegate message follows.
    void Cancel();
    // Cancels and frees the connection (deferred while inside its own message).
    void Release();

    const std::string& GetUrl() const { return m_Url; }
    bool IsRunning() const { return m_Handle != nullptr && !m_Cancelled; }

    // Drives the calling thread's connections: waits at most maxWait seconds
    // for socket activity when some are running, then delivers the messages
    // due. Returns the number of the thread's connections still running.
    static size_t Pump(double maxWait);
    static size_t RunningCount();

    // Sends request and waits for its end, pumping the calling thread's
    // connections meanwhile (so meant for a worker thread). response and data
    // receive what arrived (a failure keeps what came before it); error the
    // failure's description, empty on success. True on success.
    static bool SendSynchronousRequest(const UrlRequest& request, UrlResponse& response, std::vector<uint8_t>& data,
                                       std::string& error);

    // url without its user information; user and password (percent-decoded)
    // receive it. The query and fragment stay. The url unchanged when it does
    // not parse.
    static std::string SplitUserInfo(const std::string& url, std::string& user, std::string& password);
    // The scheme in lower case ("" when the url does not parse).
    static std::string SchemeOf(const std::string& url);
    // Whether text holds a byte below 0x20 or 0x7F (a header's name or value).
    static bool HasControlCharacter(const std::string& text);

private:
    struct State;
    friend struct ConnectionAccess;

    UrlConnection() = default;
    ~UrlConnection();

    std::string m_Url;
    UrlConnectionDelegate* m_Delegate = nullptr;
    void* m_Handle = nullptr; // CURL*
    State* m_State = nullptr;
    bool m_Cancelled = false;
    int m_CallbackDepth = 0;
    bool m_ReleaseRequested = false;
};
} // namespace Net
