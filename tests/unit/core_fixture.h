#pragma once
#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"

// A bare engine for core tests: the Director reset, an empty scene running, and time moving only
// in whole 1/60 s frames when the test says so.
class CoreTest : public ::testing::Test {
  protected:
    static constexpr float kFrame = 1.0f / 60;

    void SetUp() override {
        director()->reset();
        scene_ = eng::Scene::create();
        director()->runWithScene(scene_);
    }
    void TearDown() override { director()->reset(); }

    static eng::Director* director() { return eng::Director::getInstance(); }
    eng::Scene* scene() const { return scene_; }
    // A plain node on the running scene.
    eng::Node* addNode() {
        eng::Node* node = eng::Node::create();
        scene_->addChild(node);
        return node;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) director()->tick(kFrame);
    }
    // Frames until the node has no running action, at most `limit`; the number of frames run.
    int framesUntilIdle(const eng::Node* node, int limit = 10000) {
        int n = 0;
        while (node->getNumberOfRunningActions() > 0 && n < limit) {
            director()->tick(kFrame);
            ++n;
        }
        return n;
    }

  private:
    eng::Scene* scene_ = nullptr;  // owned by the Director
};
