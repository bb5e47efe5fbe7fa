/*
 * Test code builds scenes through PhysicsTest, advances them with Steps and reads results from the
 * world or from ContactLog components. GoogleTest constructs a new fixture for each test, so no
 * objects carry over from one test to the next.
 */
#pragma once
// A context with a physics world and small builders for test scenes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PlaneCollider.h"
#include "platform/physics/Rigidbody.h"

// Writes down every contact its object hears about.
class ContactLog : public bs::Component {
public:
    std::vector<std::string> triggers;  // names of the other colliders' objects
    std::vector<std::string> collisions;
    // Filled together with collisions, so the same index in both belongs to one contact.
    std::vector<glm::vec3> normals;
    void OnTriggerEnter(bs::Collider& other) override { triggers.push_back(other.object().Name()); }
    void OnCollisionEnter(const bs::Collision& c) override {
        collisions.push_back(c.gameObject->Name());
        normals.push_back(c.normal);
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    // The position is in world space even under a parent: it is set after parenting, and a
    // parent's scale does not shift it.
    bs::GameObject* Object(const std::string& name, const glm::vec3& position,
                           bs::GameObject* parent = nullptr) {
        bs::GameObject* o = ctx.CreateObject(name, parent);
        o->transform().SetPosition(position);
        return o;
    }
    bs::BoxCollider* Box(const std::string& name, const glm::vec3& position,
                         const glm::vec3& size = glm::vec3(1), bs::GameObject* parent = nullptr) {
        auto* box = Object(name, position, parent)->AddComponent<bs::BoxCollider>();
        // The size comes before scaling: a size of 1 under a parent scaled by 4 is 4 wide in the
        // world.
        box->size = size;
        return box;
    }
    bs::Rigidbody* DynamicBox(const std::string& name, const glm::vec3& position) {
        return Box(name, position)->object().AddComponent<bs::Rigidbody>();
    }
    // ContactTest finds this object by its name to attach a log.
    void Ground() { Object("ground", glm::vec3(0))->AddComponent<bs::PlaneCollider>(); }
    bs::CharacterController* Mover(const std::string& name, const glm::vec3& position) {
        auto* cc = Object(name, position)->AddComponent<bs::CharacterController>();
        // With a height of 2, a centre 1 up makes the capsule span 0 to 2 above the object.
        cc->center = glm::vec3(0, 1, 0);  // the feet at the object's position
        cc->radius = 0.5f;
        cc->height = 2.0f;
        return cc;
    }
    void Steps(int n) {
        // Each frame is given exactly one fixed step of time, so n counts physics steps.
        for (int i = 0; i < n; ++i) ctx.Frame(bs::Time::kFixedStep);
    }

    // Must be declared before world, whose initializer uses it: members are initialized in the
    // order of declaration.
    bs::Context ctx{bs::ContextOptions{"physics", "", 1}};
    bs::PhysicsWorld& world = bs::AddPhysicsWorld(ctx);
};
