#pragma once
// VideoAdService: a fake of the rewarded video-ads service. It has no
// network and no clock of its own: its time is frames, told by AdvanceFrame
// once per frame. After Initialize a video becomes ready once
// readyAfterFrames frames have passed; a shown video runs showFrames frames
// and then reports its result (the configuration's next result code; the
// last one repeats). A show that cannot play reports 0 at once.
//
// Result codes: 0 no video was shown, 1 left before its end, 2 watched to the
// end.
//
// Thread: main thread only (the callback runs inside Show or AdvanceFrame).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Services
{
struct VideoAdConfig
{
    // False: the platform has no such service; nothing ever becomes ready.
    bool supported = true;
    int32_t readyAfterFrames = 0;
    int32_t showFrames = 0;
    // The result of each show in turn; empty reads as {2}.
    std::vector<int32_t> results;
    // Non-empty: Show refuses with this error instead of playing.
    std::string showError;
};

class VideoAdService
{
public:
    using ResultCallback = std::function<void(int32_t result)>;

    explicit VideoAdService(VideoAdConfig config) : m_Config(std::move(config)) {}

    bool IsSupported() const { return m_Config.supported; }
    // The first call on a supported service starts it; later calls change
    // nothing (their identifier and mode are ignored).
    void Initialize(const std::string& gameId, bool testMode);
    bool IsInitialized() const { return m_Initialized; }
    const std::string& GetGameId() const { return m_GameId; }
    bool IsTestMode() const { return m_TestMode; }
    int32_t GetInitializeCount() const { return m_InitializeCount; }

    bool IsShowing() const { return m_Showing; }
    // False before the service started, while a video shows and until
    // readyAfterFrames frames have passed since the start or the last video.
    bool IsReady(const std::string& placement) const;
    // Empty on success (done hears the result later, or 0 at once when no
    // video is ready); the configured error otherwise (done is not called).
    std::string Show(const std::string& placement, ResultCallback done);
    int32_t GetShowCount() const { return m_ShowCount; }

    void AdvanceFrame();

private:
    int32_t NextResult();
    void Finish(int32_t result);

    VideoAdConfig m_Config;
    bool m_Initialized = false;
    bool m_TestMode = false;
    bool m_Showing = false;
    std::string m_GameId;
    int32_t m_InitializeCount = 0;
    int32_t m_ShowCount = 0;
    int32_t m_FramesWaited = 0;
    int32_t m_ShowFramesLeft = 0;
    size_t m_NextResult = 0;
    ResultCallback m_Done;
};
} // namespace Services
