/*
 * Renders a template into an image of its own and checks that the scene stays as it was. The probe
 * component counts creations, which would give away a template that was instantiated. A second
 * test covers a context that cannot draw, where the caller still gets a usable image.
 */
#include "RenderFixture.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/render/ModelPreview.h"

namespace {
// Counts creations: a preview must not bring its template to life.
struct PreviewProbe : bs::Component {
    static inline int created = 0;
    void OnCreate() override { ++created; }
};
BS_COMPONENT(PreviewProbe);

const glm::vec4 kShopBackground{0.2f, 0.6f, 0.3f, 1.0f};
}  // namespace

TEST_F(RenderTest, APreviewShowsTheTemplateOnItsBackground) {
    auto image = bs::render::RenderModelPreview(ctx, "PreviewTower", 96, kShopBackground);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 96);
    EXPECT_EQ(image->height, 96);
    glm::vec4 center = image->Pixel(48, 48);
    // The background has red 0.2 and green 0.6, so these two bounds can only be met by the model.
    EXPECT_GT(center.r, 0.4f);
    EXPECT_LT(center.g, 0.3f);
    EXPECT_TRUE(Near(image->Pixel(1, 1), kShopBackground));
    EXPECT_EQ(PreviewProbe::created, 0);
    EXPECT_EQ(ctx.Objects().size(), 0u) << "nothing is created in the scene";
}

TEST(ModelPreview, WithoutRenderingOrTemplateTheImageIsTheBackground) {
    bs::Context headless{bs::ContextOptions{"headless", BRICKSTORM_TEST_DATA, 1}};
    // An existing and an unknown name have to end alike: an image of the requested width in one
    // colour, not a null pointer.
    for (const char* name : {"PreviewTower", "NoSuchTemplate"}) {
        auto image = bs::render::RenderModelPreview(headless, name, 32, kShopBackground);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, 32);
        EXPECT_EQ(image->Pixel(16, 16), image->Pixel(0, 0)) << name;
    }
}
