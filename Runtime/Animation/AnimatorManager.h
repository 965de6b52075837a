#pragma once
// The animator manager: the animators that play (enabled, active, with a
// controller), in a normal list (update modes 0 and 2) and an
// animate-physics list (mode 1), and the two update passes the player loop
// runs over them (AnimatorUpdateFirstPass ... in PlayerLoopCallbacks).
//
// First pass: state machines, clips and root motion as jobs, then on the
// main thread animation events and root motion ("OnAnimatorMove", or
// "OnAnimatorMoveBuiltin" for a body that moves itself, else the transform).
// Second pass (visible animators only): human pose, IK layers with
// "OnAnimatorIK", skeleton writes as jobs, then the scene writes on the main
// thread. Immediate destruction is refused for the whole pass: it holds
// plain pointers to its animators.
//
// Main thread; jobs run on the engine's job scheduler (inline without one).

#include <cstddef>
#include <cstdint>
#include <vector>

class Animator;

struct AnimatorPassTimes
{
    bool firstPass = false;
    bool secondPass = false;
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
};

// The first and then the second pass (each when asked) over the animators.
void UpdateAnimators(Animator* const* animators, size_t count, const AnimatorPassTimes& times);

class AnimatorManager
{
public:
    // Creates the manager and fills the loop's four animator hooks.
    static void Initialize();
    // Frees the manager; the loop's hooks stay (they then do nothing).
    static void Cleanup();

    // Enabled, active and with a controller reference: appended to the list
    // of its update mode. An animator already listed stays where it is.
    void AddAnimator(Animator& animator);
    // Out of both lists (the last entry takes its place).
    void RemoveAnimator(Animator& animator);

    void FixedUpdateFirstPass();
    void FixedUpdateSecondPass();
    void UpdateFirstPass();
    void UpdateSecondPass();

    // True when the frame's delta time is above 0, or time is stopped by a
    // zero time scale and real time moved (unscaled animators keep going).
    static bool IsTimeRunning(float deltaTime, float timeScale, float unscaledDeltaTime);

    const std::vector<Animator*>& GetNormalList() const { return m_Normal; }
    const std::vector<Animator*>& GetPhysicsList() const { return m_Physics; }

private:
    void RunNormal(bool firstPass);
    void RunPhysics(bool firstPass);

    std::vector<Animator*> m_Normal;
    std::vector<Animator*> m_Physics;
};

// Null outside the Animator class's lifetime.
AnimatorManager* GetAnimatorManager();
