#pragma once

// The web engine of the experiment controls, in the program's process or in the host's.
namespace Engine {
// Chooses how the engine's views draw, once, before the first page: under a software
// OpenGL the engine composites in software and its views paint as plain widgets.
void start();
} // namespace Engine
