/*
 * Follows scripted input from JSON lines to what an application makes of it. Script text or a
 * script file is parsed into timed events, which the application schedules on the run loop and
 * delivers as touches, a quit or frame captures. The touch tests run on a virtual clock and
 * compare a text log, while the capture tests go through Application::Main with a delegate whose
 * frames each have their own colour, so a written PNG tells which frame it holds. The run loop and
 * the keyboard state are shared by the whole process, so tests that change them put back the clock
 * or the handler before they return.
 */
#include "Platform/ShellKit/Application.h"
#include "Platform/ShellKit/FrameOutput.h"
#include "Platform/ShellKit/HardwareKeyboard.h"
#include "Platform/ShellKit/InputEvent.h"
#include "Platform/ShellKit/RunLoop.h"
#include "Platform/ShellKit/Screen.h"
#include "Platform/ShellKit/ViewController.h"
#include "Platform/ShellKit/Window.h"

#include "ShellKitTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace ShellKit;

namespace
{
// The first line shows that the parser skips a line starting with #. Two events share 0.25 and
// must arrive in script order. Finger 1 comes down again at 0.60, 0.2 s after it was lifted and
// about a point away, which has to count as a second tap.
const char kScript[] = R"(# two fingers, one tap and a drag
{"t": 0.10, "type": "touch", "phase": "began", "finger": 1, "x": 10, "y": 20}
{"t": 0.25, "type": "touch", "phase": "moved", "finger": 1, "x": 30, "y": 40}
{"t": 0.25, "type": "touch", "phase": "began", "finger": 2, "x": 200, "y": 300}
{"t": 0.40, "type": "touch", "phase": "ended", "finger": 1, "x": 35, "y": 45}
{"t": 0.55, "type": "touch", "phase": "cancelled", "finger": 2, "x": 200, "y": 300}
{"t": 0.60, "type": "touch", "phase": "began", "finger": 1, "x": 36, "y": 44}
{"t": 0.65, "type": "touch", "phase": "ended", "finger": 1, "x": 36, "y": 44}
{"t": 0.70, "type": "quit"}
)";

// Logs every touch call with the loop's time, as text.
class LoggingView : public View
{
public:
    using View::View;
    std::ostringstream log;

    // Writes one line for each touch in the set, while "all" counts the touches of the whole
    // event. The two differ when another finger is down: at 0.40 finger 1 ends alone in its set,
    // but all=2 because finger 2 is still held and the ending touch is counted too.
    void Log(const char* what, const TouchSet& touches, const Event& event)
    {
        char line[160];
        for (const Touch* t : touches)
        {
            const Point p = t->LocationInView(this);
            std::snprintf(line, sizeof(line), "%.6f %s (%g,%g) taps=%d all=%zu\n", RunLoop::Main().Now(), what, p.x, p.y,
                          t->GetTapCount(), event.AllTouches().size());
            log << line;
        }
    }
    void TouchesBegan(const TouchSet& t, const Event& e) override { Log("began", t, e); }
    void TouchesMoved(const TouchSet& t, const Event& e) override { Log("moved", t, e); }
    void TouchesEnded(const TouchSet& t, const Event& e) override { Log("ended", t, e); }
    void TouchesCancelled(const TouchSet& t, const Event& e) override { Log("cancelled", t, e); }
};

class RootController : public ViewController
{
protected:
    std::shared_ptr<View> LoadView() override
    {
        auto view = std::make_shared<LoggingView>(Screen::Main()->GetBounds());
        // The script has both fingers down from 0.25 to 0.40, so the view has to accept more than
        // one touch.
        view->SetMultipleTouchEnabled(true);
        return view;
    }
};

