#pragma once
// For the toolkit-based test programs whose scripts need the scene modules:
// physics and the legacy animation (their classes, internal calls and the
// physics manager), the GUI's internal calls, and the tags "Untagged" (0)
// and "MainCamera" (5). A program calls these from its MoreEngineClasses and
// MoreEngineSetUp (ToolkitTestFixture.h) and adds what else it needs.

namespace ToolkitTest
{
void RegisterSceneModuleClasses();
void StartSceneModules();
} // namespace ToolkitTest
