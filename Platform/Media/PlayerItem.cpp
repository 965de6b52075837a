/*
 * Settles an item's status in a task queued on the main loop, by asking whether its asset is
 * playable at that moment. Prepare starts no load itself, so the asset must be loaded before the
 * task runs.
 */
#include "Platform/Media/PlayerItem.h"

#include "Platform/ShellKit/RunLoop.h"

namespace Media
{
const char kPlayerItemDidPlayToEndTime[] = "PlayerItemDidPlayToEndTime";

MediaTime PlayerItem::GetDuration() const
{
    return m_Status == PlayerItemStatus::ReadyToPlay ? m_Asset->GetDuration() : MediaTime();
}

void PlayerItem::Prepare()
{
    if (m_Preparing || m_Status != PlayerItemStatus::Unknown)
        return;
    m_Preparing = true;
    // A weak reference lets an item dropped before the task runs go away unprepared.
    std::weak_ptr<PlayerItem> weak = weak_from_this();
    ShellKit::RunLoop::Main().Perform([weak] {
        const std::shared_ptr<PlayerItem> item = weak.lock();
        if (!item)
            return;
        item->m_Preparing = false;
        if (item->m_Asset->IsPlayable())
            item->m_Status = PlayerItemStatus::ReadyToPlay;
        else
        {
            item->m_Status = PlayerItemStatus::Failed;
            item->m_Asset->StatusOfValue("tracks", &item->m_Error);
        }
        if (item->m_StatusObserver)
            item->m_StatusObserver();
    });
}
} // namespace Media
