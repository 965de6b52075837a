#include "Game/Tweening/Tests/TweeningTestFixture.h"
