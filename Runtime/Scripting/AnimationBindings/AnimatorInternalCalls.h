#pragma once
// The animator's internal calls: a clip's wrapper by instance ID, the
// animator's controller, parameter name hashing and triggers set or reset by
// name. Thread: main thread, at start-up after the scripting runtime.

#include <vector>

void RegisterAnimatorInternalCalls();
// Every name RegisterAnimatorInternalCalls registers, in its order.
const std::vector<const char*>& GetAnimatorInternalCallNames();
