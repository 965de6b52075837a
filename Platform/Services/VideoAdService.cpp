/*
 * Plays fake videos as a state machine counted in frames: started, waiting, ready, showing. Show
 * and AdvanceFrame both end a video through NextResult and Finish, and Finish restarts the wait
 * before the next one.
 */
#include "Platform/Services/VideoAdService.h"

#include <algorithm>
#include <utility>

namespace Services
{
void VideoAdService::Initialize(const std::string& gameId, bool testMode)
{
    ++m_InitializeCount;
    if (!m_Config.supported || m_Initialized)
        return;
    m_Initialized = true;
    m_GameId = gameId;
    m_TestMode = testMode;
    m_FramesWaited = 0;
}

bool VideoAdService::IsReady(const std::string&) const
{
    return m_Initialized && !m_Showing && m_FramesWaited >= m_Config.readyAfterFrames;
}

std::string VideoAdService::Show(const std::string& placement, ResultCallback done)
{
    if (!m_Config.showError.empty())
        return m_Config.showError;
    ++m_ShowCount;
    if (!IsReady(placement))
    {
        if (done)
            done(0);
        return std::string();
    }
    m_Showing = true;
    m_Done = std::move(done);
    m_ShowFramesLeft = m_Config.showFrames;
    if (m_ShowFramesLeft <= 0)
    {
        Finish(NextResult());
    }
    return std::string();
}

void VideoAdService::AdvanceFrame()
{
    if (m_Showing)
    {
        if (--m_ShowFramesLeft <= 0)
        {
            Finish(NextResult());
        }
        return;
    }
    if (m_Initialized && m_FramesWaited < m_Config.readyAfterFrames)
        ++m_FramesWaited;
}

int32_t VideoAdService::NextResult()
{
    const std::vector<int32_t>& results = m_Config.results;
    if (results.empty())
        return 2;
    // The index stops at the last entry while the counter goes on: two results are used as entries
    // 0, 1, 1, 1.
    return results[std::min(m_NextResult++, results.size() - 1)];
}

void VideoAdService::Finish(int32_t result)
{
    m_Showing = false;
    m_FramesWaited = 0;
    // The callback is moved out and the state reset before the call, so a callback that calls Show
    // again does not have its new callback overwritten.
    ResultCallback done = std::move(m_Done);
    m_Done = nullptr;
    if (done)
        done(result);
}
} // namespace Services
