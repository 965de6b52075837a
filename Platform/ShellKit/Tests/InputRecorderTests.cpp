// Recorded touches are an input script: the parser reads back every event
// as it was delivered, a recording that cannot be written says so, and the
// SDL pump records the mouse's touches at the run loop's time.
#include "Platform/ShellKit/Application.h"
#include "Platform/ShellKit/InputEvent.h"
#include "Platform/ShellKit/InputRecorder.h"
#include "Platform/ShellKit/SdlInput.h"
#include "Platform/ShellKit/SdlLibrary.h"

#include "ShellKitTestSupport.h"

#include <SDL.h>

#include <cmath>
#include <fstream>
#include <iterator>

using namespace ShellKit;

namespace
{
InputEvent MakeTouch(double time, TouchPhase phase, int finger, double x, double y)
{
    InputEvent event;
    event.time = time;
    event.type = InputEventType::Touch;
    event.phase = phase;
    event.finger = finger;
    event.location = Point{x, y};
    return event;
}

// Used for failure messages: the whole recording, line breaks included. A file that cannot be
// opened gives an empty string, as reading from the failed stream ends at once.
std::string ReadRecording(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Times keep microseconds; places keep every bit, fractions and points left
// of the window (a drag leaving it) included.
TEST(InputRecorderTest, RecordedTouchesReadBackAsTheScriptTheyWere)
{
    // The values lose something if printed carelessly: 0.1 + 0.2 is 0.30000000000000004 and 1.0 /
    // 3 needs 16 digits. The times do not decrease, since the parser refuses a script that goes
    // back in time; two touches share one time, which it allows.
    const InputEvent touches[] = {
        MakeTouch(0, TouchPhase::Began, 0, 0, 0),
        MakeTouch(0.1 + 0.2, TouchPhase::Moved, 0, 1.0 / 3, 568),
        MakeTouch(0.1 + 0.2, TouchPhase::Began, 7, 1e-7, 319.99999999999994),
        MakeTouch(12345.6789012345, TouchPhase::Stationary, 7, -12.5, 1e6),
        MakeTouch(12345.6789019, TouchPhase::Ended, 0, 284, 160),
        MakeTouch(20000, TouchPhase::Cancelled, 7, 0.30000000000000004, -0.0),
    };
    TemporaryFolder folder;
    const std::string path = folder.Path() + "/recorded.jsonl";
    InputRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Open(path, error)) << error;
    for (const InputEvent& touch : touches)
        recorder.RecordTouch(touch);
    // RecordTouch takes a text event without failing but must neither write nor count it: both
    // sizes checked below stay at the number of touches.
    InputEvent text;
    text.type = InputEventType::Text;
    text.text = "not a touch";
    recorder.RecordTouch(text);
    ASSERT_TRUE(recorder.Close(error)) << error;
    EXPECT_EQ(recorder.GetRecordedCount(), std::size(touches));

    std::vector<InputEvent> read;
    ASSERT_TRUE(LoadInputScriptFile(path, read, error)) << error << "\n" << ReadRecording(path);
    ASSERT_EQ(read.size(), std::size(touches)) << ReadRecording(path);
    for (size_t i = 0; i < read.size(); ++i)
    {
        const InputEvent& want = touches[i];
        SCOPED_TRACE(FormatTouchLine(want));
        EXPECT_EQ(read[i].type, InputEventType::Touch);
        // The expected time is rounded as the recording rounds it: 0.30000000000000004 becomes
        // 300000 / 1e6, the same double that parsing 0.3 gives, so exact equality holds.
        EXPECT_EQ(read[i].time, std::round(want.time * 1e6) / 1e6);
        // The parser refuses a stationary phase in a script, so such a touch has to be recorded as
        // a move.
        EXPECT_EQ(read[i].phase, want.phase == TouchPhase::Stationary ? TouchPhase::Moved : want.phase);
        EXPECT_EQ(read[i].finger, want.finger);
        EXPECT_EQ(read[i].location.x, want.location.x);
        EXPECT_EQ(read[i].location.y, want.location.y);
    }
    EXPECT_EQ(FormatTouchLine(touches[1]), R"({"t": 0.3, "type": "touch", "phase": "moved", "finger": 0, "x": 0.3333333333333333, "y": 568})");
    // These two times differ by less than a microsecond: 12345.6789012345 reads back as
    // 12345.678901 and 12345.6789019 as 12345.678902.
    EXPECT_LE(read[3].time, read[4].time) << "rounding keeps the order";
}

TEST(InputRecorderTest, ARecordingThatCannotBeWrittenSaysSo)
{
    TemporaryFolder folder;
    const struct
    {
        std::string path;
        const char* error;
    } kCases[] = {
        {folder.Path() + "/missing/recorded.jsonl", "cannot create the input recording"},
        {folder.Path(), "cannot create the input recording"},
        // Every write to it fails with "no space left".
        {"/dev/full", "cannot write the input recording /dev/full"},
    };
    // The failure has to come from Open, not from a later Close. For /dev/full this means that
    // Open itself must write something and notice the error, because opening that device succeeds.
    for (const auto& c : kCases)
    {
        InputRecorder recorder;
        std::string error;
        EXPECT_FALSE(recorder.Open(c.path, error)) << c.path;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.path << " gave " << error;
        EXPECT_FALSE(recorder.IsOpen());
    }
}

// A headless run has no touches to record: refused before the launch.
TEST(InputRecorderTest, AHeadlessRunRefusesToRecord)
{
    TemporaryFolder folder;
    ApplicationDelegate delegate;
    ApplicationConfiguration configuration;
    configuration.recordInput = folder.Path() + "/recorded.jsonl";
    // The reason for the refusal goes to stderr, so it is caught for the length of the call;
    // status 1 alone would not tell which refusal it was.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Application::Main(delegate, configuration), 1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("recording input (--record-input) needs a window run"), std::string::npos) << said;
}

class SdlRecordingTest : public ShellKitTest
{
};

// The left button's press, drag and release are finger 0's touches, at the
// time the pump runs; a move without the button and another button are none.
TEST_F(SdlRecordingTest, ThePumpRecordsTheMousesTouchesAtTheRunLoopsTime)
{
    std::string error;
    ASSERT_NE(LoadSdl(&error), nullptr) << error;
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    // Fills the member of the event union that fits the type: a motion carries a mask of the held
    // buttons, a press or release the number of one button. SDL_PushEvent returns 1 when the event
    // was queued and 0 when a filter dropped it. A failed assertion leaves only this lambda, not
    // the test.
    const auto push = [](Uint32 type, int x, int y, Uint8 button, Uint32 state) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION)
        {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.state = state;
        }
        else
        {
            e.button.x = x;
            e.button.y = y;
            e.button.button = button;
        }
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    };
    TemporaryFolder folder;
    const std::string path = folder.Path() + "/recorded.jsonl";
    InputRecorder recorder;
    ASSERT_TRUE(recorder.Open(path, error)) << error;
    ApplicationDelegate delegate;
    Application app(delegate);
    // Pumping comes first because flushing removes only events already in the queue. After both,
    // the queue holds nothing that could add touches to the ones pushed below.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

    m_Clock.Advance(0.25);
    push(SDL_MOUSEMOTION, 5, 5, 0, 0);
    push(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_BUTTON_LEFT, 0);
    push(SDL_MOUSEMOTION, 30, 40, 0, SDL_BUTTON_LMASK);
    push(SDL_MOUSEBUTTONDOWN, 31, 41, SDL_BUTTON_RIGHT, 0);
    // Four events are waiting here and two become touches, both at 0.25: the press at (10,20) and
    // the drag to (30,40). The release is pushed after the clock moves on, so it gets 0.5.
    PumpSdlInput(app, 1.0, &recorder);
    m_Clock.Advance(0.25);
    push(SDL_MOUSEBUTTONUP, 32, 42, SDL_BUTTON_LEFT, 0);
    PumpSdlInput(app, 1.0, &recorder);
    ASSERT_TRUE(recorder.Close(error)) << error;
    SDL_QuitSubSystem(SDL_INIT_EVENTS);

    std::vector<InputEvent> read;
    ASSERT_TRUE(LoadInputScriptFile(path, read, error)) << error;
    ASSERT_EQ(read.size(), 3u) << ReadRecording(path);
    const struct
    {
        double time;
        TouchPhase phase;
        Point at;
    } kWanted[] = {{0.25, TouchPhase::Began, {10, 20}}, {0.25, TouchPhase::Moved, {30, 40}}, {0.5, TouchPhase::Ended, {32, 42}}};
    for (size_t i = 0; i < read.size(); ++i)
    {
        EXPECT_EQ(read[i].time, kWanted[i].time) << i;
        EXPECT_EQ(read[i].phase, kWanted[i].phase) << i;
        EXPECT_EQ(read[i].finger, 0) << i;
        EXPECT_EQ(read[i].location, kWanted[i].at) << i;
    }
}
} // namespace
