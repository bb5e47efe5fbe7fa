// The game's own screenshot flag, as the README pictures use it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <stb_image.h>

TEST(ScreenshotFlag, ASceneRunForSomeSecondsWritesItsPicture) {
    const std::filesystem::path out =
        std::filesystem::temp_directory_path() / ("bs-scene-shot-" + std::to_string(getpid()) + ".png");
    const std::string command =
        std::string(BRICKSTORM_BIN_DIR) +
        "/brickstorm --scene Gameplay --headless --seconds 1.5 --seed 2 --size 320x180 "
        "--log-level warn --screenshot '" +
        out.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    int w = 0, h = 0, n = 0;
    ASSERT_TRUE(stbi_info(out.string().c_str(), &w, &h, &n)) << "no picture written";
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 180);
    std::filesystem::remove(out);
}

// The README pictures aim at their hazards with --look: the picture of a match looks where it says.
TEST(ScreenshotFlag, AMatchPictureLooksWhereTheLookFlagTurnsTheView) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("bs-look-shot-" + std::to_string(getpid()));
    // How much bluer than red the upper half of the picture is: the sky is, the ground is not.
    auto skyInUpperHalf = [&](const char* look) {
        const std::filesystem::path out = dir / (std::string("look") + look + ".png");
        const std::string command =
            std::string(BRICKSTORM_BIN_DIR) +
            "/brickstorm --headless --seconds 3 --time-scale 4 --seed 2 --size 160x90 "
            "--log-level warn --hide-dialogs --profile '" +
            (dir / "profile").string() + "' --look " + look + " --screenshot '" + out.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        int w = 0, h = 0, n = 0;
        unsigned char* p = stbi_load(out.string().c_str(), &w, &h, &n, 3);
        EXPECT_NE(p, nullptr) << "no picture written";
        if (!p) return 0.0;
        double blueOverRed = 0;
        for (int i = 0; i < w * h / 2; ++i) blueOverRed += (p[i * 3 + 2] - p[i * 3]) / 255.0;
        stbi_image_free(p);
        return blueOverRed / (w * h / 2);
    };
    const double up = skyInUpperHalf("0,-70"), down = skyInUpperHalf("0,70");
    EXPECT_GT(up, 0.1) << "looking up, the sky fills the picture's top";
    EXPECT_LT(down, up - 0.15) << "looking down, the ground does (" << down << ")";
    std::filesystem::remove_all(dir);
}
