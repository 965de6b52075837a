// What covers the game: full-screen movies (where a path plays from, the
// control modes, playback over the root view, every way a movie ends) and
// the web view (loading, the error page, closing), and the engine pause
// state each of them leaves behind.
#include "Runtime/PlatformServices/FullScreenMovie.h"
#include "Runtime/PlatformServices/OverlayPause.h"
#include "Runtime/PlatformServices/ScreenKeyboard.h"
#include "Runtime/PlatformServices/WebViewController.h"


#include "Platform/ShellKit/Application.h"
#include "Platform/ShellKit/Button.h"
#include "Platform/ShellKit/RunLoop.h"
#include "Platform/ShellKit/ViewController.h"
#include "Platform/ShellKit/Window.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Holds the fake engine's pause state, which the hooks from SetUp read and write. The tests use 0
// for running and 2 for paused. It sits at namespace scope because those hooks are lambdas without
// captures.
int s_EnginePause = 0;
int s_KeyboardHides = 0;

// What the fake platform player was asked, and the player itself while it
// exists.
struct PlayerRecord
{
    std::string location;
    bool isURL = false;
    float color[4] = {};
    MovieControlStyle style = MovieControlStyle::kFullscreen;
    // Stays -1 until Configure runs, so a player that was never configured shows up.
    int32_t scalingMode = -1;
    int plays = 0;
    int stops = 0;
};
// Kept apart from the player so that plays and stops can still be checked after the player is
// destroyed.
PlayerRecord s_Player;
// Set and cleared by the fake's constructor and destructor: null means that no player exists.
// Tests also reach onFinished through it, to end a movie as the platform would.
MoviePlayer* s_LivePlayer = nullptr;

class FakeMoviePlayer : public MoviePlayer
{
public:
    FakeMoviePlayer() { s_LivePlayer = this; }
    ~FakeMoviePlayer() override { s_LivePlayer = nullptr; }
    void Configure(const float color[4], MovieControlStyle style, int32_t scalingMode) override
    {
        for (int i = 0; i < 4; ++i)
            s_Player.color[i] = color[i];
        s_Player.style = style;
        s_Player.scalingMode = scalingMode;
    }
    void Play() override { ++s_Player.plays; }
    void Stop() override { ++s_Player.stops; }
    // Hands out the same view on each call, so the view put on screen is also the one that can be
    // taken off again.
    std::shared_ptr<ShellKit::View> GetView() override { return m_View; }

private:
    std::shared_ptr<ShellKit::View> m_View = std::make_shared<ShellKit::View>();
};

// Notes the source here because the player itself is never told it; Configure gets only the
// colour, style and scaling mode.
std::unique_ptr<MoviePlayer> MakeFakePlayer(const MovieSource& source)
{
    s_Player.location = source.location;
    s_Player.isURL = source.isURL;
    return std::make_unique<FakeMoviePlayer>();
}

// Stands for a platform that cannot open the movie. The location is still recorded, since the test
// builds the expected console message from it.
std::unique_ptr<MoviePlayer> MakeNoPlayer(const MovieSource& source)
{
    s_Player.location = source.location;
    return nullptr;
}

class RootController : public ShellKit::ViewController
{
protected:
    std::shared_ptr<ShellKit::View> LoadView() override
    {
        // Has the same 320 by 480 size as the window; the movie test expects the player's view to
        // take this width.
        return std::make_shared<ShellKit::View>(ShellKit::Rect{{0, 0}, {320, 480}});
    }
};

class ScreenOverlayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_EnginePause = 0;
        s_KeyboardHides = 0;
        s_Player = PlayerRecord();
        // The overlay pause state outlives a fixture, so it is cleared before the hooks of this
        // test are installed and again in TearDown.
        ResetOverlayPause();
        SetOverlayPauseHooks(OverlayPauseHooks{[] { return s_EnginePause; }, [](int state) { s_EnginePause = state; }});
        ScreenKeyboardShell keyboard;
        keyboard.hide = [] { ++s_KeyboardHides; };
        SetScreenKeyboardShell(keyboard);
        SetMoviePlayerFactory(&MakeFakePlayer);
        // Playing a movie leaves its start to a later pass. Work left by an earlier test must not
        // run inside this one.
        ShellKit::RunLoop::Main().Reset();
        m_Window->SetRootViewController(m_Root);
        m_Window->MakeKeyAndVisible();
    }
    void TearDown() override
    {
        // Comes first, while the hooks and the fake factory are still installed: a movie left
        // behind by a failed assertion then ends against the fake engine.
        StopFullScreenMovie();
        SetMoviePlayerFactory(nullptr);
        SetScreenKeyboardShell(ScreenKeyboardShell());
        SetOverlayPauseHooks(OverlayPauseHooks());
        ResetOverlayPause();
        ShellKit::RunLoop::Main().Reset();
    }

    static void Play(const std::string& path, int32_t controlMode, int32_t scalingMode = 1)
    {
        // The bytes reach the player as fractions of 255: 255 becomes 1.0, 0 stays 0.0 and 51
        // becomes 51 / 255 = 0.2.
        const uint8_t color[4] = {255, 0, 51, 255};
        PlayFullScreenMovie(path, color, controlMode, scalingMode);
    }
    // The player starts on the run loop's next pass.
    static void RunPass() { ShellKit::RunLoop::Main().RunOnce(0); }
    ShellKit::View& RootView() { return *m_Root->GetView(); }
    // A finger down and up at a point of the key window.
    void Tap(ShellKit::Point point)
    {
        // Both phases carry the same touch number, 1, which makes them one finger's tap.
        m_App.HandleTouch(1, ShellKit::TouchPhase::Began, point);
        m_App.HandleTouch(1, ShellKit::TouchPhase::Ended, point);
    }

    // Must be declared before m_App, which is constructed from it. Members are destroyed in
    // reverse order, so the delegate also outlives the application.
    ShellKit::ApplicationDelegate m_Delegate;
    ShellKit::Application m_App{m_Delegate};
    std::shared_ptr<ShellKit::Window> m_Window = std::make_shared<ShellKit::Window>(ShellKit::Rect{{0, 0}, {320, 480}});
    std::shared_ptr<RootController> m_Root = std::make_shared<RootController>();
};
} // namespace

// A path with a scheme is kept whole and marked as a URL, and a path with a leading slash is kept
// as a file. Anything else goes below Raw in the data folder, subfolders included:
// "movies/intro.mp4" gives "/app/Data/Raw/movies/intro.mp4".
TEST(FullScreenMovieTables, PathsPlayFromURLsAbsoluteFilesOrTheRawDataFolder)
{
    struct Case
    {
        const char* path;
        const char* location;
        bool isURL;
    };
    const Case cases[] = {
        {"intro.mp4", "/app/Data/Raw/intro.mp4", false},
        {"movies/intro.mp4", "/app/Data/Raw/movies/intro.mp4", false},
        {"/var/x.mp4", "/var/x.mp4", false},
        {"http://example.com/a.mp4", "http://example.com/a.mp4", true},
        {"rtsp://host/stream", "rtsp://host/stream", true},
    };
    for (const Case& test : cases)
    {
        const MovieSource source = GetMovieSource(test.path, "/app/Data");
        EXPECT_EQ(source.location, test.location) << test.path;
        EXPECT_EQ(source.isURL, test.isURL) << test.path;
    }
}

// Modes 2 and 3 both show no controls and differ only in whether a touch ends the movie. Values
// outside 0 to 3, here 7 and -1, behave as mode 0.
TEST(FullScreenMovieTables, ControlModesGiveStyleAndCancelOnTouch)
{
    struct Case
    {
        int32_t mode;
        MovieControlStyle style;
        bool cancelOnTouch;
    };
    const Case cases[] = {
        {0, MovieControlStyle::kFullscreen, false}, {1, MovieControlStyle::kEmbedded, false},
        {2, MovieControlStyle::kNone, true},        {3, MovieControlStyle::kNone, false},
        {7, MovieControlStyle::kFullscreen, false}, {-1, MovieControlStyle::kFullscreen, false},
    };
    for (const Case& test : cases)
    {
        const MovieControls controls = GetMovieControls(test.mode);
        EXPECT_EQ(controls.style, test.style) << test.mode;
        EXPECT_EQ(controls.cancelOnTouch, test.cancelOnTouch) << test.mode;
    }
}

