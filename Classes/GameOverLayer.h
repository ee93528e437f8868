#pragma once
#include <string>

#include "engine/core/Scene.h"
#include "engine/scene/SceneBinding.h"
#include "engine/scene/SceneMembers.h"

// The end screen of a normal game: the score and the best score, the celebration of a new best
// (ribbons, a shine over the trophy, and the rating prompt after a high one), the report of the
// finished game, and the restart button, which works only once the screen has been up 3 s (5 s
// after a new best). Made from the "GameOverLayer" scene file (type "overLayer2").
class GameOverLayer : public eng::Layer,
                      public eng::SceneMemberAssigner,
                      public eng::SceneSelectorResolver,
                      public eng::SceneLoadedListener {
  public:
    static constexpr float kBusySeconds = 3;
    static constexpr float kNewBestBusySeconds = 5;
    static constexpr float kGradeDelay = 4;

    bool init() override;
    bool assignMember(eng::Ref* target, const std::string& name, eng::Node* node) override;
    eng::Control::Handler resolveSelector(eng::Ref* target, const std::string& name) override;
    void onNodeLoaded(eng::Node* node) override;

    // Opens the rating prompt ("wuxing") over the board.
    void initGradeLayer();
    // "Light1" and "Light2" blink in turn, every 0.6 s.
    void lightAction();
    // The restart button ("Restart1").
    void Btn1CallFunc(eng::Ref* sender, eng::Control::EventType event);
    // The end of a game when this screen cannot be shown: the game is reported and its best kept as
    // the screen would, then a new game starts, as by its restart button.
    static void playAgainUnseen();

    bool isBusy() const { return busy; }
    eng::Node* member(const std::string& name) const;

  private:
    void celebrateNewBest();
    // A score label in `font` at the place of the member `placeholder`, beside it in its parent.
    void addScoreLabel(const char* placeholder, const char* font, int value);
    void restart();

    bool busy = true;      // set when made: the restart button does nothing yet
    bool pressed = false;  // the restart button's touch began while it was usable
    eng::SceneMembers members_{{"lbHighScoreO", "lbCurScoreO", "rstTop", "rstDown", "Light1", "Light2",
                                "particleCd", "jiangbei", "overJiangbei"}};
};
