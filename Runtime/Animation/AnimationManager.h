#pragma once
// The legacy animation manager: the Animation components that may animate,
// in two update lists (frame and fixed step), advanced from the player
// loop's legacy-animation hook; and the network provider through which the
// networking layer reads and writes the states of an observed component.
//
// Main thread only.

#include "Runtime/Core/Utilities/IntrusiveList.h"

#include <cstdint>

class Animation;

class AnimationManager
{
public:
    using List = IntrusiveList<Animation>;

    // Creates the manager, sets the loop's legacy-animation hooks and
    // registers the network provider.
    static void Initialize();
    // Unlinks every component (they stay alive), frees the manager and
    // unregisters the provider. The loop's hooks stay set.
    static void Cleanup();

    // One pass over the list the time manager's state picks: each listed
    // component once, a component linked during the pass waits for the next.
    void Update();

    List& GetUpdateList() { return m_UpdateList; }
    List& GetFixedUpdateList() { return m_FixedUpdateList; }

private:
    List m_UpdateList;
    List m_FixedUpdateList;
};

// Null before the Animation class's initialise hook ran.
AnimationManager* GetAnimationManager();

// One state's playback as the networking layer exchanges it.
struct NetworkAnimationState
{
    bool enabled = false;
    float weight = 0.0f;
    float time = 0.0f;
};

class IAnimationStateNetworkProvider
{
public:
    virtual ~IAnimationStateNetworkProvider() = default;
    virtual int32_t GetNetworkStateCount(Animation& animation) = 0;
    virtual void PackNetworkStates(Animation& animation, NetworkAnimationState* records, int32_t count) = 0;
    virtual void UnpackNetworkStates(Animation& animation, const NetworkAnimationState* records, int32_t count) = 0;
};