TEST_F(ScreenOverlayTest, MoviePausesPlaysOverTheRootViewAndRestoresThePauseStateAtItsEnd)
{
    Play("/var/intro.mp4", 1, 2);
    EXPECT_TRUE(IsFullScreenMoviePlaying());
    // The engine pauses within the call itself, before a player exists, so no frame runs between
    // the request and the movie's first pass.
    EXPECT_EQ(s_EnginePause, 2);
    EXPECT_EQ(s_KeyboardHides, 1);
    EXPECT_EQ(RootView().GetSubviews().size(), 0u) << "the player starts on the next pass";

    Play("/var/other.mp4", 0); // ignored while one plays
    RunPass();
    EXPECT_EQ(s_Player.location, "/var/intro.mp4");
    EXPECT_FALSE(s_Player.isURL);
    EXPECT_FLOAT_EQ(s_Player.color[0], 1.0f);
    EXPECT_FLOAT_EQ(s_Player.color[1], 0.0f);
    EXPECT_FLOAT_EQ(s_Player.color[2], 0.2f);
    EXPECT_FLOAT_EQ(s_Player.color[3], 1.0f);
    EXPECT_EQ(s_Player.style, MovieControlStyle::kEmbedded);
    EXPECT_EQ(s_Player.scalingMode, 2);
    EXPECT_EQ(s_Player.plays, 1);
    ASSERT_EQ(RootView().GetSubviews().size(), 1u);
    // The fake creates its view without giving it a frame; 320 is the root view's width.
    EXPECT_EQ(RootView().GetSubviews()[0]->GetFrame().size.width, 320);

    NotifyFullScreenMovieAudioRouteChanged();
    EXPECT_EQ(s_Player.plays, 2) << "a route change plays on";

    ASSERT_NE(s_LivePlayer, nullptr);
    // Hidden by hand so that the check after the end can see the movie's clean-up put the bar
    // back.
    m_App.SetStatusBarHidden(true);
    // Ends the movie and destroys the very player it is called on; s_LivePlayer is null from here
    // on.
    s_LivePlayer->onFinished();
    EXPECT_FALSE(m_App.IsStatusBarHidden()) << "the bundle does not ask for a hidden status bar";
    EXPECT_FALSE(IsFullScreenMoviePlaying());
    EXPECT_EQ(s_EnginePause, 0);
    // A movie that finished by itself is still stopped once as it is taken down.
    EXPECT_EQ(s_Player.stops, 1);
    EXPECT_EQ(s_LivePlayer, nullptr) << "the finished movie's player is released";
    EXPECT_TRUE(RootView().GetSubviews().empty());
}

TEST_F(ScreenOverlayTest, MovieThatCannotPlayEndsAtOnceAndResumesTheEngine)
{
    SetMoviePlayerFactory(&MakeNoPlayer);
    ConsoleCapture console;
    Play("missing.mp4", 0);
    // The failure is not known yet: the factory is asked only on the next pass, so until then the
    // engine is paused as for any movie.
    EXPECT_EQ(s_EnginePause, 2);
    RunPass();
    EXPECT_FALSE(IsFullScreenMoviePlaying());
    EXPECT_EQ(s_EnginePause, 0);
    EXPECT_TRUE(RootView().GetSubviews().empty());
    EXPECT_EQ(console.Count("PlayFullScreenMovie: cannot play " + s_Player.location), 1) << console.Text();

    Play("", 0); // an empty path does nothing
    EXPECT_FALSE(IsFullScreenMoviePlaying());
    // Still 1 from the first movie: an empty path returns before the keyboard is hidden.
    EXPECT_EQ(s_KeyboardHides, 1);
}

TEST_F(ScreenOverlayTest, TouchesEndTheMovieOnlyInTheCancelOnTouchMode)
{
    // Mode 2 comes last, after two modes in which the same tap must leave the movie playing.
    for (int32_t mode : {3, 0, 2})
    {
        SCOPED_TRACE(mode);
        Play("/var/intro.mp4", mode);
        RunPass();
        Tap({160, 240});
        EXPECT_EQ(IsFullScreenMoviePlaying(), mode != 2);
        // In mode 2 the tap has already ended the movie, so this call also shows that stopping
        // when nothing plays leaves the engine running.
        StopFullScreenMovie();
        EXPECT_EQ(s_EnginePause, 0);
    }
}

