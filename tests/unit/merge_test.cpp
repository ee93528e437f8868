// Merging after a drop: the group search, the merge and its new die, cascades, pairs, the praise
// words of a chain, coins on merged dice, the magic box's blast and the one-die break.
#include <cstdlib>
#include <string>
#include <vector>

#include "Classes/LoadlytInstance.h"
#include "Classes/SettingsKeys.h"
#include "Classes/SpecialEfficiency.h"
#include "engine/render/Texture2D.h"
#include "hall_fixture.h"
#include "support/Pictures.h"

namespace {

class MergeTest : public HallTest {
  protected:
    void SetUp() override {
        HallTest::SetUp();
        hall = makeHall();
        bind(hall, "coinPos", eng::Node::create(), {60, 1340});
        advance(0.3);
        coinsAtStart = state()->coinNum;
    }

    struct Die {
        int tag, value;
    };
    void lay(const std::vector<Die>& dice) {
        for (const Die& d : dice) hall->save().placeRestoredDice(d.tag, d.value);
    }
    // The chain of the last drop, while it runs.
    std::shared_ptr<MergeChain> lastChain() const {
        return hall->runningChains().empty() ? nullptr : hall->runningChains().back();
    }
    // A single die of this value dropped on the station, as a finished drag puts it there.
    void drop(int tag, int value) {
        state()->forcedTopValue = value;
        DiceShape* single = deal(hall, DiceShape::kSingle);
        ASSERT_TRUE(hall->canLayOn(single, centreOf(station(hall, tag)), {0, 0}));
    }
    // A pair lying left to right: `first` on the station, `second` on the one to its right.
    void dropPair(int tag, int first, int second) {
        state()->forcedTopValue = first;
        state()->forcedDownValue = second;
        DiceShape* pair = deal(hall, DiceShape::kPair);
        ASSERT_EQ(pair->getNowRotiType(), "Left");
        ASSERT_TRUE(hall->canLayOn(pair, centreOf(station(hall, tag)), centreOf(station(hall, tag + 1))));
    }
    // The value of the board die on that station (in boardDice), 0 for none.
    int valueAt(int tag) const {
        const eng::Node* die = hall->dieAt(tag);
        return die ? die->getTag() : 0;
    }
    bool occupied(int tag) const { return state()->boardDice.isTaken(tag); }
    int coinsGained() const { return state()->coinNum - coinsAtStart; }

    // Children of the hall showing this picture.
    std::vector<eng::Node*> showing(const std::string& file) const {
        std::vector<eng::Node*> found;
        for (eng::Node* child : hall->getChildren()) {
            auto* sprite = dynamic_cast<eng::Sprite*>(child);
            const std::string path = shownPicture(sprite);
            if (!path.empty() && path.size() >= file.size() &&
                path.compare(path.size() - file.size(), file.size(), file) == 0)
                found.push_back(sprite);
        }
        return found;
    }
    size_t childrenAtZ(int z) const {
        size_t n = 0;
        for (const eng::Node* child : hall->getChildren()) n += child->getLocalZOrder() == z;
        return n;
    }

