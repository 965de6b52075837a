/*
 * Wraps a POSIX semaphore so that each failure is logged with its errno and a failed wait is told
 * apart from a signal. The m_Created flag guards the calls: Signal and WaitForSignal report EINVAL
 * without it, and Destroy does nothing.
 */
#include "Runtime/Core/Threads/Semaphore.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <cerrno>

namespace
{
std::atomic<SemaphoreWaitFunction> s_WaitFunction{nullptr};

void ReportSemaphoreFailure(const char* verb, int status)
{
    ErrorString(FormatString("Failed to %s a semaphore (errno:%d)\n", verb, status));
}
} // namespace

void SetSemaphoreWaitFunction(SemaphoreWaitFunction function)
{
    s_WaitFunction.store(function, std::memory_order_release);
}

void Semaphore::Create()
{
    if (m_Created)
        return;
    if (sem_init(&m_Semaphore, 0, 0) != 0)
    {
        ReportSemaphoreFailure("open", errno);
        return;
    }
    // Set only after sem_init succeeded; a repeated Create then returns early instead of resetting
    // a live semaphore.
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
    if (!m_Created)
    {
        ReportSemaphoreFailure("post to", EINVAL);
        return;
    }
    if (sem_post(&m_Semaphore) != 0)
        ReportSemaphoreFailure("post to", errno);
}

bool Semaphore::WaitForSignal()
{
    // A semaphore that could not be made has nothing to wait on.
    if (!m_Created)
    {
        ReportSemaphoreFailure("wait on", EINVAL);
        return false;
    }
    // Loaded once, so all retries of this wait use the same function even if another thread swaps
    // it meanwhile.
    const SemaphoreWaitFunction wait = s_WaitFunction.load(std::memory_order_acquire);
    int result;
    do
        result = wait ? wait(&m_Semaphore) : sem_wait(&m_Semaphore);
    while (result != 0 && errno == EINTR);
    if (result != 0)
    {
        ReportSemaphoreFailure("wait on", errno);
        return false;
    }
    return true;
}
