#pragma once
// The start-up both rendering API test programs share: the object model with
// the rendering, mesh, texture, shader, scripting and text classes (a device
// is the caller's), then the scripting side - the engine image, the runtime,
// the rendering internal calls and a scripting manager that loaded the
// listed assemblies. Once per process, main thread.

#include <cstdint>
#include <string>
#include <vector>

// moreClasses: registers the classes of further areas (null: none).
void StartRenderingApiEngine(void (*moreClasses)() = nullptr);
// Images the test adds (aotrun_add_image) must be added before this.
void StartRenderingApiScripting(const std::vector<std::string>& assemblies);

// The instance IDs of every object alive now.
std::vector<int32_t> LiveInstanceIDs();
// Destroys every object whose ID kept does not list: game objects first
// (their components go with them), then the rest.
void DestroyObjectsNotIn(const std::vector<int32_t>& kept);
