#pragma once
// The shell's HTTP bridge: one KeltoWWWConnectionDelegate per engine web
// request, over a Net::UrlConnection pumped by a timer on the main run loop
// while transfers run. The entry points and callbacks are declared in
// Runtime/IPhone/WWWConnectionInterface.h.
//
// Credentials in a request URL are taken out of it and offered once, to a
// Basic challenge over HTTPS only; a second challenge, or one over plain
// HTTP, is cancelled and the request fails.
//
// Threads: the main thread only.

#include "Runtime/PlatformServices/WWWConnectionInterface.h"

#include "Platform/Net/UrlConnection.h"

#include <functional>
#include <string>
#include <vector>

namespace ShellKit
{
class OperationQueue;
}

class KeltoWWWConnectionDelegate : public Net::UrlConnectionDelegate
{
public:
    KeltoWWWConnectionDelegate() = default;
    ~KeltoWWWConnectionDelegate() override;

    // Takes the user information out of url and keeps udata (not owned).
    virtual void InitWithURL(const std::string& url, void* udata);
    // Releases the connection (cancelling it) and the buffers.
    void Cleanup();

    const std::string& GetUrl() const { return m_Url; }
    const std::string& GetUser() const { return m_User; }
    const std::string& GetPassword() const { return m_Password; }
    void SetConnection(Net::UrlConnection* connection) { m_Connection = connection; }
    Net::UrlConnection* GetConnection() const { return m_Connection; }
    const std::vector<uint8_t>* GetData() const { return m_HasData ? &m_Data : nullptr; }
    void SetShouldAbort(bool abort) { m_ShouldAbort = abort; }
    bool GetShouldAbort() const { return m_ShouldAbort; }

    void DidReceiveResponse(Net::UrlConnection&, const Net::UrlResponse& response) override;
    void DidReceiveData(Net::UrlConnection&, const uint8_t* data, size_t size) override;
    void DidFail(Net::UrlConnection&, const std::string& description) override;
    void DidFinishLoading(Net::UrlConnection&) override;
    void DidSendBodyData(Net::UrlConnection&, int64_t written, int64_t expected) override;
    Net::ChallengeDisposition WillSendRequestForAuthenticationChallenge(Net::UrlConnection&,
                                                                       const Net::AuthChallenge& challenge,
                                                                       std::string& user,
                                                                       std::string& password) override;

protected:
    // A subclass's own answer to a challenge; true when it has answered
    // (disposition, user and password are set then).
    virtual bool HandleAuthenticationChallenge(const Net::AuthChallenge&, Net::ChallengeDisposition&, std::string&,
                                               std::string&)
    {
        return false;
    }

private:
    void* m_Udata = nullptr;
    Net::UrlConnection* m_Connection = nullptr;
    std::string m_Url;
    std::string m_User;
    std::string m_Password;
    std::string m_ResponseHeader;
    int m_Status = 0;
    uint64_t m_EstimatedLength = 0;
    int m_RetryCount = 0;
    std::vector<uint8_t> m_Data;
    bool m_HasData = false;
    bool m_ShouldAbort = false;
};

// Makes the request a connection is started with.
using KeltoWWWRequestProvider = Net::UrlRequest (*)(const char* method, const std::string& url,
                                                    const KeltoWWWHeaderList& headers);
// URL, method and every header as given; the default time-out.
Net::UrlRequest KeltoWWWRequestDefaultProvider(const char* method, const std::string& url,
                                               const KeltoWWWHeaderList& headers);

using KeltoWWWDelegateFactory = KeltoWWWConnectionDelegate* (*)();

// The shell's settings; fixed when the shell is set up, before any request.
struct KeltoWWWSettings
{
    std::string wwwDelegateClassName = "KeltoWWWConnectionDelegate";
    std::string wwwRequestProviderClassName = "KeltoWWWRequestDefaultProvider";
    // PEM certificates every request trusts beside the system's.
    std::string trustedServerCertificates;
    // The largest response body a request takes, in bytes (the whole body is
    // kept in memory); a larger one fails the request. 0: no limit.
    uint64_t maxResponseBytes = uint64_t(1) << 30;
    // Seconds a whole transfer may take, beside the idle limits of the
    // request's time-out; 0: no deadline.
    double transferDeadline = 1800;
};
KeltoWWWSettings& GetKeltoWWWSettings();
// Makes delegate and provider classes known by name (the defaults are).
void KeltoWWWRegisterDelegateClass(const std::string& name, KeltoWWWDelegateFactory factory);
void KeltoWWWRegisterRequestProvider(const std::string& name, KeltoWWWRequestProvider provider);

// The reason phrase the shell gives a status, in lower case ("not found").
const char* KeltoLocalizedStringForStatusCode(int status);

// What an asynchronous send answers: the response, the data that arrived and
// the failure's description ("" on success).
using KeltoSendCompletion =
    std::function<void(const Net::UrlResponse& response, const std::vector<uint8_t>& data, const std::string& error)>;
// Sends request synchronously inside an operation added to queue; when it
// ends, completion runs in that operation, on the queue's thread. Requests on
// one queue go one after another. Any thread but the queue's own.
void KeltoCustomSendAsynchronousRequest(const Net::UrlRequest& request, ShellKit::OperationQueue& queue,
                                        KeltoSendCompletion completion);
