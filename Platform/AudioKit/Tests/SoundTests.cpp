#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"