    GameHallLayer* hall = nullptr;
    int coinsAtStart = 0;
};

TEST_F(MergeTest, GroupsOfThreeOrMoreConnectedDiceMergeIntoTheNextValue) {
    const struct {
        const char* name;
        std::vector<Die> board;
        int landing, value;
        int made;  // value on the landing station afterwards (the landing value when nothing merged)
        std::vector<int> emptied;
        int score;
    } cases[] = {
        {"L-shaped three", {{11, 2}, {21, 2}}, 12, 2, 3, {11, 21}, 6},
        {"two groups joined by the landing die",
         {{10, 4}, {11, 4}, {13, 4}, {14, 4}},
         12,
         4,
         5,
         {10, 11, 13, 14},
         20},
        {"diagonals do not touch", {{23, 2}, {1, 2}}, 12, 2, 2, {}, 0},
        {"another value between", {{11, 3}, {10, 2}}, 12, 2, 2, {}, 0},
        {"a lone pair", {{11, 5}}, 12, 5, 5, {}, 0},
        {"around a corner station", {{3, 5}, {14, 5}}, 4, 5, 6, {3, 14}, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state()->score = 0;
        lay(c.board);
        drop(c.landing, c.value);
        advance(0.31);
        EXPECT_EQ(valueAt(c.landing), c.made);
        EXPECT_EQ(state()->score, c.score);
        for (int tag : c.emptied) {
            EXPECT_FALSE(occupied(tag)) << tag;
            EXPECT_EQ(valueAt(tag), 0) << tag;
        }
        EXPECT_TRUE(occupied(c.landing));
        EXPECT_EQ(state()->boardDice.size(), c.board.size() + 1 - c.emptied.size());
        advance(1.5);
        state()->clearBoard();
    }
}

TEST_F(MergeTest, MergedDiceLeaveTheBoardAtOnceAndTheNewDieDropsIn) {
    lay({{11, 2}, {21, 2}});
    eng::RefPtr<eng::Node> left(hall->dieAt(11)), upper(hall->dieAt(21));
    drop(12, 2);
    eng::RefPtr<eng::Node> landed(hall->getChildByName("12"));
    const std::shared_ptr<MergeChain> chain = lastChain();
    advance(0.3);
    // The merge has run: the three are off boardDice but still on the scene, flying to the landing die.
    ASSERT_EQ(state()->boardDice.size(), 1u);
    eng::Node* made = state()->boardDice[0].get();
    EXPECT_EQ(made->getTag(), 3);
    EXPECT_EQ(made->getName(), "12");
    EXPECT_EQ(made->getLocalZOrder(), 55 - 12);
    EXPECT_EQ(made->getPosition(), centreOf(station(hall, 12)));
    EXPECT_EQ(chain->first.get(), made);
    EXPECT_EQ(chain->point, centreOf(station(hall, 12)));
    EXPECT_EQ(chain->scoreBefore, 0);
    for (const auto& die : {left, upper, landed}) EXPECT_TRUE(die->getParent() && die->isVisible());
    eng::Node* copy = hall->getChildByName("newSpCopy");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getPosition(), centreOf(station(hall, 12)) + eng::Vec2(0, 60));
    EXPECT_EQ(copy->getLocalZOrder(), 100);
    ASSERT_NE(hall->getChildByName("newShadow"), nullptr);
    EXPECT_EQ(hall->getChildByName("newShadow")->getLocalZOrder(), 99);

    advance(0.16);
    for (const auto& die : {left, upper}) {
        EXPECT_EQ(die->getPosition(), landed->getPosition());
        EXPECT_FALSE(die->isVisible());
    }
    advance(0.2);  // 0.1 s wait and 0.2 s drop: the copy lies on the new die
    EXPECT_EQ(copy->getPosition(), centreOf(station(hall, 12)));
    advance(0.4);  // the merged dice are gone 0.75 s after the merge
    for (const auto& die : {left, upper, landed}) EXPECT_EQ(die->getParent(), nullptr);
    advance(0.5);
    EXPECT_EQ(hall->getChildByName("newSpCopy"), nullptr);
    EXPECT_EQ(hall->getChildByName("newShadow"), nullptr);
    // A lone merge earns no praise.
    EXPECT_TRUE(hall->runningChains().empty());
    EXPECT_TRUE(showing("lianxiao_good.png").empty());
}

TEST_F(MergeTest, NewDieMergesAgainThreeTenthsLaterOnTheSameStation) {
    lay({{11, 2}, {21, 2}, {13, 3}, {23, 3}, {14, 4}, {24, 4}});
    drop(12, 2);
    advance(0.31);
    EXPECT_EQ(valueAt(12), 3);
    EXPECT_EQ(state()->score, 6);
    advance(0.3);
    EXPECT_EQ(valueAt(12), 4);
    EXPECT_EQ(state()->score, 6 + 9);
    EXPECT_FALSE(occupied(13));
    EXPECT_FALSE(occupied(23));
    EXPECT_EQ(valueAt(14), 4);  // no longer touching: the chain ends at the next check
    advance(0.3);
    EXPECT_TRUE(hall->runningChains().empty());
    EXPECT_EQ(showing("lianxiao_good.png").size(), 1u);
    advance(1.3);
    EXPECT_EQ(coinsGained(), 10);
}

TEST_F(MergeTest, PairChecksItsSmallerDieFirstAndSkipsASwallowedSecond) {
    // The 2 makes a 3 beside the pair's 3, and that group of four swallows the second die.
    lay({{11, 2}, {21, 2}, {14, 3}, {24, 3}});
    dropPair(12, 2, 3);
    const std::shared_ptr<MergeChain> chain = lastChain();
    advance(0.31);
    EXPECT_EQ(valueAt(12), 3);
    EXPECT_EQ(valueAt(13), 3);
    advance(0.3);
    EXPECT_EQ(valueAt(12), 4);
    for (int tag : {13, 14, 24}) EXPECT_FALSE(occupied(tag)) << tag;
    EXPECT_EQ(state()->score, 6 + 12);
    EXPECT_FALSE(chain->second);
    advance(0.3);
    EXPECT_FALSE(chain->secondDone);
    // One merge of three and one of four: a chain of four, "fancy" and 30 coins.
    EXPECT_EQ(showing("lianxiao_fancy.png").size(), 1u);
    advance(1.3);
    EXPECT_EQ(coinsGained(), 30);
}

TEST_F(MergeTest, PairChecksItsOtherDieWhenTheFirstChainEnds) {
    lay({{11, 4}, {21, 4}, {14, 2}, {24, 2}});
    dropPair(12, 4, 2);  // the 2 on 13 is the smaller: it goes first although it is the second die
    const std::shared_ptr<MergeChain> chain = lastChain();
    advance(0.31);
    EXPECT_EQ(valueAt(13), 3);
    EXPECT_EQ(valueAt(12), 4);
    EXPECT_EQ(state()->score, 6);
    EXPECT_FALSE(chain->secondDone);
    advance(0.3);  // the 3 finds nothing, so the 4 on 12 is examined at once
    EXPECT_TRUE(chain->secondDone);
    EXPECT_EQ(valueAt(12), 5);
    EXPECT_FALSE(occupied(11));
    EXPECT_FALSE(occupied(21));
    EXPECT_EQ(state()->score, 6 + 12);
    advance(0.3);
    EXPECT_EQ(showing("lianxiao_good.png").size(), 1u);
}

TEST_F(MergeTest, ChainLengthsGiveTheirWordsAndCoins) {
    const struct {
        int chain;
        const char* word;  // null: no word
        int coins;
    } cases[] = {{0, nullptr, 0},
                 {1, nullptr, 0},
                 {2, "lianxiao_good.png", 10},
                 {3, "lianxiao_cool.png", 20},
                 {4, "lianxiao_fancy.png", 30},
                 {5, "lianxiao_awesome.png", 40},
                 {6, "lianxiao_awesome.png", 40}};
    const char* words[] = {"lianxiao_good.png", "lianxiao_cool.png", "lianxiao_fancy.png",
                           "lianxiao_awesome.png"};
    const eng::Vec2 at(320, 600);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chain);
        const int before = state()->coinNum;
        MergeChain chain;
        chain.count = c.chain;
        hall->createIncentiveWord(chain, at, hall);
        EXPECT_EQ(chain.count, 0);
        for (const char* word : words) {
            const std::vector<eng::Node*> shown = showing(word);
            const bool expected = c.word && std::string(c.word) == word;
            ASSERT_EQ(shown.size(), expected ? 1u : 0u) << word;
            if (expected) {
                EXPECT_EQ(shown[0]->getLocalZOrder(), 1000);
                EXPECT_EQ(shown[0]->getPosition(), at);
                EXPECT_EQ(shown[0]->getScale(), 0);
            }
        }
        advance(1.05);  // the word has fallen away after 1 s
        for (const char* word : words) EXPECT_TRUE(showing(word).empty()) << word;
        advance(0.2);
        EXPECT_EQ(state()->coinNum - before, c.coins);
    }
}

