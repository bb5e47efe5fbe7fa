#pragma once
// One headless client in the offline room with real physics, the ground at
// y = 0, the map's build grid, a player camera and the building HUD.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "building/Grid.h"
#include "building/PropSpawner.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Context.h"
#include "platform/net/Network.h"
#include "platform/physics/PhysicsWorld.h"

class BuildingTest : public ::testing::Test {
protected:
    static constexpr float kDt = 1.0f / 60.0f;

    BuildingTest();
    ~BuildingTest() override;

    // Builds the scene: grid, ground, camera and HUD, and runs its first frames.
    void Build();
    // A fresh profile that owns the given blocks (before Build).
    void OwnBlocks(const std::vector<std::string>& blocks);

    // A block created through the room, as the place button does.
    bs::GameObject* Block(const glm::vec3& position, const std::string& name = "prop_box1");
    // Puts the camera at eye and points it at target.
    void Aim(const glm::vec3& eye, const glm::vec3& target);
    void Frames(int n = 1);
    glm::vec3 Marker();
    int CountBlocks();
    int CountObjectsNamed(const std::string& name);

    bs::Context ctx{bs::ContextOptions{"building", BRICKSTORM_ASSETS, 3}};
    bs::PhysicsWorld& world = bs::AddPhysicsWorld(ctx);
    bs::net::Network* net = nullptr;
    bs::Camera* camera = nullptr;
    PropSpawner* tool = nullptr;
    Grid* grid = nullptr;

private:
    std::filesystem::path profileDir_;
};
