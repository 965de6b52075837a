#pragma once
// ErrorStream: where the physics kit's errors reach the engine's log: every
// report is logged as an error with its message, file and line.
//
// Thread: any (the kit reports on the calling thread; the log is thread-safe).

#include "Platform/PhysicsKit/PhysicsKitTypes.h"

class ErrorStream final : public PhysicsKit::ErrorOutput
{
public:
    void reportError(PhysicsKit::ErrorCode code, const char* message, const char* file, int line) override;
};
