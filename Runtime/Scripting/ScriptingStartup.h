#pragma once
// Internal-call registration and the start-up of the scripting runtime.
//
// Managed code reaches native code only through internal calls: a native
// function registered under the managed method's full name,
// "KeltoEngine.<Class>::<method>" (namespace included, no argument list, so
// overloads share one function). A managed call site resolves its function
// once, by its full signature ("KeltoEngine.Input::GetButton(System.String)"),
// falling back to the text before "(".
//
// Thread: main thread, at launch, before any managed code runs.

#include "Platform/Aotrun/InternalCall.h"

#include <string>

// Hands (name, function) to the runtime's registry with the function's C++
// signature: a managed call site whose signature differs is refused with a
// clear error at its first call. A later registration of the same name
// replaces the earlier one. Called by registration stubs only.
template<class R, class... A>
void RegisterInternalCall(const char* name, R (*function)(A...))
{
    Aotrun::AddInternalCall(name, function);
}

// The list of every internal call of the engine (Bindings/).
void RegisterAllInternalCalls();
// RegisterAllInternalCalls, then the engine modules' registration records
// (RunModuleRegistrations).
void RegisterInternalCallsAndModules();

// Starts the scripting runtime, in this order: registers every internal
// call and module, adds the script language's runtime image
// ("KeltoScript.Lang"), sets the unhandled-exception policy 0, hands over the
// command-line arguments, sets the configuration and data directories (the
// runtime finds its "Metadata" folder and resources below the data
// directory), initialises the runtime with the root domain "Aotrun Root
// Domain", and links the object model to it (wrapper GC handles and the
// destroyed-object test). Answers true; the shell treats false as fatal.
// Called once by the shell with the managed folder ("Managed" in the data
// folder) for both directories and one empty argument.
bool InitializeScriptingRuntime(const std::string& configDirectory, const char* dataDirectory, int argumentCount,
                                const char* const* arguments);

// Fills the object model's scripting link table (ScriptingObjectBridge.h)
// and its script-component table (ScriptComponentHooks.h) with the runtime's
// functions. Part of InitializeScriptingRuntime.
void InstallScriptingObjectBridge();

// The game's managed image ("Assembly-CSharp", kGameImageName): a program
// that links the game (the player, the data builder) sets, from its entry,
// the function adding that image and every image it stands on to the
// runtime; the start-up lists run it beside the engine's image. Programs
// without the game leave it unset.
extern const char* const kGameImageName;
using GameImageRegistration = void (*)();
void SetGameImageRegistration(GameImageRegistration registerImages);
// Runs the function set; false when none is.
bool RegisterGameImageFromStartupList();
