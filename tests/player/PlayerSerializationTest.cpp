/*
 * Checks the player state stream in both directions. For incoming records, the scripted actor 2
 * owns a character, PushStream sends values for it, and the tests read the PlayerSerialization
 * fields, the Animator and the eased transform after some frames. For outgoing ones, the records
 * that the room captured from the local character are decoded and then replayed onto a remote
 * copy. Records are matched to characters by view id.
 */
#include <algorithm>
#include <cmath>

#include "PlayerFixture.h"
#include "platform/engine/Animator.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/net/PoseRecord.h"
#include "player/CameraController.h"
#include "player/PlayerSerialization.h"

namespace {

using bs::net::Args;
using Floats = std::vector<float>;

class PlayerSerializationTest : public PlayerTest {
protected:
    // Builds a record in the order the reader expects: position, rotation as x, y, z, w, look,
    // animation, death, speed. The default rotation is a quarter turn about the y axis. The C++
    // type of each value matters, since a value of the wrong type ends the reading.
    static Args Record(glm::vec3 p, float look = 0.5f, int animation = 3, bool death = true,
                       float speed = 6) {
        return Args{
            Floats{p.x, p.y, p.z}, Floats{0, 0.7071068f, 0, 0.7071068f}, look, animation, death, speed};
    }
};

TEST_F(PlayerSerializationTest, ARemoteCopyClosesThirteenPercentOfTheGapPerFrameAndComesToRest) {
    Start();
    bs::GameObject* other = RemoteCharacter(2, {0, 0, 0});
    ASSERT_NE(other, nullptr);
    auto* anim = other->GetComponent<bs::Animator>();
    PushStream(ViewOf(*other), Record({12, 0, 0}), 2);

    float gap = 12;
    for (int frame = 0; frame < 5; ++frame) {
        Frames(1);
        const float next = 12 - other->transform().Position().x;
        // Each frame closes 8/60 of what is left, so the gap goes from 12 to 10.4 to about 9.01;
        // the ratio stays constant while the step shrinks.
        EXPECT_NEAR(next / gap, 1 - 8.0f / 60.0f, 1e-3f) << "frame " << frame;
        gap = next;
    }
    EXPECT_FLOAT_EQ(anim->GetFloat("Speed_f"), 6);
    EXPECT_TRUE(anim->GetBool("Death_b"));
    EXPECT_EQ(anim->GetInteger("Animation_int"), 0);  // replaced in the same frame
    // The look angle eases from 0 towards 0.5 at the same rate, reaching about 0.256 after five
    // frames.
    EXPECT_NEAR(anim->GetFloat("Body_Vertical_f"), 0.5f * (1 - std::pow(1 - 8.0f / 60.0f, 5.0f)), 1e-3f);

    Frames(300);  // the owner stopped sending: the copy rests at the last record
    EXPECT_NEAR(other->transform().Position().x, 12, 1e-3f);
    // A quaternion and its negative are the same rotation, hence abs; glm's constructor takes w
    // first, unlike the record.
    EXPECT_NEAR(std::abs(glm::dot(other->transform().Rotation(), glm::quat(0.7071068f, 0, 0.7071068f, 0))), 1,
                1e-4f);
}

TEST_F(PlayerSerializationTest, AValueOfTheWrongTypeEndsTheRecordWithoutTouchingOtherFields) {
    // The expected values show where reading stopped: fields before the bad value are taken and
    // the rest keep their initial state. With death sent as an int, position and look arrive but
    // death stays false.
    struct Case {
        const char* name;
        Args record;
        glm::vec3 position;  // what playerPos holds afterwards
        float look;
        bool death;
    };
    const glm::vec3 p(1, 2, 3);
    const Case cases[] = {
        {"position as a float", Args{1.0f, Floats{0, 0, 0, 1}, 0.9f, 1, true, 6.0f}, {0, 0, 0}, 0, false},
        {"position of two floats",
         Args{Floats{1, 2}, Floats{0, 0, 0, 1}, 0.9f, 1, true, 6.0f},
         {0, 0, 0},
         0,
         false},
        {"rotation and look swapped", Args{Floats{1, 2, 3}, 0.9f, Floats{0, 0, 0, 1}, 1, true, 6.0f}, p, 0,
         false},
        {"death as an int", Args{Floats{1, 2, 3}, Floats{0, 0, 0, 1}, 0.9f, 1, 1, 6.0f}, p, 0.9f, false},
        {"short record", Args{Floats{1, 2, 3}, Floats{0, 0, 0, 1}, 0.9f}, p, 0.9f, false},
        {"a position that is not a number",
         Args{Floats{NAN, 2, 3}, Floats{0, 0, 0, 1}, 0.9f, 1, true, 6.0f},
         {0, 0, 0},
         0,
         false},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new character for each case starts from zeroed fields; reusing one would carry over
        // the 7, true and 6 of the valid record below.
        bs::GameObject* other = RemoteCharacter(2, {0, 0, 0});
        auto* s = other->GetComponent<PlayerSerialization>();
        // Makes the count below cover this record alone, which must log exactly one warning.
        warnings.clear();
        PushStream(ViewOf(*other), c.record, 2);
        Frames(1);
        EXPECT_EQ(s->playerPos, c.position);
        EXPECT_FLOAT_EQ(s->lookDir, c.look);
        EXPECT_EQ(s->death, c.death);
        EXPECT_EQ(s->speed, 0.0f);
        EXPECT_EQ(
            std::count_if(warnings.begin(), warnings.end(),
                          [](const std::string& e) { return e.find("player stream") != std::string::npos; }),
            1);
        // A NaN that got into the eased position would stay there, as each later step is computed
        // from the current value.
        EXPECT_TRUE(std::isfinite(other->transform().Position().x));

        PushStream(ViewOf(*other), Record({7, 0, 0}), 2);  // the next record reads normally
        Frames(1);
        EXPECT_EQ(s->playerPos, glm::vec3(7, 0, 0));
        EXPECT_TRUE(s->death);
        EXPECT_FLOAT_EQ(s->speed, 6);
        Frames(61);  // past the second in which one warning about a sender reaches the log
    }
}

TEST_F(PlayerSerializationTest, TheOwnerStreamsPoseAndAnimationInTheAgreedOrder) {
    Start();
    bs::GameObject* mine = Character();
    mine->GetComponent<bs::Animator>()->SetBool("Death_b", true);
    CameraController::staticReference(ctx)->verticalLook = -0.25f;
    // Drops what was sent during start-up, so the count covers exactly the 60 frames that follow.
    room->streams.clear();
    Frames(60);
    std::vector<Args> records;
    for (const auto& [view, values] : room->streams)
        if (view == ViewOf(*mine)) records.push_back(values);
    // Sixty frames are one second, so about 15 records means one every four frames; the margin of
    // 1 allows for where the window falls.
    EXPECT_NEAR(static_cast<double>(records.size()), 15.0, 1.0);  // the default send rate
    ASSERT_FALSE(records.empty());
    // One compact record a send; read back, it holds the pose and the four animation values.
    bs::net::PoseRecordReader reader;
    // One reader takes the records in order, because a record may hold only changes to earlier
    // ones; after the loop the pose is the latest state.
    bs::net::Pose pose;
    int applied = 0;
    for (const Args& r : records) {
        ASSERT_EQ(r.size(), 1u);
        // The window may open on changes to a full record sent before it.
        applied += reader.Read(std::get<bs::net::ByteArray>(r[0]), pose) ==
                   bs::net::PoseRecordReader::Result::Applied;
    }
    // Records before the first full one in the window cannot be applied, so only about half are
    // required.
    EXPECT_GE(applied, 7);
    const glm::vec3 p = mine->transform().Position();
    EXPECT_LT(glm::length(pose.position - p), 1e-3f);
    EXPECT_GT(std::abs(glm::dot(pose.rotation, mine->transform().Rotation())), 0.99999f);
    EXPECT_NEAR(pose.look, -0.25f, 5e-3f);
    EXPECT_EQ(pose.animation, 0);
    EXPECT_TRUE(pose.death);
    EXPECT_FLOAT_EQ(pose.speed, 0.0f);

    // A remote copy of another player follows those records.
    bs::GameObject* other = RemoteCharacter(2, {0, 0, 0});
    // All the records arrive within one frame, so the fields must end up with the newest.
    for (const Args& r : records) PushStream(ViewOf(*other), r, 2);
    Frames(1);
    auto* s = other->GetComponent<PlayerSerialization>();
    EXPECT_LT(glm::length(s->playerPos - p), 1e-3f);
    EXPECT_TRUE(s->death);

    // Our own copy never eases toward records (the controller moves it).
    PushStream(ViewOf(*mine), Record({50, 0, 50}), 2);
    Frames(5);
    // If our own character eased towards the record, five frames would carry x to about 25.
    EXPECT_LT(mine->transform().Position().x, 1.0f);
}

}  // namespace