class InputScriptTest : public ShellKitTest
{
protected:
    // Plays kScript once in a newly built application and window and returns the view's log.
    // Resetting the loop before and after keeps timers of one run out of the next, which lets a
    // test call this twice and compare.
    std::string RunScript()
    {
        // A clock of its own, so every run starts at 0.
        VirtualClock clock;
        ScopedMonotonicClock scope(clock);
        Loop().Reset();
        Loop().SetVirtualClock(&clock);
        std::vector<InputEvent> events;
        std::string error;
        EXPECT_TRUE(ParseInputScript(kScript, events, error)) << error;
        ApplicationDelegate delegate;
        Application app(delegate);
        auto window = std::make_shared<Window>(Screen::Main()->GetBounds());
        auto root = std::make_shared<RootController>();
        window->SetRootViewController(root);
        window->MakeKeyAndVisible();
        // Scheduled while the clock still stands at 0, so a time in the script is also the loop
        // time in the log.
        app.ScheduleInputEvents(events);
        app.Launch();
        // 5.0 is only an upper bound: the quit has to end the loop earlier, and if it were lost
        // the checks below would fail instead of the test hanging.
        Loop().RunUntil(5.0);
        EXPECT_TRUE(app.IsTerminated());
        EXPECT_NEAR(Loop().Now(), 0.70, 1e-9) << "the quit at 0.70 stops the loop";
        Loop().Reset();
        // The local clock is destroyed on return while the loop lives on, so the loop must be
        // given the fixture's clock again.
        Loop().SetVirtualClock(&m_Clock);
        return static_cast<LoggingView&>(*root->GetView()).log.str();
    }
};

TEST_F(InputScriptTest, ScriptDrivesTimedTouchesOnVirtualClockDeterministically)
{
    const std::string first = RunScript();
    EXPECT_EQ(first, "0.100000 began (10,20) taps=1 all=1\n"
                     "0.250000 moved (30,40) taps=1 all=1\n"
                     "0.250000 began (200,300) taps=1 all=2\n"
                     "0.400000 ended (35,45) taps=1 all=2\n"
                     "0.550000 cancelled (200,300) taps=1 all=1\n"
                     "0.600000 began (36,44) taps=2 all=1\n"
                     "0.650000 ended (36,44) taps=2 all=1\n");
    // A second run must give the same text to the last digit; a tap count or a held finger left
    // over from the first would show in its first line.
    EXPECT_EQ(RunScript(), first);
}

