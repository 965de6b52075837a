#include "Platform/ShellKit/FrameOutput.h"

#include "Platform/ShellKit/AtomicFile.h"
#include "Runtime/Core/Log/Log.h"

#include <png.h>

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
#include <unistd.h>

namespace ShellKit
{
namespace
{
constexpr int kMaxPngSide = 16384;
// Frames handed to the capture's worker and not yet finished; the next one
// waits for room, so a slow disk slows the run instead of filling memory.
constexpr size_t kMaxFramesInFlight = 2;
// Rendered frames: the SUB filter at zlib level 1 is about three times as
// fast as libpng's adaptive filters at level 6, for files about a tenth
// larger.
constexpr int kPngCompressionLevel = 1;

void AppendToString(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void IgnoreFlush(png_structp) {}

struct PngReadSource
{
    const std::string* bytes;
    size_t offset;
};

void ReadFromString(png_structp png, png_bytep data, png_size_t length)
{
    PngReadSource* source = static_cast<PngReadSource*>(png_get_io_ptr(png));
    if (source->bytes->size() - source->offset < length)
        png_error(png, "truncated PNG");
    std::memcpy(data, source->bytes->data() + source->offset, length);
    source->offset += length;
}

void OnPngError(png_structp png, png_const_charp message)
{
    std::string* error = static_cast<std::string*>(png_get_error_ptr(png));
    if (error)
        *error = message;
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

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

namespace
{
// Encodes into out (cleared first; its capacity is kept for the next frame).
bool EncodePngInto(const FrameImage& frame, std::string& out, std::string& error, PngCompression compression = PngCompression::Fast)
{
    if (frame.width <= 0 || frame.height <= 0 || frame.width > kMaxPngSide || frame.height > kMaxPngSide ||
        frame.rgba.size() != size_t(frame.width) * size_t(frame.height) * 4)
    {
        error = "bad frame size";
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info)
    {
        png_destroy_write_struct(&png, nullptr);
        error = "out of memory";
        return false;
    }
    out.clear();
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, AppendToString, IgnoreFlush);
    png_set_IHDR(png, info, png_uint_32(frame.width), png_uint_32(frame.height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (compression == PngCompression::Fast)
    {
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
        png_set_compression_level(png, kPngCompressionLevel);
    }
    else
    {
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
        png_set_compression_level(png, 9);
    }
    png_write_info(png, info);
    for (int y = 0; y < frame.height; ++y)
        png_write_row(png, frame.rgba.data() + size_t(y) * size_t(frame.width) * 4);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}
} // namespace

bool EncodePng(const FrameImage& frame, std::string& bytes, std::string& error, PngCompression compression)
{
    std::string out;
    if (!EncodePngInto(frame, out, error, compression))
        return false;
    bytes.swap(out);
    return true;
}

bool WritePngFile(const std::string& path, const FrameImage& frame, std::string& error, PngCompression compression)
{
    std::string bytes;
    return EncodePng(frame, bytes, error, compression) && WriteFileAtomically(path, bytes.data(), bytes.size(), error);
}

bool ReadPngFile(const std::string& path, FrameImage& frame, std::string& error)
{
    std::string bytes;
    {
        FILE* file = std::fopen(path.c_str(), "rb");
        if (!file)
        {
            error = "cannot open " + path;
            return false;
        }
        char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0 && bytes.size() < (256u << 20))
            bytes.append(buffer, n);
        std::fclose(file);
    }
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0)
    {
        error = path + " is not a PNG file";
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "out of memory";
        return false;
    }
    // Declared before setjmp so a libpng error unwinds to intact objects.
    FrameImage result;
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    PngReadSource source{&bytes, 0};
    png_set_read_fn(png, &source, ReadFromString);
    png_set_user_limits(png, kMaxPngSide, kMaxPngSide);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    result.width = int(png_get_image_width(png, info));
    result.height = int(png_get_image_height(png, info));
    if (png_get_rowbytes(png, info) != size_t(result.width) * 4)
        png_error(png, "unexpected PNG layout");
    result.rgba.resize(size_t(result.width) * size_t(result.height) * 4);
    rows.resize(size_t(result.height));
    for (int y = 0; y < result.height; ++y)
        rows[size_t(y)] = result.rgba.data() + size_t(y) * size_t(result.width) * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    frame = std::move(result);
    return true;
}

// The capture's worker thread and what it shares with the presenting
// thread (under mutex); folders is the presenting thread's own.
struct PngFrameCapture::Worker : FramesInFlight
{
    struct Folder
    {
        std::unique_ptr<FileSystemSync> sync;
        uint64_t unsynced = 0; // frames written there since its last sync
    };
    // folder: the entry of folders for the path's folder (map entries stay
    // put), only carried by the worker, never read there.
    struct Job
    {
        FrameImage frame;
        std::string path;
        Folder* folder = nullptr;
    };
    struct Finished
    {
        std::string path;
        Folder* folder;
        std::string error; // empty: written
    };

    std::mutex mutex;
    std::condition_variable wake; // jobs or quit, for the worker
    std::condition_variable room; // a job finished, for the presenting thread
    std::deque<Job> jobs;
    std::vector<FrameImage> spare; // buffers of finished jobs, reused
    std::vector<Finished> finished;
    bool busy = false;
    bool quit = false;
    // A plain thread, not an engine one: it only encodes and writes, and it
    // outlives the engine (the last frames are finished after shut-down),
    // whose per-thread set-up it must not hold.
    std::thread thread;
    std::map<std::string, Folder> folders;

    // Seen by the process's end from its first frame on, its thread known.
    Worker()
    {
        thread = std::thread([this] { Loop(); });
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
        if (thread.joinable())
            thread.join();
    }

    bool Idle() const { return jobs.empty() && !busy; }

    void FinishBeforeTermination() override
    {
        if (std::this_thread::get_id() == thread.get_id())
            return;
        std::unique_lock<std::mutex> lock(mutex, std::defer_lock);
        if (LockWithin(lock, kLockBoundAtTermination))
            room.wait_for(lock, kFinishBoundAtTermination, [this] { return Idle(); });
    }

    void Loop()
    {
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
                busy = true;
            }
            Finished result{job.path, job.folder, std::string()};
            if (EncodePngInto(job.frame, bytes, result.error))
                WriteFileAtomically(job.path, bytes.data(), bytes.size(), result.error, AtomicWriteSync::kDeferred);
            else if (result.error.empty())
                result.error = "cannot encode the frame";
            {
                std::lock_guard<std::mutex> lock(mutex);
                finished.push_back(std::move(result));
                spare.push_back(std::move(job.frame));
                busy = false;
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
        finished.swap(m_Worker->finished);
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
    {
        std::unique_lock<std::mutex> lock(m_Worker->mutex);
        m_Worker->room.wait(lock, [this] { return m_Worker->Idle(); });
    }
    CollectFinished();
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
    for (std::string& path : paths)
        WriteFrame(frame, std::move(path));
    CollectFinished();
}

void PngFrameCapture::WriteFrame(const FrameImage& frame, std::string path)
{
    if (m_Tally)
        ++m_Tally->asked;
    const std::string folderPath = DirectoryOf(path);
    std::string error;
    if (!MakeFrameFolder(folderPath, error))
    {
        CollectFinished();
        CountLoss(path, error);
        return;
    }
    if (!m_Worker)
        m_Worker = std::make_unique<Worker>();
    // Watched from before the first write into it, so a later write-back
    // failure there is seen by the sync.
    Worker::Folder& folder = m_Worker->folders[folderPath];
    if (!folder.sync)
        folder.sync = std::make_unique<FileSystemSync>(folderPath);
    Worker::Job job;
    {
        std::unique_lock<std::mutex> lock(m_Worker->mutex);
        m_Worker->room.wait(lock, [this] { return m_Worker->jobs.size() + (m_Worker->busy ? 1 : 0) < kMaxFramesInFlight; });
        if (!m_Worker->spare.empty())
        {
            job.frame = std::move(m_Worker->spare.back());
            m_Worker->spare.pop_back();
        }
    }
    job.frame.width = frame.width;
    job.frame.height = frame.height;
    job.frame.rgba.assign(frame.rgba.begin(), frame.rgba.end());
    job.path = std::move(path);
    job.folder = &folder;
    {
        std::lock_guard<std::mutex> lock(m_Worker->mutex);
        m_Worker->jobs.push_back(std::move(job));
    }
    m_Worker->wake.notify_one();
}
} // namespace ShellKit
