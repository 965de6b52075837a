/*
 * Holds the copied text in one string, empty at first.
 */
#include "Runtime/Core/CommandLine/CopyBuffer.h"

namespace
{
std::string s_CopyBuffer;
}

std::string GetCopyBuffer() { return s_CopyBuffer; }
void SetCopyBuffer(const std::string& text) { s_CopyBuffer = text; }
