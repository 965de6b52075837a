// Textures read on the loading thread are queued and uploaded by the main thread.
#include "Runtime/Textures/Texture2D.h"

#include "Runtime/Serialization/PersistentManager.h"

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"

#include <algorithm>
#include <vector>

namespace
{
// Keeps a list of plain texture pointers under one mutex, which also covers the changes to each
// texture's m_IsPendingUpload. AwakeAfterThreadedLoad adds to the list, RemoveFromPendingUploads
// withdraws an entry, and IntegratePendingUploads takes the whole list and uploads it.
// InitializeClass installs that last step as the callback run before a threaded awake.
Mutex& PendingUploadMutex()
{
    static Mutex s_Mutex;
    return s_Mutex;
}

std::vector<Texture2D*>& PendingUploads()
{
    static std::vector<Texture2D*> s_Pending;
    return s_Pending;
}
} // namespace

void Texture2D::AwakeAfterThreadedLoad()
{
    PendingUploadMutex().Lock();
    PendingUploads().push_back(this);
    m_IsPendingUpload = true;
    PendingUploadMutex().Unlock();
    Thread::Sleep(0.001);
}

// The list doesn't own its textures, so one that is still queued has to be withdrawn here before
// it is destroyed.
void Texture2D::RemoveFromPendingUploads()
{
    Mutex_AutoLock lock(PendingUploadMutex());
    if (!m_IsPendingUpload)
        return;
    std::vector<Texture2D*>& pending = PendingUploads();
    pending.erase(std::remove(pending.begin(), pending.end(), this), pending.end());
    m_IsPendingUpload = false;
}

void Texture2D::IntegratePendingUploads()
{
    Mutex& mutex = PendingUploadMutex();
    mutex.Lock();
    std::vector<Texture2D*> batch;
    // Swapping empties the shared list at once, so textures queued during an unlocked upload go to
    // the next batch.
    batch.swap(PendingUploads());
    uint64_t bytes = 0;
    for (Texture2D* texture : batch)
    {
        texture->m_IsPendingUpload = false;
        // A negative size counts as 0; converted to unsigned it would become huge and force the
        // lock to be held.
        bytes += uint64_t(std::max(texture->m_CompleteImageSize, 0));
    }
    // A large batch keeps the lock until it is uploaded, which stalls the
    // loading thread at its next enqueue.
    const bool holdLock = !batch.empty() && bytes > kLockedUploadBatchBytes;
    if (!holdLock)
        mutex.Unlock();
    for (Texture2D* texture : batch)
    {
        if (texture->m_TexData)
            texture->UploadToDevice(false);
    }
    if (holdLock)
        mutex.Unlock();
}

size_t Texture2D::GetPendingUploadCount()
{
    Mutex_AutoLock lock(PendingUploadMutex());
    return PendingUploads().size();
}

void Texture2D::InitializeClass() { SetBeforeThreadedAwakeCallback(&Texture2D::IntegratePendingUploads); }

void Texture2D::CleanupClass()
{
    // Clears the callback only if it's still this one, so a later registration survives.
    if (GetBeforeThreadedAwakeCallback() == &Texture2D::IntegratePendingUploads)
        SetBeforeThreadedAwakeCallback(nullptr);
}
