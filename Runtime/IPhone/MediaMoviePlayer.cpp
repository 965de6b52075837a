/*
 * Plays one movie clip through the media kit and tells its owner when it has ended, whether by
 * playing out or by failing. Play starts an asynchronous load of the asset, StartPlayback then
 * builds the item and the player, and the item's status change starts the playback. End and
 * failure both pass through Finished, which calls onFinished from the main run loop. Stop is
 * final: once called, the later steps give up and no end is reported.
 */
#include "Runtime/IPhone/MediaMoviePlayer.h"

#include "Platform/Media/MediaAsset.h"
#include "Platform/Media/MediaPlayer.h"
#include "Platform/Media/PlayerItem.h"
#include "Platform/ShellKit/NotificationCenter.h"
#include "Platform/ShellKit/RunLoop.h"
#include "Platform/ShellKit/View.h"

#include "Runtime/Core/Log/Log.h"

#include <string>
#include <utility>
#include <vector>

namespace
{
class MediaMoviePlayer : public MoviePlayer
{
public:
    explicit MediaMoviePlayer(std::shared_ptr<Media::MediaAsset> asset)
        : m_Asset(std::move(asset)), m_View(std::make_shared<ShellKit::View>())
    {
    }
    // The observers capture this object, so Stop must detach them before the members go.
    ~MediaMoviePlayer() override { Stop(); }

    void Configure(const float[4], MovieControlStyle, int32_t) override
    {
        // The kit draws no controls and scales nothing: the clip's pictures
        // are synthetic and the engine below stays paused until the end.
    }

    void Play() override
    {
        if (m_Player)
        {
            m_Player->Play();
            return;
        }
        // A repeated call while loading does not load twice. The flag is never cleared, so a clip
        // that failed to load is not tried again.
        if (m_Loading)
            return;
        m_Loading = true;
        const std::vector<std::string> keys{"tracks", "playable"};
        // The load may complete after this object is gone. The token is tested before any member
        // is touched.
        std::weak_ptr<int> alive = m_Alive;
        m_Asset->LoadValuesAsynchronously(keys, [this, keys, alive] {
            if (!alive.expired())
                StartPlayback(keys);
        });
    }

    void Stop() override
    {
        m_Stopped = true;
        if (m_Player)
            m_Player->Pause();
        if (m_Item)
        {
            m_Item->SetStatusObserver(nullptr);
            ShellKit::NotificationCenter::Default().RemoveObserver(this, Media::kPlayerItemDidPlayToEndTime, m_Item.get());
        }
    }

    std::shared_ptr<ShellKit::View> GetView() override { return m_View; }

private:
    void StartPlayback(const std::vector<std::string>& keys)
    {
        // Stop may have been called while the asset was loading.
        if (m_Stopped)
            return;
        // Checked before IsPlayable, so that the log names the actual load error and not just "not
        // playable".
        for (const std::string& key : keys)
        {
            Media::MediaError error;
            if (m_Asset->StatusOfValue(key, &error) == Media::KeyStatus::Failed)
                return Fail(error.description);
        }
        if (!m_Asset->IsPlayable())
            return Fail("not playable");
        m_Item = std::make_shared<Media::PlayerItem>(m_Asset);
        // Bound to this item, so the end of another clip does not finish this movie.
        ShellKit::NotificationCenter::Default().AddObserver(this, Media::kPlayerItemDidPlayToEndTime, m_Item.get(),
                                                            [this](const ShellKit::Notification&) { Finished(); });
        // The item turns ready on a later pass; only then does playing it
        // schedule its end.
        m_Item->SetStatusObserver([this] { ItemStatusChanged(); });
        m_Player = std::make_shared<Media::MediaPlayer>(m_Item);
        m_Player->allowsExternalPlayback = false;
    }

    void ItemStatusChanged()
    {
        if (m_Stopped)
            return;
        // Any other status means the item is still undecided, and the next change is awaited.
        if (m_Item->GetStatus() == Media::PlayerItemStatus::ReadyToPlay)
            m_Player->Play();
        else if (m_Item->GetStatus() == Media::PlayerItemStatus::Failed)
            Fail(m_Item->GetError().description);
    }

    void Fail(const std::string& why)
    {
        ConsolePrintf("PlayFullScreenMovie: %s: %s\n", m_Asset->GetURL().c_str(), why.c_str());
        // A failure is reported like a normal end, so the owner does not wait for a movie that
        // will not show.
        Finished();
    }

    // Reported on the loop's next pass: the movie destroys this player when
    // it hears the end, which must not happen inside the media player's own
    // end-of-item call.
    void Finished()
    {
        std::weak_ptr<int> alive = m_Alive;
        ShellKit::RunLoop::Main().Perform([this, alive] {
            // The token must be tested first, since the other two tests read members of an object
            // that may already be destroyed.
            if (alive.expired() || m_Stopped || !onFinished)
                return;
            // Called through a local copy, because the callback may destroy this player and the
            // member function object with it.
            std::function<void()> finished = onFinished;
            finished();
        });
    }

    std::shared_ptr<Media::MediaAsset> m_Asset;
    std::shared_ptr<ShellKit::View> m_View;
    std::shared_ptr<Media::PlayerItem> m_Item;
    std::shared_ptr<Media::MediaPlayer> m_Player;
    // Owned by this object alone, so weak references to it expire when the player is destroyed.
    std::shared_ptr<int> m_Alive = std::make_shared<int>(0);
    bool m_Loading = false;
    bool m_Stopped = false;
};
} // namespace

std::unique_ptr<MoviePlayer> MakeMediaMoviePlayer(const MovieSource& source)
{
    const std::string url = source.isURL ? source.location : "file://" + source.location;
    std::shared_ptr<Media::MediaAsset> asset = Media::MediaAsset::FromURL(url);
    if (!asset)
        return nullptr;
    return std::make_unique<MediaMoviePlayer>(std::move(asset));
}
