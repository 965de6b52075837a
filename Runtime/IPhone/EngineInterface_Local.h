#pragma once
// Platform-layer private: what the entry-point files share.

// A start-up failure: prints "   <what>", shuts down what started (the
// preferences are written, objects destroyed), runs the runtime's static
// clean-up and exits the process with status 1.
[[noreturn]] void ExitWithStartupFailure(const char* what);
