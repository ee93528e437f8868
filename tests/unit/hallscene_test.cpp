#include <gtest/gtest.h>

#include "Classes/GameHallLayer.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Classes/AppDelegate.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/NodeLoaderLibrary.h"
#include "engine/scene/SceneAnimationManager.h"
#include "engine/scene/SceneBinding.h"
#include "engine/scene/SceneReader.h"
#include "engine/ui/Control.h"
#include "support/EngineTest.h"

namespace {

using eng::Control;

// Stands for the root class of a scene file: takes every member and selector it is offered and
// remembers them, and which selectors the controls fired.
class BindingRecorder : public eng::Layer,
                        public eng::SceneMemberAssigner,
                        public eng::SceneSelectorResolver {
  public:
    // Returning true claims the member. Nodes are appended, not overwritten, so a name bound twice
    // in a file shows up as a list of two. The pointers are not owned and hold only while the
    // loaded tree lives.
    bool assignMember(eng::Ref*, const std::string& name, eng::Node* node) override {
        members[name].push_back(node);
        return true;
    }
    // A tap sends more than one event type; only the release inside the control is noted, so a tap
    // gives one entry. The handler keeps a pointer to this recorder, which must therefore outlive
    // any use of it.
    Control::Handler resolveSelector(eng::Ref*, const std::string& name) override {
        return [this, name](eng::Ref*, Control::EventType event) {
            if (event == Control::EventType::TouchUpInside) fired.push_back(name);
        };
    }
    eng::Node* member(const std::string& name) const {
        auto it = members.find(name);
        return it == members.end() || it->second.empty() ? nullptr : it->second.front();
    }

    std::map<std::string, std::vector<eng::Node*>> members;
    std::vector<std::string> fired;
};

// A node's position is in its parent's space, so it is the parent that converts; the node must
// have a parent.
eng::Vec2 worldOf(const eng::Node* node) {
    return node->getParent()->convertToWorldSpace(node->getPosition());
}

// The controls under `node` (not inside nested files' roots, which bind their own names).
void collectControls(eng::Node* node, std::vector<Control*>& out, bool top = true) {
    // `top` exempts the starting node, itself a BindingRecorder, from this stop. The recursion
    // passes false, so the walk ends at the root of each nested file.
    if (!top && dynamic_cast<BindingRecorder*>(node)) return;
    if (auto* control = dynamic_cast<Control*>(node)) out.push_back(control);
    for (eng::Node* child : node->getChildren()) collectControls(child, out, false);
}

class HallSceneTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        eng::FileUtils::getInstance().setSearchPaths(AppDelegate::searchPaths());
        library_ = eng::NodeLoaderLibrary::create();
        // Nested files' roots use this library too, so the settings panel inside the hall becomes
        // a recorder of its own and keeps its names apart from the hall's.
        for (const char* type : {"GameStartLayer", "setup", "DuckBarLayer"})
            library_->registerNodeLoader(type, eng::nodeLoaderFor<BindingRecorder>());
    }

    // The file's root on the running scene, or null.
    BindingRecorder* load(const std::string& name) {
        eng::SceneReader reader(library_.get());
        auto* root = dynamic_cast<BindingRecorder*>(reader.readNodeGraphFromFile(name));
        // On the running scene the controls can receive taps and the timelines advance. A root of
        // another class is not added and gives null.
        if (root) scene()->addChild(root);
        return root;
    }
    eng::Node* fromText(const std::string& text) {
        // No library is needed, as these texts use built-in kinds and name no class. The root is
        // returned off the scene, so a test that needs time to pass for it must add it.
        eng::SceneReader reader(nullptr);
        return reader.readNodeGraphFromString(text, "test");
    }

    // Each name bound exactly once, and nothing else bound.
    static void expectMembers(const BindingRecorder& root, const std::set<std::string>& names) {
        std::set<std::string> bound;
        for (const auto& [name, nodes] : root.members) {
            bound.insert(name);
            EXPECT_EQ(nodes.size(), 1u) << name;
        }
        EXPECT_EQ(bound, names);
    }
    // Each selector on exactly one control, every control of the file bound to one of them.
    static void expectSelectors(BindingRecorder& root, const std::set<std::string>& names) {
        std::vector<Control*> controls;
        collectControls(&root, controls);
        for (const std::string& name : names) {
            int count = 0;
            for (Control* control : controls) count += control->isBoundTo(name);
            EXPECT_EQ(count, 1) << name;
        }
        // The other direction: a control bound to nothing, or to a name not in the list, would
        // slip through the loop above.
        for (Control* control : controls) {
            bool known = false;
            for (const std::string& name : names) known = known || control->isBoundTo(name);
            EXPECT_TRUE(known) << "a control bound to no expected selector: " << control->getName();
        }
    }
    // A tap on the member's picture fires the selector, and only that one.
    void expectTapFires(BindingRecorder& root, const std::string& memberName, const std::string& selector) {
        eng::Node* face = root.member(memberName);
        ASSERT_NE(face, nullptr) << memberName;
        // Earlier taps are forgotten, so the comparison of whole lists fails if nothing fired, if
        // the selector fired twice or if another one fired with it.
        root.fired.clear();
        tap(worldOf(face));
        advance(0.1);
        EXPECT_EQ(root.fired, std::vector<std::string>{selector}) << "tap on " << memberName;
    }

    // Held here because load() hands the reader a plain pointer to it.
    eng::RefPtr<eng::NodeLoaderLibrary> library_;
};

