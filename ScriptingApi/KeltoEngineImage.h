#pragma once
// Adds the "KeltoEngine.dll" image with every class of the scripting API.
// Called once at start-up, before the scripting runtime starts.
void RegisterKeltoEngineImage();
