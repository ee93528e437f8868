#pragma once
#include <functional>

#include "engine/core/Ref.h"
#include "engine/events/Event.h"

// What the game knows of the host's network ads: readiness from the host's load callbacks, and
// which video shows have been paid. Main thread only.
class AdUtil : public eng::Ref {
  public:
    static AdUtil* getInstance();
    static void clearGlobalData();

    int interReadyCount = 0;  // 0: nothing loaded; raised by nativeInterLoaded, zeroed by every show
    int videoReadyCount = 0;  // the same for the rewarded video
    bool houseAdsEnabled = true;
    unsigned videoShows = 0;  // the number of the latest video show; shows count from 1
    unsigned paidShow = 0;    // the latest show whose reward arrived, 0 for none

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
// show passed without its reward. Each show pays at most once. The host's reward names no video, so
// it belongs to the latest show: a reward that comes after that show's check still reaches its
// onReward (the caller judges whether it still applies), and one show's reward never counts as the
// next one's.
void showVideo(std::function<void(eng::EventCustom*)> onReward, std::function<void()> onNoReward);
