/*
 * Sets the macros that adapt the shared class list to this module. They must be defined before
 * ClassListInOrder.h is included, and RegisterAudioClasses then forwards to the registration in
 * module order.
 */
#include "Runtime/Audio/AudioClassList.h"

#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/WebCamTexture.h"

#define KELTO_CLASS_OWNER_Audio KELTO_CLASS_OWNED
#define KELTO_CLASS_ORDER kAudioModuleClassOrder
#define KELTO_CLASS_ORDER_OWNER "Audio"
#include "Runtime/Objects/ClassListInOrder.h"

void RegisterAudioClasses() { RegisterOwnedClassesInOrder(); }