TEST(InputScriptParseTest, RejectsBadLinesWithLineNumber)
{
    const struct
    {
        const char* text;
        const char* error;
    } kCases[] = {
        {"{\"t\": 1, \"type\": \"touch\", \"phase\": \"began\", \"finger\": 0, \"x\": 1}", "line 1: \"y\" must be a number"},
        {"\n{\"t\": 1, \"type\": \"wobble\"}", "line 2: unknown event type wobble"},
        {"{\"t\": 2, \"type\": \"quit\"}\n{\"t\": 1, \"type\": \"quit\"}", "line 2: \"t\" goes back in time"},
        {"{\"t\": -1, \"type\": \"quit\"}", "line 1: \"t\" must not be negative"},
        {"{\"t\": 1, \"type\": \"rotate\", \"orientation\": 5}", "line 1: \"orientation\" must be a whole number from 1 to 4"},
        {"{\"t\": 1, \"type\": \"rotate\", \"orientation\": 2.9}", "line 1: \"orientation\" must be a whole number from 1 to 4"},
        {"{\"t\": 1, \"type\": \"touch\", \"phase\": \"began\", \"finger\": 0.5, \"x\": 1, \"y\": 1}", "line 1: \"finger\" must be a whole number"},
        {"{\"t\": 1, \"type\": \"screenConnect\", \"screen\": 1.5, \"width\": 9, \"height\": 9}", "line 1: \"screen\" must be a whole number from 1 to 64"},
        {"{\"t\": 1, \"type\": \"screenConnect\", \"screen\": 2, \"width\": 9, \"height\": 9, \"scale\": \"2\"}", "line 1: \"scale\" must be a number"},
        {"{\"t\": 1, \"type\": \"screenConnect\", \"screen\": 2, \"width\": 8192, \"height\": 8192, \"scale\": 4}", "line 1: screen size or scale out of range"},
        {"{\"t\": 1, \"type\": \"touch\", \"phase\": \"stationary\", \"finger\": 0, \"x\": 1, \"y\": 1}", "line 1: unknown touch phase stationary"},
        {"{\"t\": 1, \"type\": \"push\", \"payload\": 3}", "line 1: \"payload\" must be an object"},
        {"{\"t\": 1, \"type\": \"screenConnect\", \"screen\": 0, \"width\": 9, \"height\": 9}", "line 1: \"screen\" must be a whole number from 1 to 64"},
        {"{\"t\": 1, \"type\"", "line 1: malformed JSON"},
        {"[1, 2]", "line 1: not a JSON object"},
        {"{\"t\": 1, \"type\": \"keyDown\"}", "line 1: \"key\" must be a string"},
        {"{\"t\": 1, \"type\": \"keyUp\", \"key\": \"joystick button 0\"}", "line 1: unknown keyboard key joystick button 0"},
        {"{\"t\": 1, \"type\": \"keyDown\", \"key\": \"X\"}", "line 1: unknown keyboard key X"},
        // A capture's name is a file in the capture folder and nowhere else.
        {"{\"t\": 1, \"type\": \"capture\"}", "line 1: \"name\" must be a string"},
        {"{\"t\": 1, \"type\": \"capture\", \"name\": \"\"}", "line 1: capture \"name\" must be 1 to 200 bytes"},
        {"{\"t\": 1, \"type\": \"capture\", \"name\": \"..\"}", "line 1: capture \"name\" must be 1 to 200 bytes"},
        {"{\"t\": 1, \"type\": \"capture\", \"name\": \"../title\"}", "line 1: capture \"name\" must not hold path separators"},
        {"{\"t\": 1, \"type\": \"capture\", \"name\": \"/tmp/title\"}", "line 1: capture \"name\" must not hold path separators"},
        {"{\"t\": 1, \"type\": \"capture\", \"name\": \"a\\\\b\"}", "line 1: capture \"name\" must not hold path separators"},
        {"{\"t\": 1, \"type\": \"capture\", \"name\": \"a\\nb\"}", "line 1: capture \"name\" must not hold path separators"},
        {"{\"t\": 1, \"type\": \"capture\", \"name\": 7}", "line 1: \"name\" must be a string"},
        {"{\"t\": 1, \"type\": \"capture\", \"name\": \"frame_000012\"}", "line 1: capture name \"frame_000012\" is a numbered frame's name"},
        {"{\"t\": 1, \"type\": \"capture\", \"name\": \"title\"}\n\n{\"t\": 2, \"type\": \"capture\", \"name\": \"title\"}",
         "line 3: capture name \"title\" is used on line 1 already"},
    };
    // One byte longer than a name may be.
    const std::string longName = "{\"t\": 1, \"type\": \"capture\", \"name\": \"" + std::string(kMaxCaptureNameBytes + 1, 'n') + "\"}";
    std::vector<InputEvent> events;
    std::string error;
    EXPECT_FALSE(ParseInputScript(longName, events, error));
    EXPECT_NE(error.find("must be 1 to 200 bytes"), std::string::npos) << error;
    // Cuts the last three characters, one n, the quote and the brace, then puts the quote and
    // brace back. The name is now exactly kMaxCaptureNameBytes long, the longest one accepted.
    EXPECT_TRUE(ParseInputScript(longName.substr(0, longName.size() - 3) + "\"}", events, error)) << error;
    for (const auto& c : kCases)
    {
        // Starts with one element so that a parser which clears or fills the list before it finds
        // the error is caught by the size check.
        std::vector<InputEvent> events(1);
        std::string error;
        EXPECT_FALSE(ParseInputScript(c.text, events, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave " << error;
        EXPECT_EQ(events.size(), 1u) << "events untouched on failure";
    }
}

TEST(InputScriptParseTest, ReadsEveryEventKind)
{
    // In this raw string \n is a backslash and an n, which the JSON parser has to turn into a line
    // break. The last two capture names are near misses of a numbered frame's name: "frame_" has
    // no digits and "frame_12b" ends in a letter, so both are allowed, unlike "frame_000012".
    const char* text = R"({"t":0,"type":"text","text":"hi\n"}
{"t":0,"type":"key","key":"backspace"}
{"t":0,"type":"lifecycle","event":"enterBackground"}
{"t":0,"type":"rotate","orientation":3}
{"t":1,"type":"screenConnect","screen":2,"width":640,"height":480,"scale":2}
{"t":1,"type":"screenDisconnect","screen":2}
{"t":1,"type":"accelerometer","x":0.5,"y":-1,"z":0}
{"t":1,"type":"push","payload":{"aps":{"alert":"x"},"k":1}}
{"t":1,"type":"localNotification","payload":{"body":"b"}}
{"t":1,"type":"openURL","url":"kelto://a","sourceApplication":"s"}
{"t":2,"type":"keyDown","key":"left shift"}
{"t":2,"type":"keyUp","key":"["}
{"t":2,"type":"capture","name":"shop after-buy.1"}
{"t":2,"type":"capture","name":"frame_"}
{"t":2,"type":"capture","name":"frame_12b"})";
    std::vector<InputEvent> events;
    std::string error;
    ASSERT_TRUE(ParseInputScript(text, events, error)) << error;
    // One event per line in the order of the lines, so index 12 is the thirteenth line, the first
    // capture. The checks below rely on this.
    ASSERT_EQ(events.size(), 15u);
    EXPECT_EQ(events[12].type, InputEventType::Capture);
    EXPECT_EQ(events[12].text, "shop after-buy.1");
    EXPECT_EQ(events[1].type, InputEventType::Key);
    EXPECT_EQ(events[10].type, InputEventType::HardwareKey);
    EXPECT_EQ(events[10].text, "left shift");
    EXPECT_TRUE(events[10].pressed);
    EXPECT_EQ(events[11].text, "[");
    EXPECT_FALSE(events[11].pressed);
    EXPECT_EQ(events[0].text, "hi\n");
    EXPECT_EQ(events[2].lifecycle, LifecycleEvent::EnterBackground);
    EXPECT_EQ(events[3].orientation, 3);
    EXPECT_EQ(events[4].size, (Size{640, 480}));
    EXPECT_EQ(events[4].scale, 2);
    EXPECT_EQ(events[6].y, -1);
    EXPECT_EQ(events[7].payload.Keys(), (std::vector<std::string>{"aps", "k"}));
    EXPECT_EQ(events[9].sourceApplication, "s");
}
// The file is sized before it is read: what is not a regular file, or is
// larger than the limit, is refused without reading a byte of it.
TEST(InputScriptParseTest, LoadsOnlyRegularFilesWithinTheLimit)
{
    // An array and not a pointer to a literal, because mkdtemp writes the folder's final name over
    // the X's.
    char folder[] = "/tmp/kelto-input-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string good = std::string(folder) + "/good.jsonl";
    const std::string sparse = std::string(folder) + "/sparse.jsonl";
    std::FILE* file = std::fopen(good.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("{\"t\": 0.5, \"type\": \"quit\"}\n", file);
    std::fclose(file);
    // Sparse: its size costs no disk, and reading it would cost memory.
    file = std::fopen(sparse.c_str(), "w");
    ASSERT_NE(file, nullptr);
    // One byte over the limit, the smallest size that must be refused.
    ASSERT_EQ(::ftruncate(::fileno(file), off_t(kMaxInputScriptBytes) + 1), 0);
    std::fclose(file);
    const struct
    {
        std::string path;
        const char* error; // "" for success
    } kCases[] = {
        {good, ""},
        {folder, "is not a regular file"},
        {"/dev/zero", "is not a regular file"},
        {sparse, "is too large"},
        {std::string(folder) + "/missing.jsonl", "cannot open input script"},
    };
    for (const auto& c : kCases)
    {
        // Two elements to begin with: success must replace them, leaving the one event of the
        // file, and failure must leave both.
        std::vector<InputEvent> events(2);
        std::string error;
        const bool loaded = LoadInputScriptFile(c.path, events, error);
        EXPECT_EQ(loaded, !*c.error) << c.path << ": " << error;
        if (*c.error)
        {
            EXPECT_NE(error.find(c.error), std::string::npos) << c.path << " gave " << error;
            EXPECT_EQ(events.size(), 2u) << "events untouched on failure";
        }
        else
        {
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].time, 0.5);
        }
    }
    // The files go first, since rmdir removes only an empty folder.
    std::remove(good.c_str());
    std::remove(sparse.c_str());
    ::rmdir(folder);
}
} // namespace

