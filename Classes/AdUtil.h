#pragma once
#include <functional>

#include "engine/core/Ref.h"
#include "engine/events/Event.h"

// What the game knows of the host's network ads: readiness from the host's load callbacks, and
// whether the reward of the current video has been delivered. Main thread only.
class AdUtil : public eng::Ref {
  public:
    static AdUtil* getInstance();
    static void clearGlobalData();

    int interReadyCount = 0;   // 0: nothing loaded; raised by nativeInterLoaded, zeroed by every show
    int videoReadyCount = 0;   // the same for the rewarded video
    bool rewardGiven = false;  // the current video paid; read and cleared by its one-second check
    bool houseAdsEnabled = true;
    unsigned videoShows = 0;  // names each video's one-second check

  private:
    AdUtil() = default;
};

// Sends "ade_ready_to_show" for the banner, then has the host create, load and show it.
void showBanner();
// Ask the host to load only while nothing is loaded.
void loadInter();
void loadVideo();
// Shows whatever the host has (nothing when none is loaded) and asks for the next one a second later.
void showInter();
// onReward gets the "getReward" event that paid; onNoReward runs when a second of game time after the
// show passed without a reward. A later reward still reaches onReward: the listener stays until the
// next video replaces it.
void showVideo(std::function<void(eng::EventCustom*)> onReward, std::function<void()> onNoReward);
