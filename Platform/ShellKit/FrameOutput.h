#pragma once
// Where a screen's presented frames go: PNG files (headless), an SDL2 window
// (with a display), or nowhere. A frame is 8-bit RGBA, top row first.
//
// Threads: an output is used on the main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ShellKit
{
struct FrameImage
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // width * height * 4 bytes, top row first
};

class FrameOutput
{
public:
    virtual ~FrameOutput() = default;
    virtual void PresentFrame(const FrameImage& frame) = 0;
    // Whether the next presented frame's pixels will be used. When false a
    // producer may skip making them and call SkipFrame instead.
    virtual bool WantsNextFrame() const { return true; }
    // A frame was presented without pixels (WantsNextFrame said no).
    virtual void SkipFrame() {}
    // Waits until every frame handed over is finished with (written or
    // lost) and what was written is on the disk. Called at the end of a run.
    virtual void Flush() {}
    // Writes the next presented frame as "<name>.png" (name: a plain file
    // name) beside the output's other files; false when the output writes
    // no files.
    virtual bool CaptureNextFrameAs(const std::string& /*name*/) { return false; }
};

// What the PNG outputs of a run were asked to write and could not: shared
// by every screen's capture, so the run can end saying so.
struct FrameCaptureTally
{
    uint64_t asked = 0;
    uint64_t lost = 0;
    std::string firstFailure; // the path and the cause of the first loss
};

// Writes frames as PNG files named "frame_%06llu.png" (the presented-frame
// number, from 1) into a folder (made with its parents when missing; a
// relative one is taken from the working directory at construction): every
// everyN-th frame (0: none), and the next frame after each RequestCapture
// (to each path asked for since the frame before).
// Frames are encoded and written on threads of the capture's own (a few
// frames at most wait for them; the next present waits for room, no frame
// is dropped), each once for all its files, each file through a temporary
// file renamed over the target; Flush (and the destructor) wait for every
// frame handed over and put the run's files on the disk with one sync.
// Results are taken in the order the frames were presented, on the thread
// that presents: a failed write is logged once, with its cause, and counted
// in the tally (when one is given); the run goes on.
class PngFrameCapture : public FrameOutput
{
public:
    PngFrameCapture(std::string folder, int everyN, std::shared_ptr<FrameCaptureTally> tally = nullptr);
    ~PngFrameCapture() override;
    void PresentFrame(const FrameImage& frame) override;
    bool WantsNextFrame() const override;
    void SkipFrame() override;
    void Flush() override;
    // The next presented frame is written whatever everyN says: to path (its
    // folder made when missing), or under its numbered name when path is
    // empty. A request still open when the capture is flushed counts as
    // lost: its frame never came.
    void RequestCapture(const std::string& path = std::string());
    // These numbered frames (ascending) are written too, whatever everyN says.
    void CaptureFrames(std::vector<uint64_t> numbers) { m_Numbered = std::move(numbers); }
    bool CaptureNextFrameAs(const std::string& name) override;
    uint64_t GetFrameCount() const { return m_FrameCount; }
    // The file written last (by the frames finished so far: Flush first);
    // empty before.
    const std::string& GetLastWrittenPath() const { return m_LastWritten; }
    // Frames this capture was asked to write and could not (Flush first).
    uint64_t GetLostFrameCount() const { return m_Lost; }

private:
    struct Worker;
    // Takes the worker's finished frames into the counts and the log.
    void CollectFinished();
    void CountLoss(const std::string& path, const std::string& error);
    std::string NumberedPath(uint64_t frame) const;
    bool NumberedFrameWanted(uint64_t frame) const;
    // Hands a copy of frame for these files to the encoding threads.
    void WriteFrame(const FrameImage& frame, std::vector<std::string> paths);

    std::unique_ptr<Worker> m_Worker;
    std::string m_Folder;
    std::shared_ptr<FrameCaptureTally> m_Tally;
    uint64_t m_Lost = 0;
    int m_EveryN;
    std::vector<uint64_t> m_Numbered;
    uint64_t m_FrameCount = 0;
    bool m_RequestedNumbered = false;
    std::vector<std::string> m_RequestedPaths;
    std::string m_LastWritten;
    bool m_Reported = false;
};

// PNG encoding and decoding (8-bit RGBA), for captures and for tests that
// read frames back. Fast suits a run's frames; Small (about half the bytes,
// many times slower) suits files that are kept, such as committed goldens.
enum class PngCompression
{
    Fast,
    Small,
};
bool EncodePng(const FrameImage& frame, std::string& bytes, std::string& error,
               PngCompression compression = PngCompression::Fast);
bool WritePngFile(const std::string& path, const FrameImage& frame, std::string& error,
                  PngCompression compression = PngCompression::Fast);
bool ReadPngFile(const std::string& path, FrameImage& frame, std::string& error);

// An SDL2 window showing each frame scaled to the window. Open returns null
// (with error) when there is no display or SDL cannot make the window.
class SdlWindowOutput : public FrameOutput
{
public:
    static std::unique_ptr<SdlWindowOutput> Open(const std::string& title, int width, int height, std::string& error);
    ~SdlWindowOutput() override;
    void PresentFrame(const FrameImage& frame) override;
    // The SDL window id, for routing the window's input events.
    uint32_t GetWindowId() const;
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }

private:
    SdlWindowOutput() = default;
    void* m_Window = nullptr; // SDL_Window
    int m_Width = 0;
    int m_Height = 0;
};

// Whether a display is reachable (DISPLAY or WAYLAND_DISPLAY set and SDL's
// video starts).
bool IsWindowDisplayAvailable();
} // namespace ShellKit
