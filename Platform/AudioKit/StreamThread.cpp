// The stream thread: runs the jobs that open and read sounds' files, and
// fills every stream's ring from its decoder (looping by seeking back to
// the start, waiting again where the data answers "not ready").
#include "Platform/AudioKit/Mixer_Local.h"

#include <algorithm>
#include <chrono>

namespace AudioKit
{
namespace
{
// The most frames asked of a decoder in one read.
constexpr unsigned kFillFrames = 1024;
constexpr auto kRetry = std::chrono::milliseconds(10); // streams waiting for data are tried again
} // namespace

bool StreamThread::Start()
{
    if (!m_Scratch.Resize(size_t(kFillFrames) * 8))
        return false;
    m_Quit = false;
    m_Thread.SetName("AudioKitStream");
    m_Thread.Run(&StreamThread::Entry, this);
    m_Running = true;
    return true;
}

void StreamThread::Stop()
{
    if (!m_Running)
        return;
    {
        // Set under the mutex, so the loop cannot test its wait condition, miss the change and
        // then sleep through the notify.
        std::lock_guard<std::mutex> guard(m_Mutex);
        m_Quit = true;
    }
    m_Wake.notify_all();
    m_Thread.WaitForExit();
    m_Running = false;
}

void* StreamThread::Entry(void* self)
{
    static_cast<StreamThread*>(self)->Loop();
    return nullptr;
}

void StreamThread::Add(StreamState* stream)
{
    {
        std::lock_guard<std::mutex> guard(m_Mutex);
        m_Streams.push_back(stream);
        m_Woken = true;
    }
    m_Wake.notify_all();
}

// After this returns the thread no longer touches the stream, so its owner may free it. Erasing
// stops later fills; the wait covers a fill that is already under way.
void StreamThread::Remove(StreamState* stream)
{
    std::unique_lock<std::mutex> guard(m_Mutex);
    m_Streams.erase(std::remove(m_Streams.begin(), m_Streams.end(), stream), m_Streams.end());
    // Its decoder may read the caller's memory: not a byte after this returns.
    m_Done.wait(guard, [&] { return m_Current != stream; });
}

void StreamThread::Wake()
{
    {
        std::lock_guard<std::mutex> guard(m_Mutex);
        m_Woken = true;
    }
    m_Wake.notify_all();
}

// Blocks until a pass that began after this call has gone over the streams. A pass already running
// does not count: if it started at request 5, this call takes ticket 6 and waits for the next one.
void StreamThread::FillNow()
{
    std::unique_lock<std::mutex> guard(m_Mutex);
    if (!m_Running || m_Quit)
        return;
    const uint64_t ticket = ++m_PassRequested;
    m_Wake.notify_all();
    m_Done.wait(guard, [&] { return m_PassDone >= ticket || m_Quit; });
}

// Runs job on the stream thread and returns when it has finished, so context may live on the
// caller's stack. A job must not call Run or FillNow itself, as it would wait for its own thread.
void StreamThread::Run(void (*job)(void*), void* context)
{
    std::unique_lock<std::mutex> guard(m_Mutex);
    if (!m_Running || m_Quit)
    {
        // With no thread to serve it, the job runs here, without the mutex.
        guard.unlock();
        job(context);
        return;
    }
    // There is one job slot; callers queue here until the loop has emptied it.
    m_Done.wait(guard, [&] { return m_Job == nullptr; });
    m_Job = job;
    m_JobContext = context;
    // The slot is ours, so the next job started is this one. With 7 started and 6 done it takes
    // number 8, and the finish of job 7 does not release it.
    const uint64_t ticket = m_JobsStarted + 1;
    m_Wake.notify_all();
    m_Done.wait(guard, [&] { return m_JobsDone >= ticket; });
}

void StreamThread::Loop()
{
    std::unique_lock<std::mutex> guard(m_Mutex);
    while (!m_Quit)
    {
        if (m_Job)
        {
            void (*job)(void*) = m_Job;
            void* context = m_JobContext;
            // Emptied before the job runs, so another caller can already place the next one.
            m_Job = nullptr;
            ++m_JobsStarted;
            guard.unlock();
            job(context);
            guard.lock();
            ++m_JobsDone;
            m_Done.notify_all();
            // Looks for further jobs, and for the quit flag, before any stream is filled.
            continue;
        }
        const uint64_t pass = m_PassRequested;
        // Cleared before the streams are filled, so a Wake during the pass leads to another pass
        // instead of being lost.
        m_Woken = false;
        // The mutex is released during each fill and the list may change then, so the pass walks a
        // copy.
        m_Snapshot.assign(m_Streams.begin(), m_Streams.end());
        for (StreamState* stream : m_Snapshot)
        {
            // Removed meanwhile: skipped.
            if (std::find(m_Streams.begin(), m_Streams.end(), stream) == m_Streams.end())
                continue;
            // Tells Remove which stream is in use while the mutex is free.
            m_Current = stream;
            guard.unlock();
            Fill(stream);
            guard.lock();
            m_Current = nullptr;
            m_Done.notify_all();
        }
        m_PassDone = std::max(m_PassDone, pass);
        m_Done.notify_all();
        auto ready = [&] { return m_Quit || m_Job || m_PassRequested > m_PassDone || m_Woken; };
        // With no streams there is nothing to retry, so the thread sleeps until called.
        if (m_Streams.empty())
            m_Wake.wait(guard, ready);
        else
            m_Wake.wait_for(guard, kRetry, ready);
    }
    // Releases FillNow callers whose pass will no longer come.
    m_Done.notify_all();
}

void StreamThread::Fill(StreamState* stream)
{
    std::lock_guard<std::mutex> guard(stream->mutex);
    Decoder* decoder = stream->decoder;
    if (stream->seekPending)
    {
        stream->seekPending = false;
        if (decoder->Seek(stream->seekFrame) != Result::Ok)
        {
            // A failed seek ends the stream after the frames already in the ring.
            stream->endAt.store(stream->written.load());
            return;
        }
    }
    const bool loop = stream->loop.load();
    if (stream->endAt.load() != kUnknownLength)
    {
        // Looping was switched on after the end was reached: go on from the start.
        if (!loop || stream->endAt.load() != stream->written.load() || decoder->Seek(0) != Result::Ok)
            return;
        stream->endAt.store(kUnknownLength);
    }
    stream->notReady.store(false);
    const unsigned channels = unsigned(stream->channels);
    for (int rounds = 0; rounds < 4096; ++rounds)
    {
        // The positions are running totals of frames, not ring indices. Only this side advances
        // written, so a relaxed load is enough for it.
        const uint64_t written = stream->written.load(std::memory_order_relaxed);
        const uint64_t read = stream->read.load(std::memory_order_acquire);
        const uint64_t free = stream->capacity - (written - read);
        if (free == 0)
            return;
        const uint64_t at = written % stream->capacity;
        // Limited by free room, block size and the ring's edge, so one read never wraps. Capacity
        // 4096, written 5000 and read 2000 leave 1096 free at index 904, and 1024 frames are asked
        // for.
        const unsigned want = unsigned(std::min<uint64_t>({free, kFillFrames, stream->capacity - at}));
        unsigned got = 0;
        const Result result = decoder->Read(stream->ring.Data() + size_t(at) * channels, want, &got);
        // Published after the samples are in place, so a reader that sees the new total with an
        // acquire load also sees the data.
        stream->written.store(written + got, std::memory_order_release);
        if (result == Result::Ok)
            continue;
        if (result == Result::NotReady)
        {
            stream->notReady.store(true);
            return;
        }
        if (result == Result::FileEof && loop && got > 0)
            continue; // the rest of the file first
        // Reached with nothing more to read: back to the start, and the next round fills on from
        // the same ring position.
        if (result == Result::FileEof && loop && decoder->Seek(0) == Result::Ok)
        {
            if (got == 0 && written == 0)
                break; // an empty sound never loops
            continue;
        }
        stream->endAt.store(written + got, std::memory_order_release);
        return;
    }
    // Reached by an empty sound or when the rounds run out, which bounds a loop whose source keeps
    // giving nothing.
    stream->endAt.store(stream->written.load(), std::memory_order_release);
}
} // namespace AudioKit