TEST_F(MergeTest, NoPraiseInTaskPlayAndNoCoinsWhenCoinsAreOff) {
    MergeChain chain;
    chain.count = 3;
    state()->gameModel = GAME_MODEL::Task;
    hall->createIncentiveWord(chain, {320, 600}, hall);
    EXPECT_EQ(chain.count, 0);
    EXPECT_TRUE(showing("lianxiao_cool.png").empty());
    state()->gameModel = GAME_MODEL::Normal;
    state()->coinsEnabled = false;
    chain.count = 3;
    hall->createIncentiveWord(chain, {320, 600}, hall);
    EXPECT_EQ(showing("lianxiao_cool.png").size(), 1u);
    advance(1.5);
    EXPECT_EQ(coinsGained(), 0);
}

TEST_F(MergeTest, CoinsOnMergedDicePayTenEach) {
    lay({{11, 2}, {21, 2}, {31, 5}});
    state()->boardDice.giveCoin(11);
    state()->boardDice.giveCoin(31);  // not in the group
    drop(12, 2);
    advance(0.31);
    EXPECT_EQ(coinsGained(), 10);  // credited as it is earned; the flight only shows it
    advance(1.25);
    EXPECT_EQ(coinsGained(), 10);
}

TEST_F(MergeTest, FirstMagicBoxMadeByAMergeShowsItsHelpOnce) {
    const struct {
        bool duckGuide;
        bool helpShown;
    } cases[] = {{true, false}, {false, true}};
    LoadlytInstance::getInstance()->registerNodeLoaderLibrary();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.duckGuide);
        state()->duckGuideShowing = c.duckGuide;
        lay({{11, 6}, {21, 6}});
        drop(12, 6);
        advance(0.31);
        eng::Node* box = hall->dieAt(12);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->getTag(), 7);
        EXPECT_EQ(box->getChildByName("shadow"), nullptr);
        EXPECT_TRUE(state()->sevenAllowed);
        EXPECT_EQ(readSetting(SettingsKeys::newOneMGC), c.helpShown);
        advance(0.45);
        EXPECT_EQ(hall->getChildByName("MagicBoxHelp"), nullptr) << "the help comes 0.5 s after the merge";
        advance(0.1);
        eng::Node* help = hall->getChildByName("MagicBoxHelp");
        EXPECT_EQ(help != nullptr, c.helpShown);
        if (help) {
            EXPECT_EQ(help->getLocalZOrder(), 9999);
            const eng::Size& board = hall->getContentSize();
            const eng::Size& own = help->getContentSize();
            EXPECT_EQ(help->getPosition(),
                      eng::Vec2((board.width + own.width) / 2, (board.height + own.height) / 2));
            help->removeFromParent();
        }
        advance(1);
        state()->clearBoard();
        state()->sevenAllowed = false;
    }
    state()->duckGuideShowing = false;
}

