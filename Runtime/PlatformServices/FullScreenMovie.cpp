/*
 * Plays one movie at a time over the game, with the engine paused meanwhile. A request becomes a
 * MoviePlayerContext, which marks itself current and pauses at once, then creates the player and
 * its view in a callback on the main run loop. The player's own report, a cancelling touch, a stop
 * from the shell and a failed start all lead to Finish, which undoes these steps. The static
 * current pointer is what keeps the context alive between calls; the callbacks hold weak pointers,
 * so they do nothing once the context is gone.
 */
#include "Runtime/PlatformServices/FullScreenMovie.h"

#include "Runtime/PlatformServices/OverlayPause.h"
#include "Runtime/PlatformServices/ScreenKeyboard.h"

#include "Platform/ShellKit/Application.h"
#include "Platform/ShellKit/Bundle.h"
#include "Platform/ShellKit/PropertyValue.h"
#include "Platform/ShellKit/RunLoop.h"
#include "Platform/ShellKit/View.h"
#include "Platform/ShellKit/ViewController.h"
#include "Platform/ShellKit/Window.h"

#include "Runtime/Core/Files/DataPaths.h"
#include "Runtime/Core/Log/Log.h"

#include <utility>

namespace
{
constexpr int32_t kMovieControlCancelOnTouch = 2;
constexpr int32_t kMovieScalingAspectFit = 1;
constexpr int32_t kMovieScalingFill = 3;

MoviePlayerFactory s_MoviePlayerFactory = nullptr;

// Null when any link from application to view is absent, which the start treats as a failure. The
// result is a borrowed pointer, so it is looked up when needed and not stored.
ShellKit::View* MovieRootView()
{
    ShellKit::Application* application = ShellKit::Application::Shared();
    ShellKit::Window* window = application ? application->GetKeyWindow() : nullptr;
    ShellKit::ViewController* controller = window ? window->GetRootViewController() : nullptr;
    return controller ? controller->GetView().get() : nullptr;
}

class MoviePlayerContext;

// Holds the player's view over the root view; with cancel on touch the first
// lifted touch ends the movie. Other touches stop here, so the game below
// sees none of them.
class MovieHolderView : public ShellKit::View
{
public:
    MovieHolderView(const ShellKit::Rect& bounds, std::shared_ptr<ShellKit::View> movieView, bool cancelOnTouch);
    void TouchesBegan(const ShellKit::TouchSet&, const ShellKit::Event&) override {}
    void TouchesMoved(const ShellKit::TouchSet&, const ShellKit::Event&) override {}
    void TouchesEnded(const ShellKit::TouchSet&, const ShellKit::Event&) override;
    void TouchesCancelled(const ShellKit::TouchSet&, const ShellKit::Event&) override {}

private:
    bool m_CancelOnTouch;
};

// One played movie, from the request to its end. The context that is
// current owns itself through CurrentMovie(); finishing lets it go.
class MoviePlayerContext : public std::enable_shared_from_this<MoviePlayerContext>
{
public:
    // Never destroyed: a movie still current at exit must not finish from a
    // static destructor, after the engine it would resume is gone.
    static std::shared_ptr<MoviePlayerContext>& CurrentMovie()
    {
        static auto* s_CurrentMovie = new std::shared_ptr<MoviePlayerContext>();
        return *s_CurrentMovie;
    }
    // True from the request on, before anything is on screen, so a second request made before the
    // player exists is refused too.
    static bool s_MoviePlaying;

    // Scaling modes 0 to 3 are kept; others, such as -1 or 7, become 1 (aspect fit).
    MoviePlayerContext(const float backgroundColor[4], int32_t controlMode, int32_t scalingMode)
        : m_Controls(GetMovieControls(controlMode)),
          m_ScalingMode(scalingMode >= 0 && scalingMode <= kMovieScalingFill ? scalingMode : kMovieScalingAspectFit)
    {
        for (int i = 0; i < 4; ++i)
            m_BackgroundColor[i] = backgroundColor[i];
    }
    ~MoviePlayerContext()
    {
        // Finish clears m_HolderView, so after a regular end this does nothing. It matters only
        // for a context released while its view is still shown.
        if (m_HolderView)
            Finish();
    }

