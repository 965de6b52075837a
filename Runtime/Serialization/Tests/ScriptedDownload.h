/*
 * Stands in for a real download in tests of code that polls one: the public finished flag drives
 * the done queries and the progress, while the data queries report nothing.
 */
#pragma once
// A download whose transfer finishes when the test says so (set finished),
// with no bytes; counts its destructions. Test code only.

#include "Runtime/Serialization/WebStream/WWW.h"

class ScriptedDownload : public WWW
{
public:
    ScriptedDownload() : WWW("http://example.invalid/data", false, 0, 0) {}
    ~ScriptedDownload() override { ++s_Destroyed; }

    const uint8_t* GetData() override { return nullptr; }
    const uint8_t* GetPartialData() override { return nullptr; }
    size_t GetSize() override { return 0; }
    size_t GetPartialSize() override { return 0; }
    double GetTimeLeft() override { return 0; }
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override {}
    float GetProgress() override { return finished ? 1.0f : 0.0f; }
    float GetUploadProgress() override { return 1.0f; }
    const char* GetUrl() override { return m_Url.c_str(); }
    bool IsTransferDone() override { return finished; }
    // Returns at once even while finished is false.
    void BlockUntilDone() override {}
    int GetType() override { return 1; }
    bool IsDownloadingDone() override { return finished; }

    bool finished = false;
    // Shared by all instances, so it adds up across tests in a process until something resets it.
    static inline int s_Destroyed = 0;
};
