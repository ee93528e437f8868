/*
 * Loads scene files into node trees and checks the binding of members and selectors, nested files,
 * the limits on input, and timelines. SceneTest registers loaders that make Bound nodes; these
 * write each callback into one shared list, so the order of a load can be compared as a whole.
 * Load problems are checked through a log file set up for each test. TimelineTest adds a loaded
 * scene to the running one and moves the clock to watch keyframes take effect.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "Classes/LoadlytInstance.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/render/Image.h"
#include "engine/scene/NodeLoaderLibrary.h"
#include "engine/scene/SceneAnimationManager.h"
#include "engine/scene/SceneBinding.h"
#include "engine/scene/SceneReader.h"
#include "engine/ui/Button.h"
#include "support/EngineTest.h"

namespace {

using eng::Node;
using eng::Vec2;

// A game-like class: records, in one shared list, when it is made, bound and told it has loaded.
class Bound : public eng::Layer,
              public eng::SceneLoadedListener,
              public eng::SceneMemberAssigner,
              public eng::SceneSelectorResolver {
  public:
    std::string kind;
    // Points to the fixture's list and is used without a null check, so the loader sets it before
    // the reader can call back.
    std::vector<std::string>* events = nullptr;
    std::map<std::string, Node*> members;
    // Sender and event of each call, in order of arrival.
    std::vector<std::pair<eng::Ref*, eng::Control::EventType>> presses;

    // Called once the load has finished. The node passed in must be this object itself, not a
    // child or the owner.
    void onNodeLoaded(Node* node) override {
        EXPECT_EQ(node, this);
        events->push_back(kind + " loaded");
    }
    // Returning false tells the reader that the class has no such member, which it logs. The
    // target check keeps a binding meant for another object from being taken here.
    bool assignMember(eng::Ref* target, const std::string& name, Node* node) override {
        static const std::set<std::string> known = {"box",    "inner", "panel", "last",
                                                    "marker", "setup", "after"};
        if (target != this || !known.count(name)) return false;
        members[name] = node;
        events->push_back(kind + " member " + name);
        return true;
    }
    eng::Control::Handler resolveSelector(eng::Ref* target, const std::string& name) override {
        // A null handler means the selector is unknown; the reader logs it and leaves the event
        // unbound.
        if (target != this || name != "press") return nullptr;
        // The handler captures this object, so it may be called only while the object lives.
        return [this](eng::Ref* sender, eng::Control::EventType e) { presses.emplace_back(sender, e); };
    }
};

// The owner of a load: takes the "thing" member.
class Owner : public eng::Ref, public eng::SceneMemberAssigner {
  public:
    std::vector<std::string>* events = nullptr;
    Node* thing = nullptr;
    // Ignores the target, since a reader calls it for bindings to the owner, and takes one name
    // only.
    bool assignMember(eng::Ref*, const std::string& name, Node* node) override {
        if (name != "thing") return false;
        thing = node;
        events->push_back("owner " + name);
        return true;
    }
};

// Holds what a load needs: the scene folder as search path, a library private to the test with the
// classes "Hall" and "Panel", an owner, and the event list they share. The loaders and the owner
// point into the fixture, so they must not be used after it is gone.
class SceneTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // With this as the search path, scene names resolve to the test data folder.
        eng::FileUtils::getInstance().setSearchPaths({DJ_TEST_DATA "/scenes"});
        logPath_ = dataDir() + "scene.log";
        eng::Log::setFile(logPath_);
        library_ = eng::NodeLoaderLibrary::create();
        for (const char* kind : {"Hall", "Panel"}) library_->registerNodeLoader(kind, loaderOf(kind));
        owner_.events = &events_;
        // Pictures know their size without a GL context, which is all these tests look at.
        for (const auto& [name, side] :
             {std::pair{"btn_n.png", 40}, {"btn_p.png", 40}, {"dot_a.png", 10}, {"dot_b.png", 12}}) {
            // Height is three quarters of the side in whole numbers: 40 gives 20 + 10 = 30, and 10
            // gives 5 + 2 = 7. The button test relies on the 40 x 30 size.
            eng::Texture2D* texture = eng::Texture2D::createWithImage(eng::Image(side, side / 2 + side / 4));
            eng::SpriteFrameCache::getInstance().addSpriteFrame(
                eng::SpriteFrame::createWithTexture(texture,
                                                    eng::Rect(0, 0, float(side), float(side / 2 + side / 4))),
                name);
        }
    }
    void TearDown() override {
        // The frame cache is shared by the process, so names added here would otherwise still be
        // found by later tests.
        eng::SpriteFrameCache::getInstance().removeSpriteFrames();
        eng::Log::setFile("");
        EngineTest::TearDown();
    }

    // Makes a loader that logs "init" at creation, before any member is bound. The kind is copied
    // into the lambda, but the fixture is captured by pointer.
    eng::NodeLoader loaderOf(const std::string& kind) {
        return [this, kind] {
            Bound* b = eng::createAutoreleased<Bound>();
            b->kind = kind;
            b->events = &events_;
            events_.push_back(kind + " init");
            // Bound has several bases, so the cast gives the Node part and fixes the lambda's
            // return type.
            return static_cast<Node*>(b);
        };
    }

    // A new reader for each load, so nothing held in the reader itself passes from one load to the
    // next. The result is autoreleased: a test that lets frames pass must add it to the scene or
    // hold it.
    Node* load(const std::string& name, eng::Ref* owner = nullptr) {
        eng::SceneReader reader(library_.get());
        return reader.readNodeGraphFromFile(name, owner);
    }

    // Returns everything logged since the test began, not just the last load's lines.
    std::string log() const {
        std::ifstream in(logPath_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::vector<std::string> events_;
    Owner owner_;
    eng::RefPtr<eng::NodeLoaderLibrary> library_;
    std::string logPath_;
};

// A node's member is assigned after its children are built, so "inner" comes before "box". The
// loaded notices wait for the whole tree and also run children first: Panel, then Hall, after the
// last member.
TEST_F(SceneTest, BindingsGoToTheirTargetsChildrenFirstAndTheLoadedNoticesComeLast) {
    Node* root = load("binding", &owner_);
    ASSERT_NE(root, nullptr);
    auto* hall = dynamic_cast<Bound*>(root);
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(hall->kind, "Hall");

    std::vector<std::string> expected = {"Hall init",        "Hall member inner", "Hall member box",
                                         "Panel init",       "Hall member panel", "owner thing",
                                         "Hall member last", "Panel loaded",      "Hall loaded"};
    EXPECT_EQ(events_, expected);

    Node* box = root->getChildByName("box");
    EXPECT_EQ(hall->members["box"], box);
    EXPECT_EQ(hall->members["inner"], box->getChildByName("inner"));
    EXPECT_EQ(hall->members["panel"], root->getChildByName("panel"));
    EXPECT_EQ(owner_.thing, root->getChildByName("forOwner"));
    // A member the class lacks is logged; its node and the rest still load.
    EXPECT_NE(log().find("no member \"nosuch\""), std::string::npos);
    EXPECT_NE(root->getChildByName("ghost"), nullptr);
    EXPECT_EQ(hall->members["last"], root->getChildByName("last"));
}

// A null owner is allowed: the binding is dropped with a log line, and the node stays reachable by
// name.
TEST_F(SceneTest, OwnerBindingsWithoutAnOwnerAreLoggedAndSkipped) {
    Node* root = load("binding");
    ASSERT_NE(root, nullptr);
    EXPECT_NE(log().find("bound to the owner, but there is none"), std::string::npos);
    EXPECT_NE(root->getChildByName("forOwner"), nullptr);
}

// A file node is replaced by the root of the file it names. Members inside that file go to its own
// root, so "marker" lands in the Panel and not in the Hall, while the owner is passed through to
// the nested load.
TEST_F(SceneTest, NestedFilesBindIntoTheirOwnRootAndTakeTheFileNodesProperties) {
    Node* root = load("outer", &owner_);
    ASSERT_NE(root, nullptr);
    auto* hall = dynamic_cast<Bound*>(root);
    auto* panel = dynamic_cast<Bound*>(root->getChildByName("setup"));
    ASSERT_NE(hall, nullptr);
    ASSERT_NE(panel, nullptr);

    std::vector<std::string> expected = {"Hall init",    "Panel init",        "Panel member marker",
                                         "owner thing",  "Hall member setup", "Hall member after",
                                         "Panel loaded", "Hall loaded"};
    EXPECT_EQ(events_, expected);
    EXPECT_EQ(panel->members["marker"], panel->getChildByName("marker"));
    // Uses count because operator[] would add the missing key and hide a wrong binding.
    EXPECT_EQ(hall->members.count("marker"), 0u);
    EXPECT_EQ(hall->members["setup"], panel);
    // The file node's own properties win over the nested root's.
    EXPECT_EQ(panel->getPosition(), Vec2(5, 6));
    // Each file has its own animation manager.
    EXPECT_NE(eng::SceneAnimationManager::of(panel), nullptr);
    EXPECT_NE(eng::SceneAnimationManager::of(panel), eng::SceneAnimationManager::of(root));
}

// The tree below a node: each node's type, name, position and size, depth first.
std::string shapeOf(const Node* node) {
    // The type name is compiler-dependent, which does not matter because two shapes from the same
    // run are compared. Brackets mark where the children end, so different nestings cannot give
    // the same text.
    std::string shape = std::string(typeid(*node).name()) + " " + node->getName() + " " +
                        std::to_string(node->getPosition().x) + "," + std::to_string(node->getPosition().y) +
                        " " + std::to_string(node->getContentSize().width) + "x" +
                        std::to_string(node->getContentSize().height) + " [";
    for (const Node* child : node->getChildren()) shape += shapeOf(child) + " ";
    return shape + "]";
}

// The tree comes from parsed data that may be kept, but the nodes must be new. Moving a box in one
// tree and reading (10, 20) in the other shows that they share no node.
TEST_F(SceneTest, TwoLoadsOfOneFileGiveIndependentTrees) {
    Node* first = load("binding");
    const std::vector<std::string> firstEvents = events_;
    events_.clear();
    // The second load builds from the file kept from the first: the same tree, bound the same way.
    Node* second = load("binding");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Asserted because the later comparisons would say nothing if both names meant one tree.
    ASSERT_NE(first, second);
    EXPECT_EQ(events_, firstEvents);
    EXPECT_EQ(shapeOf(second), shapeOf(first));
    auto* a = dynamic_cast<Bound*>(first);
    auto* b = dynamic_cast<Bound*>(second);
    EXPECT_NE(a->members["box"], b->members["box"]);
    EXPECT_EQ(a->members["box"]->getParent(), first);
    EXPECT_EQ(b->members["box"]->getParent(), second);
    a->members["box"]->setPosition(99, 99);
    EXPECT_EQ(b->members["box"]->getPosition(), Vec2(10, 20));
    EXPECT_NE(eng::SceneAnimationManager::of(first), eng::SceneAnimationManager::of(second));
}

TEST_F(SceneTest, AFileInTheWritableFolderIsReadAfreshAtEveryLoad) {
    // House ads unpack their scene files there, and a newer archive replaces them.
    for (const char* name : {"first", "second"}) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the load reads the file. The second round overwrites the same name, so a kept
        // copy would still say "first".
        std::ofstream(dataDir() + "ad.json") << R"({"root": {"kind": "node", "name": ")" << name << R"("}})";
        Node* root = load("ad");
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->getName(), name);
    }
}

// An unknown class still gives a usable tree with a plain layer in its place. A node that cannot
// be built is left out with a log line, and its siblings load as usual.
TEST_F(SceneTest, UnknownClassBecomesAPlainLayerAndBadNodesAreSkipped) {
    Node* root = load("unknown");
    ASSERT_NE(root, nullptr);
    // Compares exact types, since a dynamic_cast would also accept a class derived from Layer.
    EXPECT_EQ(typeid(*root), typeid(eng::Layer));
    EXPECT_EQ(root->getName(), "stranger");
    std::string text = log();
    EXPECT_NE(text.find("unknown class \"NoSuchClass\""), std::string::npos);
    EXPECT_NE(text.find("node \"bad\" skipped"), std::string::npos);
    EXPECT_NE(text.find("unknown kind \"wobble\""), std::string::npos);
    EXPECT_EQ(root->getChildByName("bad"), nullptr);
    EXPECT_EQ(root->getChildByName("strangeKind"), nullptr);

    Node* good = root->getChildByName("good");
    ASSERT_NE(good, nullptr);
    // Position shares are resolved against the parent's size: 100 of 200 is a half, 25 of 100 a
    // quarter.
    EXPECT_EQ(good->getPosition(), Vec2(100, 25));  // shares of the parent's 200 x 100
    EXPECT_EQ(good->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(good->getScaleX(), 2);
    EXPECT_FLOAT_EQ(good->getScaleY(), 3);
    EXPECT_FLOAT_EQ(good->getRotation(), 45);
    EXPECT_EQ(good->getOpacity(), 128);
    EXPECT_EQ(good->getColor(), eng::Color3B(10, 20, 30));
    EXPECT_FALSE(good->isVisible());
    EXPECT_EQ(good->getLocalZOrder(), 7);
    EXPECT_EQ(good->getTag(), 42);
}

TEST_F(SceneTest, FilesThatCannotBeReadGiveNullAndALogLine) {
    struct Case {
        const char* file;
        const char* logged;
    };
    for (const Case& c : {Case{"nothing", "cannot read nothing.json"}, Case{"malformed", "not valid JSON"}}) {
        EXPECT_EQ(load(c.file), nullptr) << c.file;
        EXPECT_NE(log().find(c.logged), std::string::npos) << c.file;
    }
}

// Going past a limit rejects the whole load instead of returning a cut-off tree. Each file breaks
// one limit while staying within the others, so the expected log line shows which check stopped
// it.
TEST_F(SceneTest, LoadsPastTheLimitsOfDepthFilesOrNodesGiveNullAndALogLine) {
    auto write = [this](const std::string& name, const std::string& text) {
        std::ofstream(dataDir() + name + ".json") << text;
    };
    // Wraps one innermost node in the given number of parents, so the tree is depth + 1 nodes
    // deep. With a limit of 64 that gives 65 for "deep" and 64 for "deepest".
    auto nested = [](int depth) {
        std::string open, close;
        for (int i = 0; i < depth; ++i) {
            open += R"({"kind": "node", "children": [)";
            close += "]}";
        }
        return R"({"root": )" + open + R"({"kind": "node"})" + close + "}";
    };
    write("deep", nested(eng::SceneReader::kMaxDepth));  // 65 nodes deep
    write("deepest", nested(eng::SceneReader::kMaxDepth - 1));
    // Each file includes the next twice: 2^21 copies of the last one.
    for (int i = 0; i < 21; ++i) {
        const std::string next = R"({"kind": "file", "file": "twice)" + std::to_string(i + 1) + R"("})";
        write("twice" + std::to_string(i),
              R"({"root": {"kind": "node", "children": [)" + next + ", " + next + "]}}");
    }
    write("twice21", R"({"root": {"kind": "node"}})");
    std::string wide = R"({"root": {"kind": "node", "children": [)";
    // As many children as the limit allows, and the root makes one more: 10001 nodes.
    for (size_t i = 0; i < eng::SceneReader::kMaxNodes; ++i)
        wide += std::string(i ? ", " : "") + R"({"kind": "node"})";
    write("wide", wide + "]}}");

    const struct {
        const char* file;
        const char* logged;
    } cases[] = {
        {"deep", "scene deep: nodes nested more than 64 deep; nothing loaded"},
        {"twice0", "scene twice0: more than 256 files read in one load; nothing loaded"},
        {"wide", "scene wide: more than 10000 nodes; nothing loaded"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(load(c.file), nullptr) << c.file;
        EXPECT_NE(log().find(c.logged), std::string::npos) << c.file << "\n" << log().substr(0, 2000);
    }
    // The depth limit is inclusive: exactly 64 levels load.
    EXPECT_NE(load("deepest"), nullptr) << "at the limit still loads";
}

// A refused include drops only its own node. In both files the sibling "kept" is the one child
// left. Parent steps and absolute paths are refused by name, and a file may not include itself,
// which would never end.
TEST_F(SceneTest, NestedFilesMayNotIncludeThemselvesOrLeaveTheSceneFolders) {
    for (const char* file : {"self", "escape"}) {
        Node* root = load(file);
        ASSERT_NE(root, nullptr) << file;
        ASSERT_EQ(root->getChildrenCount(), 1u) << file;
        EXPECT_EQ(root->getChildren()[0]->getName(), "kept") << file;
    }
    std::string text = log();
    EXPECT_NE(text.find("includes itself"), std::string::npos);
    EXPECT_NE(text.find("\"../scenes/inner\" is not allowed"), std::string::npos);
    EXPECT_NE(text.find("\"/etc/passwd\" is not allowed"), std::string::npos);
}

// Touches are sent at screen positions, so the root has to be in the running scene first. The
// release is 5 points away from the press but still inside the 40 x 30 button, so it counts as an
// inside release.
TEST_F(SceneTest, ButtonsCallTheSelectorsBoundToTheirEvents) {
    Node* root = load("button");
    ASSERT_NE(root, nullptr);
    scene()->addChild(root);
    auto* hall = dynamic_cast<Bound*>(root);
    auto* press = dynamic_cast<eng::Button*>(root->getChildByName("press"));
    ASSERT_NE(press, nullptr);
    EXPECT_EQ(press->getContentSize(), eng::Size(40, 30));  // the normal picture's size
    EXPECT_EQ(press->getShownState(), eng::Button::State::Normal);

    touchDown({200, 300});
    EXPECT_EQ(press->getShownState(), eng::Button::State::Pressed);
    touchUp({205, 305});
    EXPECT_EQ(press->getShownState(), eng::Button::State::Normal);
    using E = eng::Control::EventType;
    // The order matters: the press is reported before the release, and both name the button as
    // sender.
    std::vector<std::pair<eng::Ref*, E>> expected = {{press, E::TouchDown}, {press, E::TouchUpInside}};
    EXPECT_EQ(hall->presses, expected);
    EXPECT_TRUE(press->isBoundTo("press"));
    EXPECT_FALSE(press->isBoundTo("nosuch"));  // it resolved to nothing

    // A disabled picture-less button is a dead area of its size.
    auto* area = dynamic_cast<eng::Button*>(root->getChildByName("area"));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->getContentSize(), eng::Size(80, 80));
    EXPECT_EQ(area->getCapInsets().size, eng::Size(2, 2));
    // The disabled button reports nothing, so the count stays at the two calls from the first
    // button.
    tap({400, 300});
    EXPECT_EQ(hall->presses.size(), 2u);

    std::string text = log();
    EXPECT_NE(text.find("no selector \"nosuch\""), std::string::npos);
    // Selectors on a node that is no control are logged and do not stop the load.
    EXPECT_NE(text.find("node \"notControl\": \"selectors\" need a control"), std::string::npos);
}

// Frame changes are steps, not blends. "blink" shows dot_b at once and keeps it for 11 frames; the
// twelfth, at 0.2 s, switches to dot_a.
TEST_F(SceneTest, SpritesShowTheirPictureAndTimelinesChangeTheirFrame) {
    Node* root = load("button");
    ASSERT_NE(root, nullptr);
    scene()->addChild(root);
    auto* dot = dynamic_cast<eng::Sprite*>(root->getChildByName("dot"));
    ASSERT_NE(dot, nullptr);
    auto& cache = eng::SpriteFrameCache::getInstance();
    EXPECT_TRUE(dot->isFrameDisplayed(cache.getSpriteFrameByName("dot_a.png")));
    EXPECT_TRUE(dot->isFlippedX());
    EXPECT_NE(log().find("node \"plain\": track \"spriteFrame\" of \"blink\" skipped: only sprites"),
              std::string::npos);

    auto* manager = eng::SceneAnimationManager::of(root);
    manager->runAnimationsForSequenceNamed("blink");
    EXPECT_TRUE(dot->isFrameDisplayed(cache.getSpriteFrameByName("dot_b.png")));
    frames(11);
    EXPECT_TRUE(dot->isFrameDisplayed(cache.getSpriteFrameByName("dot_b.png")));
    frames(1);
    EXPECT_TRUE(dot->isFrameDisplayed(cache.getSpriteFrameByName("dot_a.png")));
    // A timeline that does not key the frame puts back the file's picture.
    manager->runAnimationsForSequenceNamed("blink");
    // The first call puts dot_b on screen again, so seeing dot_a afterwards proves that "still"
    // reset it.
    manager->runAnimationsForSequenceNamed("still");
    EXPECT_TRUE(dot->isFrameDisplayed(cache.getSpriteFrameByName("dot_a.png")));
}

// Loads "timeline" and puts it in the running scene, since actions advance only there. The node
// and manager pointers are raw and borrowed from the tree, so they are valid only while root_
// lives.
class TimelineTest : public SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        root_ = load("timeline");
        ASSERT_NE(root_, nullptr);
        scene()->addChild(root_);
        mover_ = root_->getChildByName("mover");
        blinker_ = root_->getChildByName("blinker");
        manager_ = eng::SceneAnimationManager::of(root_);
        ASSERT_NE(manager_, nullptr);
        // Collects the names of finished timelines in order, which lets tests tell a finished
        // timeline from a stopped one and catch a repeated report.
        manager_->setAnimationCompletedCallback(
            [this](const std::string& name) { completed_.push_back(name); });
    }

    Node* root_ = nullptr;
    Node* mover_ = nullptr;
    Node* blinker_ = nullptr;
    eng::SceneAnimationManager* manager_ = nullptr;
    std::vector<std::string> completed_;
};

// Position runs from (0, 0) to (100, 0) over 0.5 s, so x is 50 at 0.25 s. The fade covers 0.25 s
// to 0.5 s; at 0.4 s it is 60 % done, and 40 % of 255 is left.
TEST_F(TimelineTest, KeyframesMoveAndFadeNodesAtTheirTimesAndTheEndIsReported) {
    EXPECT_EQ(manager_->getSequenceNames(), (std::vector<std::string>{"in", "out"}));
    EXPECT_FLOAT_EQ(manager_->getSequenceDuration("in"), 0.5f);
    manager_->runAnimationsForSequenceNamed("in");
    EXPECT_EQ(manager_->getRunningSequenceName(), "in");
    // Every keyed property starts at its first keyframe at once.
    EXPECT_EQ(mover_->getPosition(), Vec2(0, 0));
    EXPECT_FALSE(blinker_->isVisible());

    advance(0.25);
    EXPECT_NEAR(mover_->getPositionX(), 50, 1e-3);
    EXPECT_EQ(mover_->getOpacity(), 255);  // its fade starts at 0.25 s
    EXPECT_FALSE(blinker_->isVisible());
    advance(0.05);
    EXPECT_TRUE(blinker_->isVisible());
    advance(0.1);
    EXPECT_NEAR(mover_->getOpacity(), 255 * 0.4, 1.0);
    // At 60 frames a second 0.4 s plus 5 frames is just under 0.48 + 0.01 s, and the sixth frame
    // reaches 0.5 s. Counting frames pins the completion to the exact one.
    frames(5);  // one frame short of 0.5 s
    EXPECT_TRUE(completed_.empty());
    frames(1);
    EXPECT_EQ(completed_, std::vector<std::string>{"in"});
    EXPECT_EQ(mover_->getPosition(), Vec2(100, 0));
    EXPECT_EQ(mover_->getOpacity(), 0);
    EXPECT_FLOAT_EQ(blinker_->getRotation(), 360);
    EXPECT_FLOAT_EQ(blinker_->getScaleX(), 2);
    EXPECT_FLOAT_EQ(blinker_->getScaleY(), 3);
    EXPECT_FLOAT_EQ(root_->getScale(), 1.5f);  // the root may be animated too
    EXPECT_EQ(manager_->getLastCompletedSequenceName(), "in");
    EXPECT_EQ(manager_->getRunningSequenceName(), "");
    // A timeline without a follow-up reports its end once and does not start over.
    advance(1);
    EXPECT_EQ(completed_.size(), 1u);
}

// Starting a timeline cuts the running one off wherever it is. Properties the new one keys jump to
// its first keyframe; the others return to the values in the file, so nothing half-faded is left
// behind.
TEST_F(TimelineTest, AnotherTimelineStopsTheRunningOneAndResetsWhatItDoesNotKey) {
    manager_->runAnimationsForSequenceNamed("in");
    advance(0.4);
    manager_->runAnimationsForSequenceNamed("out");
    // Not keyed by "out": back to the file's values.
    EXPECT_EQ(mover_->getOpacity(), 255);
    EXPECT_TRUE(blinker_->isVisible());
    EXPECT_FLOAT_EQ(blinker_->getRotation(), 0);
    EXPECT_EQ(mover_->getPosition(), Vec2(100, 0));

    advance(0.1);
    // Half way to (0, 50) on a sine-out curve: further than a straight line would be.
    EXPECT_LT(mover_->getPositionX(), 50 - 1);
    EXPECT_GT(mover_->getPositionY(), 25 + 1);
    advance(0.1);
    EXPECT_EQ(mover_->getPosition(), Vec2(0, 50));
    advance(0.2);
    EXPECT_EQ(mover_->getPosition(), Vec2(0, 100));
    EXPECT_EQ(completed_, std::vector<std::string>{"out"});
    advance(1);
    EXPECT_EQ(completed_, std::vector<std::string>{"out"});  // the stopped "in" never completes
}

// The name is looked up before anything is stopped, so a wrong name leaves "in" running and the
// node where it was.
TEST_F(TimelineTest, AnUnknownTimelineIsLoggedAndChangesNothing) {
    manager_->runAnimationsForSequenceNamed("in");
    advance(0.1);
    Vec2 at = mover_->getPosition();
    manager_->runAnimationsForSequenceNamed("sideways");
    EXPECT_EQ(mover_->getPosition(), at);
    EXPECT_EQ(manager_->getRunningSequenceName(), "in");
    EXPECT_NE(log().find("no timeline \"sideways\""), std::string::npos);
}

// A manager can be held longer than the nodes it animates. It must then forget its root, so that a
// later start finds nothing to move instead of using freed nodes.
TEST_F(TimelineTest, AManagerKeptAfterItsSceneIsGoneStopsAndPlaysNothing) {
    eng::RefPtr<eng::SceneAnimationManager> kept(manager_);
    // The mover is kept alive so its position can still be read once the tree is gone.
    eng::RefPtr<Node> mover(mover_);
    manager_->runAnimationsForSequenceNamed("in");
    advance(0.1);
    root_->removeFromParent();  // the scene was its only owner
    EXPECT_EQ(kept->getRootNode(), nullptr);
    Vec2 at = mover->getPosition();
    advance(0.5);
    kept->runAnimationsForSequenceNamed("out");
    advance(0.5);
    // Neither the old timeline nor the new start moved the node, and the interrupted "in" was not
    // reported as complete.
    EXPECT_EQ(mover->getPosition(), at);
    EXPECT_TRUE(completed_.empty());
}

TEST_F(SceneTest, TheAutoplayTimelineStartsWithTheLoad) {
    // The loaded tree is autoreleased and has no parent yet, so without this reference it would be
    // freed during the first advance.
    eng::RefPtr<Node> held(load("autoplay"));  // it waits outside the scene for a while
    Node* root = held.get();
    ASSERT_NE(root, nullptr);
    Node* dot = root->getChildByName("dot");
    EXPECT_EQ(dot->getPosition(), Vec2(0, 0));
    // The load has already applied the first keyframe and marked the timeline as running, although
    // no action has advanced.
    EXPECT_EQ(eng::SceneAnimationManager::of(root)->getRunningSequenceName(), "move");
    // Its actions wait, like any, until the root is in the running scene.
    advance(0.1);
    EXPECT_EQ(dot->getPosition(), Vec2(0, 0));
    scene()->addChild(root);
    // Time starts to count when the root enters the scene; the 0.1 s spent outside is not taken
    // off the timeline.
    advance(0.25);
    EXPECT_EQ(dot->getPosition(), Vec2(30, 0));
    EXPECT_EQ(eng::SceneAnimationManager::of(root)->getLastCompletedSequenceName(), "move");
}

// The game's registry fills and uses the process-wide library rather than the fixture's own, so
// whatever is added to it here must be taken out again.
TEST_F(SceneTest, TheGamesRegistryLoadsWithTheSharedLibrary) {
    LoadlytInstance* registry = LoadlytInstance::getInstance();
    EXPECT_EQ(LoadlytInstance::getInstance(), registry);
    registry->registerNodeLoaderLibrary();
    eng::NodeLoaderLibrary* shared = eng::NodeLoaderLibrary::getShared();
    size_t registered = shared->size();
    registry->registerNodeLoaderLibrary();
    EXPECT_EQ(shared->size(), registered);  // registering again replaces, it does not add

    shared->registerNodeLoader("Hall", loaderOf("Hall"));
    Node* first = registry->load("binding", &owner_);
    Node* second = registry->load("binding", nullptr);
    // Done before the assertions, because a failed ASSERT leaves the test at once and would keep a
    // loader in the shared library that points to a destroyed fixture.
    shared->unregisterNodeLoader("Hall");
    ASSERT_NE(dynamic_cast<Bound*>(first), nullptr);
    ASSERT_NE(dynamic_cast<Bound*>(second), nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(owner_.thing, first->getChildByName("forOwner"));
    EXPECT_EQ(registry->load("nothing", nullptr), nullptr);

    // After clearing, the next getInstance has to make a working registry again. The last clear
    // leaves none behind for later tests.
    LoadlytInstance::clearInstance();
    EXPECT_NE(LoadlytInstance::getInstance(), nullptr);
    LoadlytInstance::clearInstance();
}

}  // namespace