TEST_F(MergeTest, ThreeMagicBoxesBlastTheBoxAndItsEightNeighbours) {
    // 11 and 21 are the other boxes; around 12: 01 02 03 13 22 23 (21 and 11 merge away); 14 and 32
    // lie outside the blast. The die on 13 carries a coin that the blast does not pay.
    lay({{11, 7}, {21, 7}, {1, 1}, {2, 2}, {3, 3}, {13, 4}, {22, 5}, {23, 6}, {14, 1}, {32, 2}});
    state()->boardDice.giveCoin(13);
    eng::RefPtr<eng::Node> victim(hall->dieAt(22));
    state()->score = 100;
    drop(12, 7);
    eng::RefPtr<eng::Node> box(hall->getChildByName("12"));
    advance(0.31);
    EXPECT_EQ(state()->score, 121);
    // The other boxes fly in; the box stays on its station, off boardDice.
    EXPECT_EQ(valueAt(11), 0);
    EXPECT_EQ(valueAt(21), 0);
    EXPECT_EQ(valueAt(12), 0);
    EXPECT_FALSE(occupied(11));
    EXPECT_TRUE(box->getParent());
    EXPECT_EQ(state()->boardDice.size(), 8u);
    EXPECT_FALSE(state()->inputLocked());

    advance(0.15);  // the blast
    eng::Node* effect = hall->getChildByName("MagicBoxRota");
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->getLocalZOrder(), 100);
    EXPECT_EQ(effect->getPosition(), centreOf(station(hall, 12)) - eng::Vec2(0, 7));
    EXPECT_TRUE(state()->inputLocked());
    for (int tag : {1, 2, 3, 11, 12, 13, 21, 22, 23}) {
        EXPECT_FALSE(occupied(tag)) << tag;
        EXPECT_EQ(valueAt(tag), 0) << tag;
    }
    EXPECT_EQ(valueAt(14), 1);
    EXPECT_EQ(valueAt(32), 2);
    ASSERT_EQ(state()->boardDice.size(), 2u);
    EXPECT_TRUE(victim->getParent());
    EXPECT_EQ(childrenAtZ(101), 9u * 7);  // a burst for the box and each of its six neighbours

    advance(0.31);
    EXPECT_EQ(victim->getChildByName("shadow"), nullptr);
    advance(2);  // 0.3 + 0.5 s, then five glows of 0.24 s
    EXPECT_EQ(victim->getParent(), nullptr);
    EXPECT_EQ(box->getParent(), nullptr);
    EXPECT_TRUE(state()->inputLocked());
    advance(0.7);  // 3 s after the blast began
    EXPECT_FALSE(state()->inputLocked());
    EXPECT_EQ(hall->getChildByName("MagicBoxRota"), nullptr);
    advance(2);
    EXPECT_EQ(coinsGained(), 0);
    EXPECT_TRUE(hall->runningChains().empty());  // a lone merge: no word
}

