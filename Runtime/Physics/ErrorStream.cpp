/*
 * Logs each kit error, dropping its code and accepting a null file.
 */
#include "Runtime/Physics/ErrorStream.h"

#include "Runtime/Core/Log/Log.h"

void ErrorStream::reportError(PhysicsKit::ErrorCode, const char* message, const char* file, int line)
{
    LogMessage(message, 0, file ? file : "", line, kModeError);
}