    void InitAndPlay(const MovieSource& source)
    {
        s_MoviePlaying = true;
        // From here the context owns itself; the caller's pointer goes away when the request
        // returns. shared_from_this needs an existing shared owner, so the context must be made
        // with make_shared, not on the stack.
        CurrentMovie() = shared_from_this();
        BeginOverlayPause(true);
        // Records that this context owes one EndOverlayPause, which Finish pays.
        m_Paused = true;
        // Weak, so that a movie stopped before the callback runs is not kept alive by the queued
        // work.
        std::weak_ptr<MoviePlayerContext> self = weak_from_this();
        ShellKit::RunLoop::Main().Perform([self, source] {
            if (std::shared_ptr<MoviePlayerContext> context = self.lock())
                context->ActuallyStartTheMovie(source);
        });
    }

    void ActuallyStartTheMovie(const MovieSource& source)
    {
        // A context can still be held by someone after it stopped being current; starting it then
        // would show a movie that has already ended.
        if (CurrentMovie().get() != this)
            return;
        m_Player = s_MoviePlayerFactory ? s_MoviePlayerFactory(source) : nullptr;
        if (m_Player)
            m_Player->Configure(m_BackgroundColor, m_Controls.style, m_ScalingMode);
        ShellKit::View* root = MovieRootView();
        std::shared_ptr<ShellKit::View> movieView = m_Player ? m_Player->GetView() : nullptr;
        if (!m_Player || !root || !movieView)
        {
            // Nothing could show the movie: end now rather than leave the
            // engine paused with nothing on screen to end it.
            ConsolePrintf("PlayFullScreenMovie: cannot play %s\n", source.location.c_str());
            Finish();
            return;
        }
        // The context owns the player and the player owns this callback, so a strong pointer here
        // would form a cycle and neither would be freed.
        std::weak_ptr<MoviePlayerContext> self = weak_from_this();
        m_Player->onFinished = [self] {
            if (std::shared_ptr<MoviePlayerContext> context = self.lock())
                context->PlaybackDidFinish();
        };
        m_HolderView = std::make_shared<MovieHolderView>(root->GetBounds(), movieView, m_Controls.cancelOnTouch);
        root->AddSubview(m_HolderView);
        // Play comes last, so if the end is reported at once, Finish already finds the view it has
        // to remove.
        m_Player->Play();
    }

    void PlaybackDidFinish()
    {
        // Finish gives up the owning pointer; this copy keeps the context alive until the status
        // bar is set.
        std::shared_ptr<MoviePlayerContext> keep = shared_from_this();
        Finish();
        if (ShellKit::Application* application = ShellKit::Application::Shared())
        {
            const ShellKit::PropertyValue* hidden = ShellKit::Bundle::Main().ObjectForInfoKey("UIStatusBarHidden");
            // The bar returns to the bundle's own setting; without the key it is shown.
            application->SetStatusBarHidden(hidden && hidden->AsBool());
        }
    }

    void AudioRouteChanged()
    {
        // There is no player between the request and the run-loop callback; a route change then
        // needs no answer.
        if (m_Player)
            m_Player->Play();
    }