TEST_F(HallSceneTest, HallBindsEveryMemberAndSelectorOnce) {
    BindingRecorder* hall = load("GameHallLayer");
    ASSERT_NE(hall, nullptr);
    // The file gives the hall every member it keeps, and nothing else.
    const auto& kept = GameHallLayer::memberNames();
    expectMembers(*hall, std::set<std::string>(kept.begin(), kept.end()));
    expectSelectors(*hall, {"setbtn", "ItemUse", "ItemUse1", "ItemUse2", "ItemUse3", "addbtn",
                            "taskRefreshbtn", "taskClosebtn", "calendarbtn"});
}

// The touch areas lie over the pictures the player sees; the task bar's only while it is shown.
TEST_F(HallSceneTest, HallButtonsAnswerOverTheirPictures) {
    BindingRecorder* hall = load("GameHallLayer");
    ASSERT_NE(hall, nullptr);
    // Each pair is a bound picture and the selector a tap on it must fire. The two task bar
    // buttons are left out, as their bar starts hidden.
    const std::pair<const char*, const char*> taps[] = {
        {"pauseDown", "setbtn"}, {"plusDown", "addbtn"}, {"calendarDown", "calendarbtn"},
        {"item1", "ItemUse1"},   {"item2", "ItemUse2"},  {"item3", "ItemUse3"},
        {"BtnSp", "ItemUse"}};
    for (const auto& [member, selector] : taps) expectTapFires(*hall, member, selector);

    eng::Node* taskBar = hall->member("nodeTopNodeTask");
    ASSERT_NE(taskBar, nullptr);
    EXPECT_FALSE(taskBar->isVisible());
    hall->fired.clear();
    // A hidden node still has a position, so this tap lands where the close button would be and
    // must fire nothing.
    tap(worldOf(hall->member("taskcloseDown")));
    EXPECT_TRUE(hall->fired.empty());
    taskBar->setVisible(true);
    expectTapFires(*hall, "taskcloseDown", "taskClosebtn");
    expectTapFires(*hall, "taskrefreshDown", "taskRefreshbtn");
}

TEST_F(HallSceneTest, BoardGeometry) {
    BindingRecorder* hall = load("GameHallLayer");
    ASSERT_NE(hall, nullptr);
    const eng::Vec2 origin = hall->member("shockNode")->getPosition();
    EXPECT_EQ(origin, eng::Vec2(124, 400));
    // Station centres: origin + (98 column, 98 row + 5), each 92 x 104, all on the board picture.
    const eng::Rect board = hall->member("boardBK")->getBoundingBox();
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 5; ++column) {
            // For row 4, column 4 the centre is (124 + 392, 400 + 392 + 5) = (516, 797), and the
            // die reaches from (470, 745) to (562, 849).
            const eng::Vec2 centre = origin + eng::Vec2(98.f * column, 98.f * row + 5);
            // Half a die, 46 x 52, is taken either way; two opposite corners are enough for an
            // upright rectangle.
            EXPECT_TRUE(board.containsPoint(centre - eng::Vec2(46, 52)) &&
                        board.containsPoint(centre + eng::Vec2(46, 52)))
                << row << "," << column;
        }
    // The tray below the board, the jar above it.
    EXPECT_LT(hall->member("nShape")->getPosition().y, board.getMinY());
    EXPECT_GT(hall->member("trash")->getBoundingBox().getMinY(), board.getMaxY());
}

