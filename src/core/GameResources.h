#pragma once
// Constants that several parts of the game must spell the same way, and the
// two live values (the character to spawn and the equipped weapons), which are
// per client.

#include <array>
#include <string>

#include "platform/engine/Component.h"

namespace bs {
class Context;
}

// Marks its scene object; the constants are what matter.
class GameResources : public bs::Component {
public:
    struct AnimatorWords {
        static constexpr const char* WORD_GUN_TYPE = "WeaponType_int";
        static constexpr const char* WORD_WALK_SPEED = "Speed_f";
        static constexpr const char* WORD_DEATH = "Death_b";
        static constexpr const char* WORD_CROUCH = "Crouch_b";
        static constexpr const char* WORD_SHOOT = "Shoot_b";
    };
    struct Tags {
        static constexpr const char* TAG_PLAYER_UI_COMPONENT = "PlayerUIComponent";
        static constexpr const char* TAG_BUTTON_FIRE = "ButtonFire";
        static constexpr const char* TAG_GAME_SPAWN = "HunterSpawn";
    };
    struct Resources {
        static constexpr const char* RESOURCE_FX_GUNFLASH = "FX_GunFlash";
    };
    struct ObjectNames {
        static constexpr const char* OBJECT_NAME_SPINE_JNT1 = "Hips_jnt/Spine_jnt/Spine_jnt 1/";
        static constexpr const char* OBJECT_NAME_SPINE_HEAD =
            "Hips_jnt/Spine_jnt/Spine_jnt 1/Chest_jnt/Neck_jnt/Head_jnt/";
        static constexpr const char* OBJECT_NAME_RIGHT_HAND =
            "Hips_jnt/Spine_jnt/Spine_jnt 1/Chest_jnt/Shoulder_Right_jnt/Arm_Right_jnt/Forearm_Right_jnt/"
            "Hand_Right_jnt/";
    };
    struct Keys {
        static constexpr const char* KEY_GAME_MODE = "KEY_GAME_MODE";
    };
    struct Game {
        static constexpr const char* DEFAULT_CHARACTER = "SP2_Character_Reporter_Black";
        static constexpr int MAX_WEAPON_SLOTS = 3;
        // Rooms carry the index: new modes go at the end so existing rooms keep their meaning.
        static constexpr std::array<const char*, 4> GAME_MODES = {"Classic", "Ultra", "Protector",
                                                                  "Prop Hunt"};
        enum GAME_MODES_ENUM { Classic = 0, Ultra = 1, Protector = 2, PropHunt = 3 };

        // The live values of one client.
        struct Live {
            std::string CHARACTER = DEFAULT_CHARACTER;
            std::array<std::string, 4> WEAPONS = {"SA_Wep_RevolverA", "", "", ""};
        };
        static std::string& CHARACTER(bs::Context& ctx);
        static std::array<std::string, 4>& WEAPONS(bs::Context& ctx);
        // The mode name of a room property value; "" when out of range.
        static std::string ModeName(int index);
    };
};

// Marks the gameplay scene's root object.
class SGamePlay : public bs::Component {};
