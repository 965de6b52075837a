#include "Runtime/Core/Threads/Semaphore.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <cerrno>

namespace
{
void ReportSemaphoreFailure(const char* verb, int status)
{
    ErrorString(FormatString("Failed to %s a semaphore (errno:%d)\n", verb, status));
}
} // namespace

void Semaphore::Create()
{
    if (m_Created)
        return;
    if (sem_init(&m_Semaphore, 0, 0) != 0)
    {
        ReportSemaphoreFailure("open", errno);
        return;
    }
    m_Created = true;
}

void Semaphore::Destroy()
{
    if (!m_Created)
        return;
    if (sem_destroy(&m_Semaphore) != 0)
        ReportSemaphoreFailure("close", errno);
    m_Created = false;
}

void Semaphore::Signal()
{
    if (sem_post(&m_Semaphore) != 0)
        ReportSemaphoreFailure("post to", errno);
}

void Semaphore::WaitForSignal()
{
    int result;
    do
        result = sem_wait(&m_Semaphore);
    while (result != 0 && errno == EINTR);
    if (result != 0)
        ReportSemaphoreFailure("wait on", errno);
}
