#pragma once
// Registers the internal calls of KeltoEngine.Screen (the screen manager
// lives in this layer). Main thread, at engine start, before scripts run.

void RegisterScreenInternalCalls();