// The handler hears changes only: a second press of a held key, a release of
// a key that is up and names the keyboard lacks are none.
TEST(HardwareKeyboardTest, ReportsEachChangeOfAKnownKeyOnce)
{
    std::vector<std::string> heard;
    // The handler is static and holds a reference to the local list, so it has to be cleared
    // before the test returns; a later key change would otherwise write to a destroyed vector.
    HardwareKeyboard::keyChangedHandler = [&](const std::string& name, bool pressed) {
        heard.push_back((pressed ? "+" : "-") + name);
    };
    for (const char* name : {"a", "0", "/", "`", "left", "page up", "f12", "escape"})
        EXPECT_TRUE(HardwareKeyboard::IsKeyName(name)) << name;
    // Names must match exactly: a capital letter or a trailing space makes "Left" and "left "
    // unknown, and a shifted character such as "!" is not a key of its own.
    for (const char* name : {"", "A", "!", "f13", "joystick button 0", "mouse 0", "Left", "left "})
        EXPECT_FALSE(HardwareKeyboard::IsKeyName(name)) << name;

    // Of these five calls only two are heard, "+left" and "+x": the second press of "left" changes
    // nothing, "mouse 0" is no key and "up" was not held.
    HardwareKeyboard::SetPressed("left", true);
    HardwareKeyboard::SetPressed("left", true);
    HardwareKeyboard::SetPressed("x", true);
    HardwareKeyboard::SetPressed("mouse 0", true);
    HardwareKeyboard::SetPressed("up", false);
    EXPECT_TRUE(HardwareKeyboard::IsPressed("left"));
    EXPECT_FALSE(HardwareKeyboard::IsPressed("mouse 0"));
    HardwareKeyboard::SetPressed("x", false);
    HardwareKeyboard::SetPressed("escape", true);
    // Releases what is still held and reports each release to the handler. "x" is up already and
    // gets no second "-x"; "-escape" is expected before "-left".
    HardwareKeyboard::ReleaseAll();
    EXPECT_FALSE(HardwareKeyboard::IsPressed("left"));
    EXPECT_EQ(heard, (std::vector<std::string>{"+left", "+x", "-x", "+escape", "-escape", "-left"}));
    HardwareKeyboard::keyChangedHandler = nullptr;
}

