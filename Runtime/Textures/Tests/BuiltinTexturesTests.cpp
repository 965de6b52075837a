#include "Runtime/Textures/Tests/TexturesTestFixture.h"
