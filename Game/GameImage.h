#pragma once
// The game's managed image, "Assembly-CSharp": every class of Game/, added to
// the scripting runtime beside the engine's image ("KeltoEngine") it stands
// on. The programs that link the game (the player, the data builder) hand
// RegisterGameImage to their start-up lists from their entries
// (SetGameImageRegistration).

namespace Game
{
// Adds the engine's image and the game's to the runtime (once); their
// classes register when the runtime starts.
void RegisterGameImage();
// The game's classes: one Register<Folder>Classes per folder of Game/.
void RegisterGameClasses();
} // namespace Game