namespace
{
// Presents a frame every 1/8 s from the first activation, frame k filled
// with k * 20 (skipped when the screen's output does not want it, as the
// renderer does), and quits at 0.95 s.
class FramesDelegate : public ApplicationDelegate
{
public:
    void DidBecomeActive(Application& app) override
    {
        // Ticks fall at 0.125, 0.25 and so on to 0.875, seven in all, because the quit at 0.95
        // comes before the eighth at 1.0. The tests below count on the seven.
        RunLoop::Main().AddTimer(0.125, 0.125, [this] {
            // Counted before the screen is asked, so a skipped frame uses up its number too and a
            // colour always stands for the same tick.
            ++frames;
            Screen* screen = Screen::Main();
            if (!screen->WantsNextFrame())
            {
                screen->SkipFrame();
                return;
            }
            FrameImage frame;
            frame.width = 4;
            frame.height = 2;
            // 4 x 2 pixels of 4 bytes are 32 bytes. The highest value is 7 * 20 = 140, which fits
            // a byte, so no two frames share a colour.
            frame.rgba.assign(32, uint8_t(frames * 20));
            screen->PresentFrame(frame);
        });
        RunLoop::Main().Perform([&app] { app.Terminate(); }, 0.95);
    }
    int frames = 0;
};

// Returns the names sorted, as a directory is listed in no fixed order. With the error code passed
// in, a folder that cannot be opened gives an empty list instead of an exception.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Each capture writes the first frame presented at or after its time (a
// frame due at the capture's own time is that frame: the script's timers go
// first), and only the named files when the run writes no numbered frames.
TEST(InputScriptCaptureTest, HeadlessRunWritesEachNamedCaptureFromTheNextFrame)
{
    TemporaryFolder folder;
    const std::string script = folder.Path() + "/script.jsonl";
    // The temporary stream closes at the end of this statement, so the script is on disk before
    // the run reads it.
    std::ofstream(script) << R"({"t": 0.375, "type": "capture", "name": "title"}
{"t": 0.7, "type": "capture", "name": "shop"}
)";
    FramesDelegate delegate;
    ApplicationConfiguration configuration;
    configuration.captureFolder = folder.Path() + "/frames";
    configuration.captureEvery = 0;
    configuration.inputScript = script;
    ASSERT_EQ(Application::Main(delegate, configuration), 0);
    EXPECT_EQ(delegate.frames, 7);
    EXPECT_EQ(FilesIn(configuration.captureFolder), (std::vector<std::string>{"shop.png", "title.png"}));
    // "title" is due at 0.375, exactly the third tick, and takes that frame, filled with 60.
    // "shop" is due at 0.7, between ticks, and takes the sixth frame at 0.75, filled with 120.
    for (const auto& [name, frame] : {std::pair<const char*, int>{"title", 3}, {"shop", 6}})
    {
        FrameImage read;
        std::string error;
        ASSERT_TRUE(ReadPngFile(configuration.captureFolder + "/" + name + ".png", read, error)) << error;
        EXPECT_EQ(read.rgba, std::vector<uint8_t>(32, uint8_t(frame * 20))) << name << " holds frame " << int(read.rgba[0]) / 20;
    }
}

