/*
 * Gives an economy test its own context, network and open profile, and takes the profile and its
 * folder away afterwards. The log listener is added before the profile is opened, so messages from
 * the opening are collected too. The destructor closes the profile before it deletes the folder,
 * and Reopen goes through the same path again to show what reached the disk.
 */
#pragma once
// A headless client whose profile lives in a fresh temporary folder, with an offline room service.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "economy/LocalProfile.h"
#include "platform/engine/Context.h"
#include "platform/net/Network.h"

class EconomyTest : public ::testing::Test {
protected:
    EconomyTest() {
        std::string pattern = (std::filesystem::temp_directory_path() / "bs-economy-XXXXXX").string();
        // On success mkdtemp has replaced the six X in place, so pattern then holds the real
        // folder name.
        folder = mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
        network = ctx.AddSystem<bs::net::Network>(ctx);
        ctx.log().AddListener([this](bs::LogLevel, const std::string& line) { logLines.push_back(line); });
        EXPECT_TRUE(LocalProfile::Open(ctx, folder / "profile"));
    }
    ~EconomyTest() override {
        LocalProfile::Close(ctx);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    void Reopen() {
        LocalProfile::Close(ctx);
        ASSERT_TRUE(LocalProfile::Open(ctx, folder / "profile"));
    }
    bool Logged(const std::string& part) const {
        for (const auto& l : logLines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    bs::Context ctx{bs::ContextOptions{"economy", BRICKSTORM_ASSETS, 7}};
    std::filesystem::path folder;
    bs::net::Network* network = nullptr;
    std::vector<std::string> logLines;
};
