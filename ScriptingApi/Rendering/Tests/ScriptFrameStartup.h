#pragma once
// The start-up of the script frame tests: the GL ES program factory, the
// rendering API engine and its scripting side with the test scripts of every
// frame test in one "Assembly-CSharp" image. Once per process, main thread,
// after a device was started.

void StartScriptFrameEngine();

// Each frame test file registers its script classes through these.
void RegisterFrameScriptClasses();
void RegisterSkinnedFrameScriptClasses();
