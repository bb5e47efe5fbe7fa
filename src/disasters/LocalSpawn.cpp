/*
 * Looks the template up first to learn its rotation, then instantiates it by name with that
 * rotation, so a failed lookup ends in a warning and nullptr before anything is created.
 */
#include "disasters/LocalSpawn.h"

#include <string>

#include "platform/engine/Context.h"
#include "platform/engine/Resources.h"

bs::GameObject* LocalSpawn::WithOwnRotation(bs::Context& ctx, std::string_view templateName,
                                            const glm::vec3& position) {
    std::string error;
    const bs::ObjectDesc* desc = ctx.resources().Template(templateName, error);
    if (!desc) {
        ctx.log().Warn("cannot create \"" + std::string(templateName) + "\": " + error);
        return nullptr;
    }
    return ctx.Instantiate(templateName, position, desc->rotation);
}
