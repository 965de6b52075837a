#include "Platform/Net/Tests/LoopbackServer.h"

#include "Platform/Net/UrlConnection.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace NetTest
{
namespace
{
struct TlsFiles
{
    std::string certificatePem;
    std::string keyPem;
};

void AddExtension(X509* certificate, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

std::string BioText(BIO* bio)
{
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<size_t>(size));
}

// A self-signed certificate for 127.0.0.1, valid for a day, made once.
const TlsFiles& MakeTlsFiles()
{
    static const TlsFiles files = [] {
        TlsFiles made;
        EVP_PKEY* key = EVP_RSA_gen(2048);
        X509* certificate = X509_new();
        X509_set_version(certificate, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
        X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 86400);
        X509_set_pubkey(certificate, key);
        X509_NAME* name = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        X509_set_issuer_name(certificate, name);
        AddExtension(certificate, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(certificate, NID_subject_alt_name, "IP:127.0.0.1");
        AddExtension(certificate, NID_subject_key_identifier, "hash");
        X509_sign(certificate, key, EVP_sha256());
        BIO* certificateBio = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(certificateBio, certificate);
        made.certificatePem = BioText(certificateBio);
        BIO* keyBio = BIO_new(BIO_s_mem());
        PEM_write_bio_PrivateKey(keyBio, key, nullptr, nullptr, 0, nullptr, nullptr);
        made.keyPem = BioText(keyBio);
        BIO_free(certificateBio);
        BIO_free(keyBio);
        X509_free(certificate);
        EVP_PKEY_free(key);
        return made;
    }();
    return files;
}
} // namespace

LoopbackServer::LoopbackServer(bool tls) : m_Tls(tls)
{
    if (tls)
    {
        // The server reads its certificate and key from files: written for
        // the construction only.
        char folder[] = "/tmp/kelto-loopback-XXXXXX";
        if (!mkdtemp(folder))
            throw std::runtime_error("no temporary folder for the test certificate");
        const std::string certificatePath = std::string(folder) + "/cert.pem";
        const std::string keyPath = std::string(folder) + "/key.pem";
        std::ofstream(certificatePath, std::ios::binary) << MakeTlsFiles().certificatePem;
        std::ofstream(keyPath, std::ios::binary) << MakeTlsFiles().keyPem;
        m_Server = std::make_unique<httplib::SSLServer>(certificatePath.c_str(), keyPath.c_str());
        std::remove(certificatePath.c_str());
        std::remove(keyPath.c_str());
        rmdir(folder);
    }
    else
        m_Server = std::make_unique<httplib::Server>();
    m_Server->set_read_timeout(5, 0);
    m_Server->set_write_timeout(5, 0);
    // One request per connection, announced with "Connection: close": a
    // client never keeps a connection that a later server on the same port
    // would not know.
    m_Server->set_keep_alive_max_count(1);
    m_Server->set_keep_alive_timeout(1);
    m_Server->set_payload_max_length(16u << 20);
    m_Server->set_pre_routing_handler([this](const httplib::Request&, httplib::Response& response) {
        if (++m_Requests <= kMaxRequests)
            return httplib::Server::HandlerResponse::Unhandled;
        response.status = 503;
        return httplib::Server::HandlerResponse::Handled;
    });
}

void LoopbackServer::Start()
{
    m_Port = m_Server->bind_to_any_port("127.0.0.1");
    if (m_Port <= 0)
        throw std::runtime_error("the loopback server could not bind");
    m_Thread = std::thread([this] { m_Server->listen_after_bind(); });
    // A stop that comes before the thread listens is lost and the join
    // would wait for ever: return only once the server runs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!m_Server->is_running())
    {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("the loopback server did not start listening");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

LoopbackServer::~LoopbackServer()
{
    m_Server->stop();
    if (m_Thread.joinable())
        m_Thread.join();
}

std::string LoopbackServer::Url(const std::string& path) const
{
    return std::string(m_Tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_Port) + path;
}

const std::string& LoopbackServer::CertificatePem() { return MakeTlsFiles().certificatePem; }

bool PumpOnceForTests(double maxWait)
{
    Net::UrlConnection::Pump(maxWait);
    return true;
}

double RealSecondsNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace NetTest
