#pragma once
// The player loop: one call of PlayerLoop is one frame of the game - time,
// loading, input, fixed-time steps, behaviour updates, module updates, plugin
// messages, rendering and the end-of-frame bookkeeping - in a fixed order that
// scripts and modules rely on. The optional modules are reached through
// PlayerLoopCallbacks, the neighbours that are not part of the player runtime
// through PlayerServices, the graphics device through GetGfxDevice; each one
// that is absent is skipped.
//
// The order of one frame ("playing" is GetIsPlaying, read once per frame;
// "device valid": no device, or the device reports a valid state now):
//   re-entry refused; a lost device that cannot be recovered skips the frame;
//   procedural textures; cursor inside the window; the time manager advances;
//   AfterTimeUpdate; web streams; the preload queue integrates finished loads;
//   renderer visibility; render-texture pool (15 frames); text-mesh cache (5);
//   CanvasUpdateScreenSpaceRects; the input manager reads the frame's input;
//   delayed calls (startup pass); PhysicsSimulateZeroStep while the time scale
//   is 0; shell events;
//   each due fixed step (work only while playing): PhysicsRestoreInterpolated-
//   Transforms (first step only), audio, fixed behaviours, AnimatorFixed-
//   UpdateFirstPass, LegacyAnimationUpdate, PhysicsFixedUpdate, Physics2D-
//   FixedUpdate, AnimatorFixedUpdateSecondPass, delayed calls (fixed pass);
//   PhysicsInterpolate, Physics2DInterpolate (playing); GUI input events;
//   script mouse events (playing); NavMeshUpdate; update behaviours; delayed
//   calls (dynamic pass); AnimatorUpdateFirstPass, LegacyAnimationUpdate,
//   AnimatorUpdateSecondPass and networking (playing); particles begin; late
//   behaviours; delayed calls (dynamic pass); audio; legacy emitters;
//   PhysicsUpdateCloth (playing, device valid); particles end and dirty
//   renderers; skinning (device valid); native-plugin messages; the update
//   manager; video textures (device valid); the four canvas hooks;
//   PlayerRenderFrame, delayed calls (end-of-frame pass), the device ends the
//   frame and presents; renderers' frame update and pending resolution; the
//   input manager finishes the frame and the input events are dropped; the
//   rendered-frame counter; shader resets; script finalizers; memory
//   maintenance; the leaderboard service; the device's frame statistics reset.
//
// Thread: main thread only.

#include "Runtime/Player/FrameTimingCounters.h"

#include <cstdint>

// One frame. False when it was skipped because the graphics device is lost
// and cannot be recovered (nothing ran; the next call retries). A call from
// inside a frame logs the error "PlayerLoop called recursively!" and returns
// true without doing anything.
bool PlayerLoop();

// Renders the frame: the device begins a frame (recovering it when it is not
// valid; "Skipped rendering frame because GfxDevice is in invalid state
// (device lost)" when that fails, and nothing renders), the cameras,
// CanvasRenderOverlays and the GUI repaint; with present, the device ends the
// frame and EndFrameAndPresent. The loop passes false and presents itself.
void PlayerRenderFrame(bool present);

// The device presents (it hands the counters to the shell with its frame
// statistics), then the counters are cleared.
void EndFrameAndPresent();

const FrameTimingCounters& GetFrameTimingCounters();

// The scripts' target frame rate: -1 until set. Setting stores the value and
// tells the shell (PlayerServices::notifyFramerateChange).
int32_t GetTargetFrameRate();
void SetTargetFrameRate(int32_t framesPerSecond);

// Advanced once per frame, near the end; caches age their entries by it.
int32_t GetRenderedFrameCounter();
