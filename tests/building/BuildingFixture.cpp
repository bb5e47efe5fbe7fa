/*
 * Sets up the scene that building tests act on and gives them small helpers to aim, place and
 * count. The constructor opens a room, so that Block can create objects through the network. A
 * test may then call OwnBlocks, and after it Build, which fills in the camera, tool and grid
 * pointers that Aim and Marker rely on. Time moves only through frames of kDt, so a change of aim
 * needs Frames before the marker is read.
 */
#include "BuildingFixture.h"

#include <cstdlib>

#include "building/Prop.h"
#include "economy/LocalProfile.h"
#include "economy/N_LocalPlayer.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/PlaneCollider.h"

BuildingTest::BuildingTest() {
    net = ctx.AddSystem<bs::net::Network>(ctx);
    net->CreateRoom("solo", bs::net::RoomOptions{});
    ctx.Frame(kDt);
}

BuildingTest::~BuildingTest() {
    // The profile is closed before its folder goes. The path stays empty unless OwnBlocks made a
    // folder, and then there is nothing to remove.
    LocalProfile::Close(ctx);
    if (!profileDir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(profileDir_, ec);
    }
}

void BuildingTest::OwnBlocks(const std::vector<std::string>& blocks) {
    std::string pattern = (std::filesystem::temp_directory_path() / "bs-building-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    profileDir_ = pattern;
    ASSERT_TRUE(LocalProfile::Open(ctx, profileDir_));
    for (const std::string& b : blocks) N_LocalPlayer::Unlock(ctx, b);
}

void BuildingTest::Build() {
    ctx.CreateObject("Ground")->AddComponent<bs::PlaneCollider>();
    ASSERT_NE(ctx.Instantiate("BuildGrid"), nullptr);
    bs::GameObject* eye = ctx.CreateObject("CAMERA_1");
    camera = eye->AddComponent<bs::Camera>();
    ASSERT_NE(ctx.Instantiate("BuildingHUD"), nullptr);
    tool = PropSpawner::GetPropSpawner(ctx);
    grid = Grid::GetGrid(ctx);
    ASSERT_NE(tool, nullptr);
    ASSERT_NE(grid, nullptr);
    tool->targetCamera = camera;
    Aim(glm::vec3(0, 50, 0), glm::vec3(0, 100, 1));  // at the sky until a test aims
    Frames(2);
}

bs::GameObject* BuildingTest::Block(const glm::vec3& position, const std::string& name) {
    // glm's quaternion constructor takes w first, so this is the identity: no rotation.
    bs::GameObject* b = net->Instantiate(name, position, glm::quat(1, 0, 0, 0));
    EXPECT_NE(b, nullptr) << name;
    return b;
}

void BuildingTest::Aim(const glm::vec3& eye, const glm::vec3& target) {
    camera->transform().SetPosition(eye);
    camera->transform().LookAt(target);
}

void BuildingTest::Frames(int n) {
    for (int i = 0; i < n; ++i) ctx.Frame(kDt);
}

glm::vec3 BuildingTest::Marker() {
    bs::GameObject* m = tool->GetMarkCube();
    EXPECT_NE(m, nullptr);
    // EXPECT_NE records the failure but carries on, so a missing marker must not be dereferenced.
    return m ? m->transform().Position() : glm::vec3(0.0f);
}

int BuildingTest::CountBlocks() {
    return static_cast<int>(ctx.FindObjectsOfType<Prop>().size());
}

int BuildingTest::CountObjectsNamed(const std::string& name) {
    int n = 0;
    // Objects already marked for destruction may still be in the list and are left out of the
    // count.
    for (const auto& o : ctx.Objects())
        if (!o->IsDestroying() && o->Name() == name) ++n;
    return n;
}
