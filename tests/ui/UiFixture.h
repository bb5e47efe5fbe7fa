#pragma once
// A headless client with an interface: a canvas and helpers to place
// elements and touch the screen, stepping the virtual clock.

#include <gtest/gtest.h>

#include <glm/vec2.hpp>

#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/UIRect.h"

class UiTest : public ::testing::Test {
protected:
    static constexpr float kDt = 1.0f / 60.0f;

    UiTest() {
        ctx.AddSystem<bs::UIEventSystem>(ctx);
        canvas = ctx.CreateObject("Canvas");
        canvas->AddComponent<bs::Canvas>();
    }

    // An element of the given size centred at a screen point (anchored to the lower-left corner).
    bs::GameObject* Element(const char* name, glm::vec2 center, glm::vec2 size,
                            bs::GameObject* parent = nullptr) {
        bs::GameObject* o = ctx.CreateObject(name, parent ? parent : canvas);
        auto* r = o->AddComponent<bs::UIRect>();
        r->anchorMin = r->anchorMax = glm::vec2(0.0f);
        r->anchoredPosition = center;
        r->sizeDelta = size;
        r->Sync();
        return o;
    }

    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) ctx.Frame(kDt);
    }
    void Down(glm::vec2 p, int id = 0) {
        ctx.input().TouchDown(id, p);
        Frames();
    }
    void MoveTo(glm::vec2 p, int id = 0) {
        ctx.input().TouchMove(id, p);
        Frames();
    }
    void Up(glm::vec2 p, int id = 0) {
        ctx.input().TouchUp(id, p);
        Frames();
    }
    void Tap(glm::vec2 p, int id = 0) {
        Down(p, id);
        Up(p, id);
    }
    void Key(const char* key, bool down) {
        ctx.input().SetKey(key, down);
        Frames();
    }

    bs::Context ctx{bs::ContextOptions{"ui-test", "", 1}};
    bs::GameObject* canvas = nullptr;
};
