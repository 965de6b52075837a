#pragma once
// PlayerLoopCallbacks: the frame loop's hooks into the optional engine
// modules (animator, 3D and 2D physics, navigation, legacy animation, canvas).
// The loop never calls these modules directly: each module's manager fills its
// entries when it is created and clears them when it goes; a null entry is
// skipped, so an absent module costs nothing. Entries are named, never
// numbered: the order below is the record's field order, and the comment on
// each entry says when the loop (PlayerLoop.h) calls it.
//
// Thread: main thread; written at start-up and shutdown, read every frame.

struct PlayerLoopCallbacks
{
    using Hook = void (*)();

    // In each fixed step (while playing), after the physics hooks.
    Hook AnimatorFixedUpdateSecondPass = nullptr;
    // After the update behaviours (while playing), third of the animation group.
    Hook AnimatorUpdateSecondPass = nullptr;
    // After the update behaviours (while playing), first of the animation group.
    Hook AnimatorUpdateFirstPass = nullptr;
    // In each fixed step (while playing), first of the animation group.
    Hook AnimatorFixedUpdateFirstPass = nullptr;
    // In each fixed step (while playing), first of the physics group.
    Hook PhysicsFixedUpdate = nullptr;
    // After the fixed-step loop (while playing).
    Hook PhysicsInterpolate = nullptr;
    // Before the fixed steps, only while |time scale| < 1e-6.
    Hook PhysicsSimulateZeroStep = nullptr;
    // After the late-update phase, while playing and the graphics device is valid.
    Hook PhysicsUpdateCloth = nullptr;
    // In the first fixed step of a frame only (while playing), before the rest of it.
    Hook PhysicsRestoreInterpolatedTransforms = nullptr;
    // After the fixed-step loop (while playing), after PhysicsInterpolate.
    Hook Physics2DInterpolate = nullptr;
    // In each fixed step (while playing), after PhysicsFixedUpdate.
    Hook Physics2DFixedUpdate = nullptr;
    // After the GUI input events, before the update behaviours.
    Hook NavMeshUpdate = nullptr;
    // Never called by the loop.
    Hook LegacyAnimationFixedUpdate = nullptr;
    // While playing: in each fixed step after AnimatorFixedUpdateFirstPass, and
    // once per frame after AnimatorUpdateFirstPass (the legacy animation
    // manager tells the two apart by the time manager's fixed-step state).
    Hook LegacyAnimationUpdate = nullptr;
    // After the native-plugin messages, third of the canvas group.
    Hook CanvasUpdateWorldSpaceBatches = nullptr;
    // Fourth of the canvas group.
    Hook CanvasUpdateCameraSpaceBatches = nullptr;
    // While rendering the frame, after the cameras.
    Hook CanvasRenderOverlays = nullptr;
    // Early in the frame, after the caches are trimmed.
    Hook CanvasUpdateScreenSpaceRects = nullptr;
    // First of the canvas group.
    Hook CanvasUpdateCameraSpacePlacement = nullptr;
    // Second of the canvas group.
    Hook CanvasSendWillRenderCanvases = nullptr;
    // Right after the time update (no module fills it).
    Hook AfterTimeUpdate = nullptr;
};

// The one record. Modules change their own entries in place.
PlayerLoopCallbacks& GetPlayerLoopCallbacks();
// Every entry null again (engine clean-up, tests).
void ResetPlayerLoopCallbacks();
