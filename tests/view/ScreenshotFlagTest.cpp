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
