#pragma once
// The registration stubs of the internal calls: one function per internal
// call, defined next to its implementation in the binding file of its managed
// class. RegisterAllInternalCalls runs them all; nothing else does.

// UnhandledExceptionHandlerBindings.cpp
void Register_KeltoEngine_UnhandledExceptionHandler_NativeUnhandledExceptionHandler();
