#include "Runtime/Audio/Tests/AudioTestFixture.h"
