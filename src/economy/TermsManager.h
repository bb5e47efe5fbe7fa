#pragma once
// The terms screen. Agreeing is kept in the profile, so the screen shows only until the player
// agrees once; declining closes the game.

#include <string>

#include "platform/engine/Component.h"

class TermsManager : public bs::Component {
public:
    static constexpr const char* PROPERTY_TERMS_AGREED = "property_terms_agreed";
    static constexpr const char* kTermsScene = "Terms";
    static constexpr const char* kLogoScene = "Logo";

    void Agree();
    void Decline();

    static bool HasAgreed(bs::Context& ctx);
    // Where the game starts: the terms until they were agreed to, the logo after.
    static std::string FirstScene(bs::Context& ctx);
};