// The sliding panel is the icons' parent, holds them in its box, and leaves the screen when slid.
TEST_F(HallSceneTest, ItemBarSlidesOutOfView) {
    BindingRecorder* hall = load("GameHallLayer");
    ASSERT_NE(hall, nullptr);
    eng::Node* slide = hall->member("item1")->getParent();
    const eng::Vec2 at = slide->getPosition();
    const eng::Size size = slide->getContentSize();
    EXPECT_EQ(worldOf(slide), at) << "the hand-back box is taken in the hall's space";
    const eng::Rect box(at.x - size.width / 2, at.y - size.height / 2, size.width, size.height);
    for (const char* item : {"item1", "item2", "item3"}) {
        EXPECT_EQ(hall->member(item)->getParent(), slide) << item;
        EXPECT_TRUE(box.containsPoint(worldOf(hall->member(item)))) << item;
    }
    // The slide is 100 to the right, and 640 is the right edge of the view. A panel whose left
    // edge is at 540 or more is out of view once slid; before that its right edge may be at 740 at
    // most.
    EXPECT_GE(box.getMinX() + 100, 640);
    EXPECT_LE(box.getMaxX(), 640 + 100);
    // The toggle stays on screen when the panel is slid in.
    EXPECT_LT(worldOf(hall->member("BtnSp")).x + 100, 640);
}

TEST_F(HallSceneTest, SettingsPanelSlidesInAndOut) {
    BindingRecorder* hall = load("GameHallLayer");
    ASSERT_NE(hall, nullptr);
    eng::SceneAnimationManager* timelines = eng::SceneAnimationManager::of(hall);
    ASSERT_NE(timelines, nullptr);
    EXPECT_TRUE(timelines->hasSequence("setin"));
    EXPECT_TRUE(timelines->hasSequence("setout"));
    eng::Node* panel = hall->member("setup");
    eng::Node* dimmer = hall->member("bgcolor");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(dimmer, nullptr);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(dimmer->getOpacity(), 0);

    timelines->runAnimationsForSequenceNamed("setin");
    advance(0.5);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->getPosition(), eng::Vec2(0, 0));
    EXPECT_GT(dimmer->getOpacity(), 100);
    auto* settings = dynamic_cast<BindingRecorder*>(panel);
    ASSERT_NE(settings, nullptr);
    // The nested panel is a recorder too: the tap notes "close" but closes nothing, which is why
    // the test runs "setout" itself.
    expectTapFires(*settings, "cDown", "close");

    timelines->runAnimationsForSequenceNamed("setout");
    advance(0.5);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(dimmer->getOpacity(), 0);
}

TEST_F(HallSceneTest, SettingsPanelBindsItsNames) {
    BindingRecorder* panel = load("SettingLayer");
    ASSERT_NE(panel, nullptr);
    expectMembers(*panel, {"yinxiao", "rTop", "rDown", "vTop", "vDown", "cTop", "cDown", "sTop", "sDown",
                           "bDown", "colourBlindTick"});
    expectSelectors(*panel, {"refresh", "volume", "close", "stats", "colourBlind"});
    // The sound-off marker lies over the sound button, hidden while sound is on.
    EXPECT_EQ(worldOf(panel->member("yinxiao")), worldOf(panel->member("vDown")));
    EXPECT_EQ(panel->member("yinxiao")->getOpacity(), 0);
    for (const auto& [member, selector] : {std::pair{"vDown", "volume"},
                                           {"rDown", "refresh"},
                                           {"cDown", "close"},
                                           {"sDown", "stats"},
                                           {"bDown", "colourBlind"}})
        expectTapFires(*panel, member, selector);
}

// The hop is caught in mid-air at 0.26 s and then given its whole duration again, so the second
// look comes 0.26 s after the end. Position, scale and rotation must all be back at their resting
// values by then.
TEST_F(HallSceneTest, DuckIconBindsItsNamesAndHops) {
    BindingRecorder* icon = load("DuckBarLayer");
    ASSERT_NE(icon, nullptr);
    expectMembers(*icon, {"duck", "duckdi"});
    expectSelectors(*icon, {"playPig"});
    expectTapFires(*icon, "duck", "playPig");

    eng::SceneAnimationManager* timelines = eng::SceneAnimationManager::of(icon);
    ASSERT_NE(timelines, nullptr);
    ASSERT_TRUE(timelines->hasSequence("move"));
    eng::Node* duck = icon->member("duck");
    const eng::Vec2 rest = duck->getPosition();
    timelines->runAnimationsForSequenceNamed("move");
    advance(0.26);
    EXPECT_GT(duck->getPosition().y, rest.y + 20) << "the duck is in the air";
    advance(timelines->getSequenceDuration("move"));
    EXPECT_EQ(duck->getPosition(), rest);
    EXPECT_FLOAT_EQ(duck->getScaleX(), 1);
    EXPECT_FLOAT_EQ(duck->getRotation(), 0);
    EXPECT_EQ(timelines->getLastCompletedSequenceName(), "move");
}

