#include "Platform/ShellKit/FrameOutput.h"

#include "Platform/ShellKit/AtomicFile.h"
#include "Platform/ShellKit/PngCodec.h"
#include "Runtime/Core/Log/Log.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>
#include <pthread.h>
#include <unistd.h>

namespace ShellKit
{
namespace
{
// Threads encoding and writing a capture's frames: two, so that a frame
// whose encoding is slow does not hold back the next while a processor is
// free.
constexpr size_t kEncodeThreads = 2;
// Frames handed to the capture's threads and not yet finished; the next one
// waits for room (it is never dropped), so a slow disk slows the run
// instead of filling memory.
constexpr size_t kMaxFramesInFlight = kEncodeThreads + 1;

// Locks mutex unless it stays held for the bound: a process that is ending
// may have stopped on the very thread that holds it.
bool LockWithin(std::unique_lock<std::mutex>& lock, std::chrono::steady_clock::duration bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!lock.try_lock())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

constexpr std::chrono::seconds kLockBoundAtTermination{2};
// Enough for the frames in flight on the slowest disk worth capturing to.
constexpr std::chrono::seconds kFinishBoundAtTermination{30};

// A capture's worker as the process's end sees it.
struct FramesInFlight
{
    virtual ~FramesInFlight() = default;
    // Waits (bounded) until every frame handed over is written or lost; not
    // on the worker's own thread.
    virtual void FinishBeforeTermination() = 0;
};

// The workers alive, so that a run ending in std::terminate (an uncaught
// exception) still writes the frames it had handed over before the abort.
// Never destroyed: a capture held by a static may go after this file's
// statics.
struct LiveWorkers
{
    std::mutex mutex;
    std::vector<FramesInFlight*> workers;
    std::terminate_handler previous = nullptr;
    bool installed = false;
};

LiveWorkers& Workers()
{
    static LiveWorkers* workers = new LiveWorkers();
    return *workers;
}

[[noreturn]] void FinishFramesThenTerminate()
{
    LiveWorkers& live = Workers();
    std::terminate_handler previous = nullptr;
    {
        std::unique_lock<std::mutex> lock(live.mutex, std::defer_lock);
        if (LockWithin(lock, kLockBoundAtTermination))
        {
            previous = live.previous;
            for (FramesInFlight* worker : live.workers)
                worker->FinishBeforeTermination();
        }
    }
    if (previous)
        previous();
    std::abort();
}

void AddLiveWorker(FramesInFlight* worker)
{
    LiveWorkers& live = Workers();
    std::lock_guard<std::mutex> lock(live.mutex);
    live.workers.push_back(worker);
    if (!live.installed)
    {
        // Chained before whatever handler the process has (the kit's
        // uncaught-exception report), which then runs as before.
        live.previous = std::set_terminate(&FinishFramesThenTerminate);
        live.installed = true;
    }
}

void RemoveLiveWorker(FramesInFlight* worker)
{
    LiveWorkers& live = Workers();
    std::lock_guard<std::mutex> lock(live.mutex);
    live.workers.erase(std::remove(live.workers.begin(), live.workers.end(), worker), live.workers.end());
}
} // namespace

// The capture's encoding threads and what they share with the presenting
// thread (under mutex); folders is the presenting thread's own.
struct PngFrameCapture::Worker : FramesInFlight
{
    struct Folder
    {
        std::unique_ptr<FileSystemSync> sync;
        uint64_t unsynced = 0; // frames written there since its last sync
    };
    struct Finished
    {
        std::string path;
        Folder* folder; // the entry of folders for the path's folder (map entries stay put)
        std::string error; // empty: written
    };
    // One presented frame, filtered once and written to each of its paths.
    struct Job
    {
        uint64_t sequence = 0;
        FilteredFrame frame;
        std::vector<std::pair<std::string, Folder*>> paths;
        std::vector<Finished> results; // losses found before the hand-over first
    };

    std::mutex mutex;
    std::condition_variable wake; // jobs or quit, for the threads
    std::condition_variable room; // a job finished, for the presenting thread
    std::deque<Job> jobs;
    std::vector<FilteredFrame> spare; // buffers of finished jobs, reused
    // Results by the sequence of their frame, handed on in that order only,
    // so the counts, the log and the last written file follow presentation
    // whichever thread finishes first.
    std::map<uint64_t, std::vector<Finished>> finished;
    size_t busy = 0;
    bool quit = false;
    // Plain threads, not engine ones: they only encode and write, and they
    // outlive the engine (the last frames are finished after shut-down),
    // whose per-thread set-up they must not hold.
    std::vector<std::thread> threads;
    std::map<std::string, Folder> folders;
    uint64_t nextSequence = 0;  // the presenting thread's
    uint64_t nextCollected = 0; // the presenting thread's

