#pragma once
// The number of processors the process may run on (at least 1). Any thread.

#include <cstdint>

int32_t GetProcessorCount();