// The text, picture and emitter kinds the scene files use.
TEST_F(HallSceneTest, LabelKind) {
    // In the raw string \n is two characters, which the JSON reader turns into a line break. The
    // three labels are a valid one, one with a wrong attribute and one whose font file does not
    // exist.
    eng::Node* root = fromText(R"({"root": {"children": [
        {"kind": "label", "name": "l", "font": "fonts/label.fnt", "text": "12\n345", "align": "right",
         "color": [255, 0, 0]},
        {"kind": "label", "name": "bad", "font": "fonts/label.fnt", "align": "middle"},
        {"kind": "label", "name": "noFont", "font": "fonts/none.fnt", "text": "x"}]}})");
    ASSERT_NE(root, nullptr);
    auto* label = root->getChildByName<eng::Label*>("l");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "12\n345");
    EXPECT_EQ(label->getAlignment(), eng::TextHAlignment::Right);
    EXPECT_EQ(label->getBMFontFilePath(), "fonts/label.fnt");
    EXPECT_GT(label->getContentSize().width, 0);
    EXPECT_EQ(label->getColor(), eng::Color3B(255, 0, 0));
    // A bad attribute drops just that node: its sibling "noFont", listed after it, is still read.
    // A missing resource is milder and leaves a label with no width.
    EXPECT_EQ(root->getChildByName("bad"), nullptr) << "an unknown alignment is a bad node";
    auto* noFont = root->getChildByName<eng::Label*>("noFont");
    ASSERT_NE(noFont, nullptr) << "a missing font keeps the node";
    EXPECT_EQ(noFont->getContentSize().width, 0);
}

TEST_F(HallSceneTest, Scale9Kind) {
    eng::Node* root = fromText(R"({"root": {"children": [
        {"kind": "scale9", "name": "s", "image": "panel_9.png", "capInsets": [40, 40, 40, 40], "size": [300, 90]},
        {"kind": "scale9", "name": "natural", "image": "panel_9.png"},
        {"kind": "scale9", "name": "bad", "image": "panel_9.png", "capInsets": [1, 2]}]}})");
    ASSERT_NE(root, nullptr);
    auto* stretched = root->getChildByName<eng::Scale9Sprite*>("s");
    ASSERT_NE(stretched, nullptr);
    ASSERT_NE(stretched->getSpriteFrame(), nullptr);
    // In the 120 x 120 picture these insets leave a border 40 wide on every side. At 300 x 90 the
    // borders keep their size, so the middle stretches to 220 x 10.
    EXPECT_EQ(stretched->getCapInsets().origin, eng::Vec2(40, 40));
    EXPECT_EQ(stretched->getCapInsets().size, eng::Size(40, 40));
    EXPECT_EQ(stretched->getContentSize(), eng::Size(300, 90));
    EXPECT_EQ(stretched->getOriginalSize(), eng::Size(120, 120));
    auto* natural = root->getChildByName<eng::Scale9Sprite*>("natural");
    ASSERT_NE(natural, nullptr);
    EXPECT_EQ(natural->getContentSize(), eng::Size(120, 120)) << "without a size it takes the picture's";
    EXPECT_EQ(root->getChildByName("bad"), nullptr);
}

TEST_F(HallSceneTest, ParticleKind) {
    eng::Node* root = fromText(R"({"root": {"children": [
        {"kind": "particle", "name": "fire", "file": "fire.plist", "position": [10, 20]},
        {"kind": "particle", "name": "none", "file": "nothing.plist"}]}})");
    ASSERT_NE(root, nullptr);
    auto* fire = root->getChildByName<eng::ParticleSystem*>("fire");
    ASSERT_NE(fire, nullptr);
    EXPECT_GT(fire->getConfig().totalParticles, 0);
    EXPECT_NE(fire->getConfig().texture.get(), nullptr);
    EXPECT_TRUE(fire->isActive());
    // The emitters need the running scene to be updated. Both are added with the root, so the
    // empty one gets the same half second and must still have no particles.
    scene()->addChild(root);
    advance(0.5);
    EXPECT_GT(fire->getParticleCount(), 0u);
    auto* none = root->getChildByName<eng::ParticleSystem*>("none");
    ASSERT_NE(none, nullptr) << "a missing particle file keeps an empty emitter";
    EXPECT_EQ(none->getParticleCount(), 0u);
}

}  // namespace