    // Seen by the process's end from its first frame on, its threads known.
    Worker()
    {
        for (size_t i = 0; i < kEncodeThreads; ++i)
        {
            threads.emplace_back([this] { Loop(); });
            pthread_setname_np(threads.back().native_handle(), "FrameCapture");
        }
        AddLiveWorker(this);
    }

    ~Worker() override
    {
        RemoveLiveWorker(this);
        {
            std::lock_guard<std::mutex> lock(mutex);
            quit = true;
        }
        wake.notify_all();
        for (std::thread& thread : threads)
            if (thread.joinable())
                thread.join();
    }

    bool Idle() const { return jobs.empty() && busy == 0; }
    bool HasRoom() const { return jobs.size() + busy < kMaxFramesInFlight; }

    void FinishBeforeTermination() override
    {
        for (const std::thread& thread : threads)
            if (std::this_thread::get_id() == thread.get_id())
                return;
        std::unique_lock<std::mutex> lock(mutex, std::defer_lock);
        if (LockWithin(lock, kLockBoundAtTermination))
            room.wait_for(lock, kFinishBoundAtTermination, [this] { return Idle(); });
    }

    void Loop()
    {
        PngEncoder encoder;
        std::string bytes;
        for (;;)
        {
            Job job;
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [this] { return quit || !jobs.empty(); });
                if (jobs.empty())
                    return;
                job = std::move(jobs.front());
                jobs.pop_front();
                ++busy;
            }
            std::string error;
            const bool encoded = encoder.Encode(job.frame, bytes, error);
            if (!encoded && error.empty())
                error = "cannot encode the frame";
            for (auto& [path, folder] : job.paths)
            {
                Finished result{std::move(path), folder, error};
                if (encoded)
                    WriteFileAtomically(result.path, bytes.data(), bytes.size(), result.error, AtomicWriteSync::kDeferred);
                job.results.push_back(std::move(result));
            }
            {
                std::lock_guard<std::mutex> lock(mutex);
                finished[job.sequence] = std::move(job.results);
                spare.push_back(std::move(job.frame));
                --busy;
            }
            room.notify_all();
        }
    }
};

PngFrameCapture::PngFrameCapture(std::string folder, int everyN, std::shared_ptr<FrameCaptureTally> tally)
    : m_Folder(std::move(folder)), m_Tally(std::move(tally)), m_EveryN(everyN)
{
    // Relative to the working directory, whatever base path the engine sets
    // for its own files later.
    if (!m_Folder.empty() && m_Folder[0] != '/')
        if (char* cwd = ::getcwd(nullptr, 0))
        {
            m_Folder = std::string(cwd) + "/" + m_Folder;
            std::free(cwd);
        }
}

PngFrameCapture::~PngFrameCapture()
{
    Flush();
}

void PngFrameCapture::RequestCapture(const std::string& path)
{
    if (path.empty())
        m_RequestedNumbered = true;
    else
        m_RequestedPaths.push_back(path);
}

bool PngFrameCapture::CaptureNextFrameAs(const std::string& name)
{
    RequestCapture(m_Folder + "/" + name + ".png");
    return true;
}

bool PngFrameCapture::NumberedFrameWanted(uint64_t frame) const
{
    return (m_EveryN > 0 && frame % uint64_t(m_EveryN) == 0) ||
           std::binary_search(m_Numbered.begin(), m_Numbered.end(), frame);
}

bool PngFrameCapture::WantsNextFrame() const
{
    return m_RequestedNumbered || !m_RequestedPaths.empty() || NumberedFrameWanted(m_FrameCount + 1);
}

void PngFrameCapture::SkipFrame()
{
    ++m_FrameCount;
}

void PngFrameCapture::CountLoss(const std::string& path, const std::string& error)
{
    ++m_Lost;
    if (m_Tally && m_Tally->lost++ == 0)
        m_Tally->firstFailure = path + ": " + error;
    if (!m_Reported)
        ErrorString(("Frame capture to " + path + " failed: " + error).c_str());
    m_Reported = true;
}

void PngFrameCapture::CollectFinished()
{
    if (!m_Worker)
        return;
    std::vector<Worker::Finished> finished;
    {
        std::lock_guard<std::mutex> lock(m_Worker->mutex);
        for (auto next = m_Worker->finished.begin();
             next != m_Worker->finished.end() && next->first == m_Worker->nextCollected;
             next = m_Worker->finished.erase(next), ++m_Worker->nextCollected)
            for (Worker::Finished& result : next->second)
                finished.push_back(std::move(result));
    }
    for (const Worker::Finished& result : finished)
    {
        if (!result.error.empty())
        {
            CountLoss(result.path, result.error);
            continue;
        }
        m_LastWritten = result.path;
        ++result.folder->unsynced;
    }
}

