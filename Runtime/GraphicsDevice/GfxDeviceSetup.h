#pragma once
// Creation of the process's one graphics device and the accessors every
// renderer uses. The platform layer's graphics start-up calls
// InitializeGfxDevice once the shell's view exists; it maps the shell's API
// choice to a renderer code and creates that back end directly (a recording
// client with a render thread is built only on request: renderers 8, 11 and 16
// are always driven directly). Back ends register a creation function per
// renderer code from the start-up list.
//
// The accessors read plain globals without locks: they are written during
// start-up (or a test's set-up) before rendering begins.

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GraphicsDevice/GraphicsDeviceFwd.h"

#include <cstddef>
#include <cstdint>

// Bits of the creation flags of CreateClientGfxDevice.
enum GfxDeviceCreationFlags : uint32_t
{
    kGfxCreateThreaded = 1 << 0,    // the client runs a render thread
    kGfxCreatePassOn = 1 << 1,      // handed to the real device's creation; ignored
    kGfxCreateDirect = 1 << 2,      // the real device itself, no client
    kGfxCreateClientOnly = 1 << 3,  // record without a worker or real device
    kGfxCreateWorkerOption = 1 << 4, // handed to the worker start-up with the threaded bit
};

// Client modes of SetClientMode.
enum GfxClientMode : int
{
    kGfxClientNone = 0,
    kGfxClientThreaded = 1,
    kGfxClientUnthreaded = 2,
};

// A new device of one renderer, allocated with KELTO_NEW under kMemGfxDevice
// (DestroyRealGfxDevice frees it so), or null when it cannot be made.
using GfxDeviceFactory = GfxDevice* (*)();
// The recording client in front of a real device of renderer (issue of the
// threaded mode); bufferSize is the command stream's size in bytes.
using GfxDeviceClientFactory = GfxDevice* (*)(int renderer, uint32_t flags, size_t bufferSize);

// The creation function of a renderer code; null removes it. Codes outside
// 0..31 are ignored.
void RegisterGfxDeviceFactory(int renderer, GfxDeviceFactory factory);
void SetGfxDeviceClientFactory(GfxDeviceClientFactory factory);

// Picks the renderer from the shell's API choice (2 -> 8, 3 -> 11, 4 -> 16,
// anything else -> 4), creates the device and makes it current, then lets the
// material system derive its capability flags. True when a device exists
// afterwards.
bool InitializeGfxDevice();
// With kGfxCreateDirect: CreateRealGfxDevice(renderer). Otherwise the
// recording client (stream of bufferSize bytes, 0x800000 when 0), or null with
// an error when no client factory is registered.
GfxDevice* CreateClientGfxDevice(int renderer, uint32_t flags, size_t bufferSize);
// Whether a back end is registered for the renderer of the shell's API
// choice (2, 3, 4).
bool HasGfxDeviceForApiChoice(int api);
// The registered back end of renderer; null for codes without one.
GfxDevice* CreateRealGfxDevice(int renderer);

// The current device (the client when one is used). Only while one exists.
GfxDevice& GetGfxDevice();
// The same, null when none exists.
GfxDevice* GetGfxDeviceNoCheck();
// The device that talks to the GPU: the real device when a client is in front
// of it, else the current device. Only while a device exists.
GfxDevice& GetRealGfxDevice();
bool IsGfxDeviceCreated();
// Stores the current device (null forgets it; nothing is destroyed).
void SetGfxDevice(GfxDevice* device);
// Stores the real device and records the calling thread as the render thread.
void SetRealGfxDevice(GfxDevice* device);
void SetRenderThread();
Thread::ThreadID GetRenderThreadID();
// Destroys and frees the real device when one is set, and forgets it.
void DestroyRealGfxDevice();
void SetClientMode(int mode);
int GetClientMode();

// --- Tests only. InitializeGfxDevice reads a threading mode of 0 (1 threaded,
// 2 not threaded) and the machine's processor count; these replace them, -1
// restores the normal value. The mode only decides the flags of renderer
// codes 0, 1, 2, 6, 12, 13 and 14; the others always get kGfxCreateDirect.
void SetGfxThreadingModeForTests(int mode);
void SetGfxProcessorCountForTests(int count);
// With enable, every renderer code (the GL ES and Metal devices too) takes
// the flags the threading mode decides: mode 1 a client with a render
// thread, mode 2 a client without one. The player never sets it.
void SetGfxClientForEveryRendererForTests(bool enable);
// The threading mode InitializeGfxDevice last used (3 before it ran).
int GetGfxThreadingMode();
