#pragma once
// iPhoneWWW: the platform's download object, one GET or POST run by the
// shell's HTTP bridge (WWWConnectionInterface.h) from the moment it is made.
// The bridge's callbacks update it on the main thread; the received bytes
// are the bridge's buffer, handed on to a web stream when they are one.
//
// Cancel ends a running request at once as aborted (the bridge drops the
// transfer at its next data); lengths are 64-bit throughout.
//
// Threads: the main thread only.

#include "Runtime/Serialization/WebStream/WWW.h"

#include <string>

class KeltoWWWConnectionDelegate;

extern const char kWWWAbortedError[]; // "Request aborted"

class iPhoneWWW final : public WWW
{
public:
    // A POST when postData is not null and postLength > 0, else a GET.
    iPhoneWWW(const char* url, const void* postData, size_t postLength, const WWWHeaders& headers, bool cached,
              int32_t cacheVersion, uint32_t expectedCrc);
    ~iPhoneWWW() override;

    const uint8_t* GetData() override;
    const uint8_t* GetPartialData() override;
    size_t GetSize() override;
    size_t GetPartialSize() override;
    double GetTimeLeft() override;
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override;
    float GetProgress() override;
    float GetUploadProgress() override;
    const char* GetError() override;
    const char* GetUrl() override;
    std::string GetUrlString() override { return GetUrl(); }
    bool IsTransferDone() override { return m_Done; }
    void BlockUntilDone() override;
    int GetType() override { return GetCachedFlag() ? 2 : 1; }
    bool IsDownloadingDone() override { return m_Done; }

    std::string GetResponseHeaders() override { return m_ResponseHeaderText; }
    // The announced length, else the web stream's complete size (0: unknown).
    uint64_t GetExpectedSize() const;

    // The bridge's callbacks (WWWConnectionInterface.h).
    void OnResponseError(int status, const char* statusText);
    void OnResponse(int status, int64_t expectedLength, const char* headerText);
    void OnData(int64_t receivedTotal, int64_t expectedLength);
    void OnFailed(const char* message);
    void OnFinished();
    void OnUploadProgress(int64_t bytesWritten, int64_t bytesExpected);

private:
    KeltoWWWConnectionDelegate* m_Connection = nullptr;
    std::string m_ResponseHeaderText;
    std::string m_ErrorText;
    double m_StartTime = 0;
    double m_Eta = 0;
    double m_UploadProgress = 0;
    uint64_t m_ExpectedLength = 0;
    bool m_Done = false;
    bool m_ResponseReceived = false;
    bool m_Aborted = false;
};

// Makes iPhoneWWW the engine's download factory (CreateWWW).
void InstallIPhoneWWW();