void PngFrameCapture::Flush()
{
    if (m_Worker)
    {
        {
            std::unique_lock<std::mutex> lock(m_Worker->mutex);
            m_Worker->room.wait(lock, [this] { return m_Worker->Idle(); });
        }
        CollectFinished();
    }
    // After the frames that came: these were asked for last.
    std::vector<std::string> unanswered;
    unanswered.swap(m_RequestedPaths);
    if (m_RequestedNumbered)
        unanswered.push_back(NumberedPath(m_FrameCount + 1));
    m_RequestedNumbered = false;
    for (const std::string& path : unanswered)
    {
        if (m_Tally)
            ++m_Tally->asked;
        CountLoss(path, "the run ended before the next frame");
    }
    if (!m_Worker)
        return;
    // A write-back failure loses every frame written there since the last
    // sync: which of them it hit cannot be told.
    for (auto& [folder, state] : m_Worker->folders)
    {
        if (state.unsynced == 0)
            continue;
        std::string error;
        if (!state.sync || !state.sync->Sync(error))
        {
            if (error.empty())
                error = "cannot sync";
            for (uint64_t i = 0; i < state.unsynced; ++i)
                CountLoss(folder, error);
        }
        state.unsynced = 0;
    }
}

namespace
{
// Makes the folder of a frame's file; the folder's failure is the cause (the
// file's would only say that the folder is missing).
bool MakeFrameFolder(const std::string& folder, std::string& error)
{
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    if (made && !std::filesystem::is_directory(folder))
    {
        error = "cannot make the folder " + folder + ": " + made.message();
        return false;
    }
    return true;
}
} // namespace

std::string PngFrameCapture::NumberedPath(uint64_t frame) const
{
    char name[64];
    std::snprintf(name, sizeof(name), "/frame_%06llu.png", static_cast<unsigned long long>(frame));
    return m_Folder + name;
}

void PngFrameCapture::PresentFrame(const FrameImage& frame)
{
    ++m_FrameCount;
    std::vector<std::string> paths;
    paths.swap(m_RequestedPaths);
    if (m_RequestedNumbered || NumberedFrameWanted(m_FrameCount))
        paths.insert(paths.begin(), NumberedPath(m_FrameCount));
    m_RequestedNumbered = false;
    if (!paths.empty())
        WriteFrame(frame, std::move(paths));
    CollectFinished();
}

void PngFrameCapture::WriteFrame(const FrameImage& frame, std::vector<std::string> paths)
{
    if (m_Tally)
        m_Tally->asked += paths.size();
    if (!m_Worker)
        m_Worker = std::make_unique<Worker>();
    Worker::Job job;
    for (std::string& path : paths)
    {
        const std::string folderPath = DirectoryOf(path);
        std::string error;
        if (!MakeFrameFolder(folderPath, error))
        {
            job.results.push_back({std::move(path), nullptr, error});
            continue;
        }
        // Watched from before the first write into it, so a later
        // write-back failure there is seen by the sync.
        Worker::Folder& folder = m_Worker->folders[folderPath];
        if (!folder.sync)
            folder.sync = std::make_unique<FileSystemSync>(folderPath);
        job.paths.emplace_back(std::move(path), &folder);
    }
    job.sequence = m_Worker->nextSequence++;
    {
        std::unique_lock<std::mutex> lock(m_Worker->mutex);
        if (!job.paths.empty())
        {
            m_Worker->room.wait(lock, [this] { return m_Worker->HasRoom(); });
            if (!m_Worker->spare.empty())
            {
                job.frame = std::move(m_Worker->spare.back());
                m_Worker->spare.pop_back();
            }
        }
    }
    // The copy the threads encode is made filtered: one pass over the frame.
    std::string error;
    if (!job.paths.empty() && !FilterFrameForPng(frame, job.frame, error))
    {
        for (auto& [path, folder] : job.paths)
            job.results.push_back({std::move(path), folder, error});
        job.paths.clear();
    }
    {
        std::lock_guard<std::mutex> lock(m_Worker->mutex);
        if (job.paths.empty())
            m_Worker->finished[job.sequence] = std::move(job.results);
        else
            m_Worker->jobs.push_back(std::move(job));
    }
    m_Worker->wake.notify_one();
}
} // namespace ShellKit