TEST_F(MergeTest, ClearingOneDieBreaksItAndPaysItsCoin) {
    lay({{22, 3}, {23, 4}});
    state()->boardDice.giveCoin(22);
    eng::RefPtr<eng::Node> die(hall->dieAt(22));
    const size_t shardsBefore = childrenAtZ(60);
    hall->clearOneDiceEffect(22);
    EXPECT_EQ(die->getParent(), nullptr);
    EXPECT_FALSE(occupied(22));
    EXPECT_EQ(valueAt(22), 0);
    EXPECT_EQ(valueAt(23), 4);
    EXPECT_EQ(childrenAtZ(60) - shardsBefore, 9u);
    EXPECT_FALSE(hall->breakSoundDue());
    hall->clearOneDiceEffect(23);  // within 0.5 s: no second sound, and the flag stays down
    EXPECT_FALSE(hall->breakSoundDue());
    advance(0.51);
    EXPECT_TRUE(hall->breakSoundDue());
    advance(1.0);
    EXPECT_EQ(coinsGained(), 10);
    advance(2.5);
    EXPECT_EQ(childrenAtZ(60), shardsBefore);  // every shard has flown off and gone

    // An empty station: nothing at all.
    hall->clearOneDiceEffect(22);
    hall->clearOneDiceEffect(45);
    EXPECT_TRUE(hall->breakSoundDue());
    EXPECT_EQ(childrenAtZ(60), shardsBefore);
}

TEST_F(MergeTest, ShardPlacementTakesThreeRandDrawsInOrder) {
    lay({{22, 3}});
    const eng::Node* die = hall->dieAt(22);
    const eng::Vec2 corner = die->getPosition() - eng::Vec2(46, 52);
    const eng::Vec2 offsets[] = {{20, 20}, {80, 20}, {80, 80}, {50, 80}};
    for (unsigned seed : {1u, 7u, 12345u}) {
        std::srand(seed);
        const int r1 = std::rand(), r2 = std::rand(), r3 = std::rand();
        std::srand(seed);
        eng::Sprite* shard = eng::Sprite::create();
        hall->initSuikuai(shard, die);
        EXPECT_FLOAT_EQ(shard->getScale(), static_cast<float>(r1 % 3 + 2) / 3);
        EXPECT_FLOAT_EQ(shard->getRotation(), static_cast<float>(r3 % 360));
        EXPECT_EQ(shard->getPosition(), corner + offsets[r2 % 4]);
    }
}

}  // namespace
