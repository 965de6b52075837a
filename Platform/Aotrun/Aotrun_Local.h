#pragma once
// Shared state of the runtime's own files. Nothing outside Platform/Aotrun
// (and its tests) includes this.

#include "Platform/Aotrun/RtTypes.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace System
{
class Exception;
class String;
} // namespace System

namespace Aotrun
{
// Every class record ever made, for liveness and class-pointer checks.
struct ClassTable
{
    std::recursive_mutex mutex; // the registry lock
    std::vector<RtImage*> images;
    std::vector<RtClass*> classes;
};
ClassTable& GetClassTable();

// Is klass a class record of this runtime? Lock-free, for conservative scans.
bool IsKnownClass(const void* klass);
void NoteKnownClass(const RtClass* klass);

// Starts the collector once (idempotent, any thread).
void EnsureCollector();
// Makes the calling thread the runtime's main thread (finalisers run there).
void SetMainThread();
// Collected, scanned memory that is not a managed object (coroutine frames).
void* AllocateScannedBlock(size_t size);

// Registers the core library's classes (once).
void RegisterCorlib();
RtImage* CorlibImage();

// The core classes the runtime itself needs.
RtClass* ObjectClass();
RtClass* StringClass();
RtClass* ArrayClass();
RtClass* VoidClass();

// Exception objects for failures where a new one cannot be made.
System::Exception* SharedOutOfMemoryException();

// Per-thread script frames, innermost first.
struct FrameRecord
{
    const RtMethod* method;
    const char* className;  // used when method is null
    const char* methodName; // used when method is null
    FrameRecord* parent;
};
// Local-exec: the runtime links into programs only (no shared objects), so
// the frame push addresses the slot directly instead of holding its offset
// in a saved register across every script call.
extern constinit thread_local FrameRecord* t_TopFrame [[gnu::tls_model("local-exec")]];
std::string FormatStackTrace(const FrameRecord* frame);

// A frame of managed code found on the native stack (NativeStack.cpp).
struct ManagedFrame
{
    const RtClass* klass = nullptr;
    const RtMethod* method = nullptr; // null for a method that is not registered
    std::string methodName;
    std::string file; // relative to the source tree; empty without debug information
    int32_t line = 0;
};
// At most this many native frames (inlined calls included) are told.
constexpr size_t kMaxNativeFrames = 96;
// The return addresses of the calling thread's native stack, from the
// caller's frame outwards, at most capacity of them: cheap, nothing is
// looked up. ManagedFramesAt tells what they were.
size_t CaptureNativeStack(uintptr_t* pcs, size_t capacity);
// The managed frames at the addresses CaptureNativeStack gave, innermost
// first (coroutine bodies named after their generator method). Empty when the
// program has no symbols to tell.
std::vector<ManagedFrame> ManagedFramesAt(const uintptr_t* pcs, size_t count);
// The class and method of a C++ function name ("Game::Spawner::Spawn(float)",
// mangled or not); false when it names no registered managed class.
bool ResolveNativeFunction(const char* function, ManagedFrame& frame);
// "  at Ns.Class.Method (Params) [0x00000] in file:line" lines.
std::string FormatManagedFrames(const std::vector<ManagedFrame>& frames);
std::string FormatMethod(const RtMethod* method);

// Stores exception as the class's initialisation failure.
uint32_t NewStrongHandle(System::Object* object);
void FreeHandle(uint32_t handle);
System::Object* HandleTarget(uint32_t handle);

// Logs a managed exception that no caller can take (finalisers).
void ReportUnhandled(System::Object* exception, const char* where);

// Unique non-zero token of the calling thread.
uint64_t CurrentThreadToken();

// A class's fully built interface map entry for interfaceClass, or null.
const RtInterfaceImpl* FindInterfaceImpl(const RtClass* klass, const RtClass* interfaceClass);
} // namespace Aotrun
