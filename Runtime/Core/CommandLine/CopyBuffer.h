#pragma once
// The system copy buffer (clipboard) that the immediate-mode GUI reads and
// writes. This build keeps it inside the process. Main thread only.

#include <string>

std::string GetCopyBuffer();
void SetCopyBuffer(const std::string& text);
