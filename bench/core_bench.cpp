#include <benchmark/benchmark.h>

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/events/EventDispatcher.h"

using namespace eng;

namespace {

// A fresh Director running an empty scene; reset again when the benchmark ends.
struct FreshScene {
    FreshScene() {
        Director* d = Director::getInstance();
        d->reset();
        d->setRenderer(nullptr);
        scene = Scene::create();
        d->runWithScene(scene);
    }
    ~FreshScene() { Director::getInstance()->reset(); }
    Scene* scene;
};

// One frame with `range(0)` nodes, each looping move, scale, fade and a wait.
void BM_FrameWithAnimatedNodes(benchmark::State& state) {
    FreshScene fresh;
    for (int i = 0; i < state.range(0); ++i) {
        Node* node = Node::create();
        node->setPosition(float(i % 640), float(i % 1388));
        fresh.scene->addChild(node);
        node->runAction(RepeatForever::create(Sequence::create(
            MoveBy::create(0.3f, {10, 5}), ScaleTo::create(0.2f, 1.2f), FadeTo::create(0.25f, 100),
            DelayTime::create(0.1f), MoveBy::create(0.3f, {-10, -5}), ScaleTo::create(0.2f, 1),
            FadeIn::create(0.25f))));
    }
    Director* director = Director::getInstance();
    for (auto _ : state) director->tick(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithAnimatedNodes)->Arg(2000)->Unit(benchmark::kMicrosecond);

// One custom event with text to `range(0)` listeners of its name, among others of other names.
void BM_CustomEventDispatch(benchmark::State& state) {
    FreshScene fresh;
    EventDispatcher& dispatcher = Director::getInstance()->getEventDispatcher();
    long received = 0;
    for (int i = 0; i < state.range(0); ++i) {
        dispatcher.addCustomEventListener("reFreshItemBoard", [&received](EventCustom* e) {
            received += static_cast<long>(e->getText().size());
        });
        dispatcher.addCustomEventListener("other", [](EventCustom*) {});
    }
    for (auto _ : state) dispatcher.dispatchCustomEvent("reFreshItemBoard", "12");
    benchmark::DoNotOptimize(received);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CustomEventDispatch)->Arg(20);

}  // namespace
