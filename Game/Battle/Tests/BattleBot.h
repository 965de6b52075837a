#pragma once
// BattleBot: plays a main battle of the game inside the player program, as
// a person at the screen would. It runs between frames (the player's frame
// hook), reads the scene through the scripting API and touches the screen
// through the shell's own touch path, in the key window's points:
//   - finger 1 holds the aim pad where the pad puts the aim on the target's
//     projected point (the battle camera's WorldToScreenPoint of its hit
//     collider's centre): a drop on the screen first, else the first living
//     enemy of the wave (in release order) that has been attacking for
//     kHoldFire frames, else the first living one (with fireAtOnce: the
//     first attacking one, else the first living one, shot at once);
//   - finger 2 taps the fire button once the aim has stood on a drop or on
//     such an enemy for a frame, so each enemy makes its first attack before
//     it is shot (an empty magazine reloads itself on the next pull);
//   - on a result screen it stops aiming and taps: a newly opened chapter's
//     notice closed, the link prompt declined, then, before the last of the stages it plays, the
//     screen's next-stage button; after the last it ends the run a while
//     later, once no notice is open or waiting.
// It logs what happens, each at the frame it happens, on stdout:
//   "BattleBot: <frame> <event>"
// events: "stage <s> wave <w> released", "<kind> <code> out",
// "<kind> <code> attacks", "<kind> <code> dies", "<kind> <code> leaves",
// "drop <kind> collected", "banner <name>", "life <text>",
// "battle over, result <r>" followed by "counters kills <k> shots <s>
// hits <h> life <l> pickups <p>" (the battle's profile), "result screen,
// stage record <a> <b> <c>", "notice mode <m> chapter <c>" (the screen
// opens a newly opened chapter's notice), "notice close tapped", "prompt
// decline tapped", "next stage tapped",
// and "fault <text>" when a scripting call raised (the bot then ends the
// run). It asks for a few frames to be captured, by name, some frames after
// an event: "Aiming" (the first attack), "Drop" (the first drop collected),
// "Result<s>" (stage s's result screen).
// Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace BattleBotTest
{
class BattleBot
{
public:
    // After the last result screen shows, the run goes on this many frames
    // (and until its notices are closed).
    static constexpr int kFramesAfterResult = 90;
    // Taps on a result screen: the first this many frames after it shows,
    // each held this many frames, the next this many frames after.
    static constexpr int kResultTapDelay = 60;
    static constexpr int kTapFrames = 3;
    static constexpr int kTapPause = 30;
    // An enemy is shot this many frames after its first attack began.
    static constexpr int kHoldFire = 30;

    // fireAtOnce: each enemy is shot as soon as it is on the screen, not
    // after its first attack (a chapter's later stages are lost otherwise).
    // firstStage: the first chapter's stage (0-based) the first battle
    // plays, as the select menu would have chosen it.
    BattleBot(int stages, bool fireAtOnce, int firstStage = 0)
        : m_Stages(stages), m_FireAtOnce(fireAtOnce), m_FirstStage(firstStage)
    {
    }

    // One frame's work: watch, log, touch (or end the run).
    void Step();
    // Called with a capture's name when the next presented frame is one.
    void SetCapture(std::function<void(const std::string&)> capture) { m_Capture = std::move(capture); }

private:
    struct Watched
    {
        std::string name; // "<kind> <code>"
        int state = -1;
        bool dead = false;
        int attackedAt = -1; // the frame its first attack began
    };
    struct Finger
    {
        bool down = false;
        double x = 0, y = 0; // key-window points
    };

    void Log(const std::string& event);
    void WatchBattle();
    void WatchEnemies();
    void WatchDrops();
    void Touch();
    void TapThroughResult();
    // Logs each chapter notice the result screen opens.
    void WatchNotices();
    // True while the result screen has a notice or the prompt open or
    // waiting.
    bool NoticesLeft() const;
    // A new battle scene: what was watched in the last one is forgotten.
    void StartStage();
    void Move(Finger& finger, int id, double x, double y);
    void Lift(Finger& finger, int id);
    // name is captured framesLater frames from now (once per name).
    void CaptureLater(const std::string& name, int framesLater);
    void StepCaptures();

    int m_Stages;
    bool m_FireAtOnce;
    int m_FirstStage;
    bool m_StageChosen = false;
    int m_StagesShown = 0;
    int32_t m_Battle = 0; // the battle controller's instance id
    std::map<int32_t, Watched> m_Enemies; // by instance id
    std::set<int32_t> m_TakenDrops;
    std::string m_LastLife;
    int m_LastWave = -1;
    int32_t m_LastBanner = 0;
    std::array<int32_t, 3> m_Notices{-1, -1, -1}; // the result screen's opened chapters last frame
    bool m_OverLogged = false;
    bool m_ResultLogged = false;
    int m_FramesAfterResult = 0;
    bool m_Finished = false;
    // The target aimed at last frame (instance id, 0 none).
    int32_t m_Aimed = 0;
    Finger m_Aim;
    Finger m_Fire;
    int m_TapFrames = 0; // left of the tap in progress
    int m_TapPause = 0;
    std::string m_TapName;
    std::function<void(const std::string&)> m_Capture;
    std::map<std::string, int> m_Captures; // name: frames left, -1 done
};
} // namespace BattleBotTest
