#include "Runtime/Audio/AudioClassList.h"

#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/WebCamTexture.h"

#include "Runtime/Objects/ClassListRegistration.h"

#define KELTO_CLASS_OWNER_Audio KELTO_CLASS_OWNED

namespace
{
// Audio-owned rows of the class table, by ID.
constexpr int32_t kOwnedClassIDs[] = {
#define KELTO_CLASS(id, name, base, kind, owner) KELTO_CLASS_CAT_(KELTO_CLASS_WHEN_, KELTO_CLASS_IS_OWNED_(owner))(id, )
#include "Runtime/Objects/ClassList.h"
#undef KELTO_CLASS
    -1};

constexpr bool EveryOwnedClassIsOrdered()
{
    for (int32_t id : kOwnedClassIDs)
    {
        bool listed = id == -1;
        for (int32_t ordered : kAudioModuleClassOrder)
            listed = listed || ordered == id;
        if (!listed)
            return false;
    }
    return true;
}
static_assert(EveryOwnedClassIsOrdered(), "a class owned by Audio is missing from kAudioModuleClassOrder");

void RegisterIfOwned(int32_t classID)
{
    switch (classID)
    {
#define KELTO_CLASS(id, name, base, kind, owner)                                                                      \
    KELTO_CLASS_CAT_(KELTO_CLASS_WHEN_, KELTO_CLASS_IS_OWNED_(owner))(case id                                          \
                                                                      : RegisterListedClass<name, id, ClassKind::kind>(); \
                                                                      break;)
#include "Runtime/Objects/ClassList.h"
#undef KELTO_CLASS
    default:
        break;
    }
}
} // namespace

void RegisterAudioClasses()
{
    for (int32_t classID : kAudioModuleClassOrder)
        RegisterIfOwned(classID);
}
