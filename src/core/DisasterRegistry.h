#pragma once
// Disasters by class name: the fixed descriptors of the disaster classes, and
// the scene's one component of a class (found among the registered class
// names of the engine).

#include <string_view>

#include "core/Disaster.h"

namespace bs {
class Context;
}

class DisasterBehaviour;

namespace DisasterRegistry {

// The descriptor of a disaster class; nullptr for a name that is no disaster class.
const Disaster* Descriptor(std::string_view className);
// The scene's active component of that class, or nullptr (logged) when there is none.
DisasterBehaviour* Find(bs::Context& ctx, std::string_view className);

}  // namespace DisasterRegistry