    // Ends the movie and may run more than once: each step checks its own state, so the pause is
    // ended once and the view removed once. The player is stopped here but destroyed only with the
    // context.
    void Finish()
    {
        // Keeps this context alive until the end of the call even when it was
        // the current one.
        std::shared_ptr<MoviePlayerContext> keep = std::move(CurrentMovie());
        // Another movie, or none, was current: put the pointer back, so ending this context does
        // not release that one.
        if (keep.get() != this)
            CurrentMovie() = std::move(keep);
        if (m_Player)
        {
            // Cleared before Stop, so a report made while stopping cannot lead back into Finish.
            m_Player->onFinished = nullptr;
            m_Player->Stop();
        }
        if (m_HolderView)
        {
            m_HolderView->RemoveFromSuperview();
            m_HolderView.reset();
        }
        if (m_Paused)
        {
            // Cleared before the call, so each BeginOverlayPause is matched by exactly one end.
            m_Paused = false;
            EndOverlayPause(true);
        }
        s_MoviePlaying = false;
    }

private:
    float m_BackgroundColor[4] = {};
    MovieControls m_Controls;
    int32_t m_ScalingMode;
    bool m_Paused = false;
    std::unique_ptr<MoviePlayer> m_Player;
    std::shared_ptr<MovieHolderView> m_HolderView;
};

bool MoviePlayerContext::s_MoviePlaying = false;

MovieHolderView::MovieHolderView(const ShellKit::Rect& bounds, std::shared_ptr<ShellKit::View> movieView,
                                 bool cancelOnTouch)
    : ShellKit::View(bounds), m_CancelOnTouch(cancelOnTouch)
{
    // movieView must not be null; the start checks it before making the holder. The movie fills
    // the holder, which has the root view's bounds.
    movieView->SetFrame(bounds);
    AddSubview(movieView);
}

void MovieHolderView::TouchesEnded(const ShellKit::TouchSet&, const ShellKit::Event&)
{
    // Without a current movie there is nothing left to end, as when a touch arrives after Finish.
    if (!m_CancelOnTouch || !MoviePlayerContext::CurrentMovie())
        return;
    // Finishing removes this view and releases the context; both stay until
    // the call returns.
    std::shared_ptr<ShellKit::View> keepView = shared_from_this();
    std::shared_ptr<MoviePlayerContext> keepContext = MoviePlayerContext::CurrentMovie();
    keepContext->Finish();
}
} // namespace

MovieControls GetMovieControls(int32_t controlMode)
{
    MovieControls controls;
    switch (controlMode)
    {
    case 1: controls.style = MovieControlStyle::kEmbedded; break;
    case 2: controls.style = MovieControlStyle::kNone; break;
    case 3: controls.style = MovieControlStyle::kNone; break;
    default: controls.style = MovieControlStyle::kFullscreen; break;
    }
    controls.cancelOnTouch = controlMode == kMovieControlCancelOnTouch;
    return controls;
}

MovieSource GetMovieSource(const std::string& path, const std::string& dataFolder)
{
    MovieSource source;
    source.isURL = path.find("://") != std::string::npos;
    // With data folder "/app/Data", "intro.mp4" becomes "/app/Data/Raw/intro.mp4", while
    // "/tmp/a.mp4" and anything containing "://" stay as they are. The empty test guards the read
    // of path[0].
    source.location = source.isURL || (!path.empty() && path[0] == '/') ? path : dataFolder + "/Raw/" + path;
    return source;
}

void SetMoviePlayerFactory(MoviePlayerFactory factory) { s_MoviePlayerFactory = factory; }

MoviePlayerFactory GetMoviePlayerFactory() { return s_MoviePlayerFactory; }

void PlayFullScreenMovie(const std::string& path, const uint8_t backgroundColor[4], int32_t controlMode,
                         int32_t scalingMode)
{
    // Refused before anything changes, so an ignored request neither hides the keyboard nor pauses
    // the engine.
    if (MoviePlayerContext::s_MoviePlaying || path.empty())
        return;
    const MovieSource source = GetMovieSource(path, GetDataFolder());
    float color[4];
    // Maps bytes to the 0 to 1 range the player expects: 255 gives 1 and 51 gives 0.2.
    for (int i = 0; i < 4; ++i)
        color[i] = backgroundColor[i] / 255.0f;
    HideScreenKeyboard();
    auto context = std::make_shared<MoviePlayerContext>(color, controlMode, scalingMode);
    context->InitAndPlay(source);
}

bool IsFullScreenMoviePlaying() { return MoviePlayerContext::s_MoviePlaying; }

void StopFullScreenMovie()
{
    // Finish empties the static pointer this call goes through, but first moves it into a local,
    // so the context outlives the call.
    if (MoviePlayerContext::CurrentMovie())
        MoviePlayerContext::CurrentMovie()->Finish();
}

void NotifyFullScreenMovieAudioRouteChanged()
{
    if (MoviePlayerContext::CurrentMovie())
        MoviePlayerContext::CurrentMovie()->AudioRouteChanged();
}