// The movie and the shell each have a say in the pause state, and the engine runs only when
// neither wants it paused. The three parts cover a pause from before the movie, a shell pause
// during it and a shell resume during it.
TEST_F(ScreenOverlayTest, MovieEndKeepsTheShellsPause)
{
    // Played while the engine was paused: it stays paused afterwards.
    s_EnginePause = 2;
    Play("/var/a.mp4", 0);
    RunPass();
    StopFullScreenMovie();
    EXPECT_EQ(s_EnginePause, 2);

    // The application resigns active during the movie: the shell pauses, then
    // stops the movie; the engine stays paused until the shell resumes it.
    ApplyShellPause(0);
    Play("/var/a.mp4", 0);
    RunPass();
    ApplyShellPause(2);
    StopFullScreenMovie();
    // The movie found 0 when it began, but the shell's later 2 takes the place of that value, so
    // the end of the movie does not resume the engine.
    EXPECT_EQ(s_EnginePause, 2);
    ApplyShellPause(0);
    EXPECT_EQ(s_EnginePause, 0);

    // The shell resumes while the movie plays: the engine stays paused until
    // the movie ends.
    Play("/var/a.mp4", 0);
    RunPass();
    ApplyShellPause(0);
    // The shell's 0 is remembered, not applied, while the movie holds the engine; it takes effect
    // when onFinished ends the movie.
    EXPECT_EQ(s_EnginePause, 2);
    s_LivePlayer->onFinished();
    EXPECT_EQ(s_EnginePause, 0);
}

TEST_F(ScreenOverlayTest, WebViewClosingGivesBackThePauseStateItFound)
{
    struct Case
    {
        int before;
        int shellMeanwhile; // -1: none
        int after;
    };
    // Without a shell change the state from before comes back. With one, the shell's value wins:
    // in {0, 2, 2} the page opens over a running engine, the shell pauses it, and closing leaves 2
    // instead of going back to 0.
    const Case cases[] = {{0, -1, 0}, {2, -1, 2}, {0, 2, 2}, {2, 0, 0}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.before << " " << test.shellMeanwhile);
        s_EnginePause = test.before;
        WebViewController controller;
        controller.Load("https://example.com/news");
        EXPECT_EQ(s_EnginePause, test.before) << "showing a page pauses nothing";
        if (test.shellMeanwhile >= 0)
        {
            // Unlike a movie, a page does not hold the engine, so the shell's value applies at
            // once, even a resume as in {2, 0, 0}.
            ApplyShellPause(test.shellMeanwhile);
            EXPECT_EQ(s_EnginePause, test.shellMeanwhile);
        }
        controller.Close();
        EXPECT_EQ(s_EnginePause, test.after);
    }
}

TEST_F(ScreenOverlayTest, WebViewShowsOverTheWindowAndTheCloseButtonClosesIt)
{
    // Starts hidden so that both changes can be seen: the page shows the bar, and closing hides it
    // again.
    m_App.SetStatusBarHidden(true);
    WebViewController controller;
    controller.Load("https://example.com/news");
    EXPECT_EQ(controller.GetWebView().GetRequestURL(), "https://example.com/news");
    EXPECT_EQ(controller.GetWebView().GetWindow(), m_Window.get());
    EXPECT_EQ(controller.GetCloseButton().GetWindow(), m_Window.get());
    EXPECT_EQ(controller.GetCloseButton().GetTitle(), "Close");
    EXPECT_TRUE(controller.GetWebView().ScalesPageToFit());
    EXPECT_FALSE(m_App.IsStatusBarHidden());

    // A movie over the page: closing the page does not resume the engine.
    Play("/var/a.mp4", 0);
    RunPass();
    // Lands on the close button, centred and 20 points above the bottom edge of the 480-point
    // window. The movie plays in mode 0, so the tap does not end it.
    Tap({160, 460});
    EXPECT_FALSE(controller.IsShown());
    EXPECT_EQ(controller.GetWebView().GetWindow(), nullptr);
    EXPECT_TRUE(m_App.IsStatusBarHidden());
    // The movie is still playing and keeps the engine paused; only its own end brings back 0.
    EXPECT_EQ(s_EnginePause, 2);
    StopFullScreenMovie();
    EXPECT_EQ(s_EnginePause, 0);
}

TEST_F(ScreenOverlayTest, FailedLoadShowsTheEscapedErrorPage)
{
    WebViewController controller;
    controller.Load("https://example.com/");
    // Reports the failure directly, so the test needs no network. The message holds markup, an
    // ampersand and quotes, which must reach the page as text and not as HTML.
    controller.GetWebView().DidFailLoad("Host <b>not</b> found & 'gone'");
    EXPECT_EQ(controller.GetWebView().GetHTML(),
              "<html><center><font size=+5 color='red'>An error occurred:<br>Host &lt;b&gt;not&lt;/b&gt; found "
              "&amp; &#39;gone&#39;</font></center></html>");
}