// A capture that cannot be written ends the run saying so: no folder to
// write into is refused before the launch; a frame that never comes (the run
// ends after the capture's time, or before it) is a frame not written.
TEST(InputScriptCaptureTest, CapturesThatCannotBeWrittenFailTheRun)
{
    TemporaryFolder folder;
    // The second script asks at 0.9, after the last tick at 0.875 and before the quit at 0.95, so
    // its time comes but no frame follows. In the third, "shown" gets the frame at 0.5 and the
    // other capture's time, 2 s, lies past the end of the run. The two cases have the same exit
    // status but different messages.
    const struct
    {
        const char* script;
        bool withFolder;
        int status;
        std::string error;
    } kCases[] = {
        {R"({"t": 0.5, "type": "capture", "name": "title"})", false, 1,
         "the input script captures \"title\" at 0.5 s, but the run has no capture folder"},
        {R"({"t": 0.9, "type": "capture", "name": "late"})", true, Application::kExitFramesNotWritten,
         "late.png: the run ended before the next frame"},
        {R"({"t": 0.5, "type": "capture", "name": "shown"}
{"t": 2, "type": "capture", "name": "after the end"})", true, Application::kExitFramesNotWritten,
         "1 of 2 frames asked for were not written; the first: " + folder.Path() +
             "/frames/after the end.png: the run ended before the capture's time (2 s)"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.script);
        const std::string script = folder.Path() + "/script.jsonl";
        std::ofstream(script) << c.script << "\n";
        FramesDelegate delegate;
        ApplicationConfiguration configuration;
        configuration.captureFolder = c.withFolder ? folder.Path() + "/frames" : "";
        configuration.captureEvery = 0;
        configuration.inputScript = script;
        testing::internal::CaptureStderr();
        EXPECT_EQ(Application::Main(delegate, configuration), c.status);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.error), std::string::npos) << said;
        // Status 1 means the run was refused before the delegate became active, so no tick was
        // counted. A capture that fails later does not cut the run short: all seven ticks still
        // happen.
        EXPECT_EQ(delegate.frames, c.status == 1 ? 0 : 7);
    }
    // One failed capture must not cost the others their files.
    EXPECT_TRUE(std::filesystem::exists(folder.Path() + "/frames/shown.png"));
}
} // namespace
