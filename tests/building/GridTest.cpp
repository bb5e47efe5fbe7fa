/*
 * Checks the build grid's lattice on a bare context, without physics or a scene. The fixture only
 * adds the component; the points appear with the first frame, so each test runs one before relying
 * on them. Lookups are then compared with exact points, including ties and queries outside the
 * lattice.
 */
#include <gtest/gtest.h>

#include "building/Grid.h"
#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"

namespace {

class GridTest : public ::testing::Test {
protected:
    GridTest() { grid = ctx.CreateObject("Grid")->AddComponent<Grid>(); }
    bs::Context ctx{bs::ContextOptions{"grid", "", 1}};
    Grid* grid = nullptr;
};

TEST_F(GridTest, LiftsItselfAndBuildsTwentyFivePointsOnItsFirstFrame) {
    EXPECT_FALSE(grid->GetNearestBlock(0, 0, 0).has_value()) << "no lattice before the first frame";
    ctx.Frame(0.02f);
    // x is the outer index and z the inner one: entry 7 is 1 * 5 + 2, the point (1, 1, 2).
    ASSERT_EQ(grid->blocks.size(), 25u);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) EXPECT_EQ(grid->blocks[i * 5 + j], glm::vec3(i, 1, j)) << i << "," << j;
    ctx.Frame(0.02f);
    EXPECT_EQ(grid->blocks.size(), 25u) << "built once";
}

TEST_F(GridTest, AnswersTheNearestPointAtTheWorkingHeight) {
    ctx.Frame(0.02f);
    grid->SetHeight(3.5f);
    struct Case {
        glm::vec3 query;
        glm::vec3 expected;
    };
    // In the four-way tie (2,2), (2,3), (3,2) and (3,3) are equally near; (2,2) wins because its
    // index 12 comes first.
    const Case cases[] = {
        {{2.4f, 7, 3.6f}, {2, 3.5f, 4}},
        {{0.5f, 1, 0}, {0, 3.5f, 0}},     // halfway in x: the earlier point in list order
        {{1, 1, 2.5f}, {1, 3.5f, 2}},     // halfway in z
        {{2.5f, 1, 2.5f}, {2, 3.5f, 2}},  // four-way tie
        {{-10, 1, 100}, {0, 3.5f, 4}},    // far outside: a corner
        {{9, 1, 2.2f}, {4, 3.5f, 2}},     // beyond an edge
    };
    for (const Case& c : cases) {
        auto p = grid->GetNearestBlock(c.query.x, c.query.y, c.query.z);
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(*p, c.expected) << c.query.x << "," << c.query.y << "," << c.query.z;
    }
}

}  // namespace
