// The board's record of its dice: the order they came in, the rules' model it keeps in step, and
// the labels it puts on their sprites.
#include <gtest/gtest.h>

#include <vector>

#include "Classes/BoardDice.h"
#include "engine/core/Node.h"

namespace {

// No frame loop drains the autorelease pool here: the test's own references keep its dice.
class BoardDiceTest : public ::testing::Test {
  protected:
    void TearDown() override { eng::AutoreleasePool::getInstance().clear(); }
};

std::vector<int> tagsInOrder(const BoardDice& board) {
    std::vector<int> tags;
    for (const BoardDice::Die& die : board.dice()) tags.push_back(die.tag);
    return tags;
}

TEST_F(BoardDiceTest, DiceKeepTheirOrderAndTheirSpritesShowWhereAndWhat) {
    BoardDice board;
    eng::RefPtr<eng::Node> a(eng::Node::create()), b(eng::Node::create()), c(eng::Node::create());
    board.add(a.get(), 22, 3, true);
    board.add(b.get(), 4, 7);
    board.add(c.get(), 40, 101);
    EXPECT_EQ(tagsInOrder(board), (std::vector<int>{22, 4, 40}));
    EXPECT_EQ(a->getTag(), 3);
    EXPECT_EQ(b->getName(), "04");
    EXPECT_EQ(board.model().valueAt(22), 3);
    EXPECT_TRUE(board.model().coinAt(22));
    EXPECT_EQ(board.model().valueAt(40), 101);
    EXPECT_EQ(board.spriteAt(4), b.get());
    EXPECT_EQ(board.spriteAt(5), nullptr);

    board.remove({c, eng::RefPtr<eng::Node>(eng::Node::create()), a});  // one of them never came
    EXPECT_EQ(tagsInOrder(board), (std::vector<int>{4}));
    EXPECT_EQ(board[0].get(), b.get());
    EXPECT_EQ(board.model().valueAt(22), 0);
    EXPECT_FALSE(board.model().coinAt(22));
    EXPECT_FALSE(board.contains(a.get()));

    board.clear();
    EXPECT_TRUE(board.empty());
    EXPECT_EQ(board.model(), BoardModel());
}

TEST_F(BoardDiceTest, TheFirstDieOnAStationIsTheOneTheRulesSeeUntilItLeaves) {
    BoardDice board;
    eng::RefPtr<eng::Node> first(eng::Node::create()), second(eng::Node::create());
    board.add(first.get(), 12, 2);
    board.add(second.get(), 12, 5, true);
    EXPECT_EQ(board.model().valueAt(12), 2);
    EXPECT_EQ(board.spriteAt(12), first.get());
    board.remove(first.get());
    EXPECT_EQ(board.model().valueAt(12), 5);
    EXPECT_TRUE(board.model().coinAt(12));
    board.remove(second.get());
    EXPECT_EQ(board.model().valueAt(12), 0);
}

}  // namespace
