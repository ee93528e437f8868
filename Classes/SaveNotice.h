#pragma once
#include <string>

#include "Classes/InputHolds.h"
#include "engine/core/Scene.h"

// The one notice the game gives when the player's progress cannot be saved (a full or read-only
// disk): a small panel over the hall, "Progress cannot be saved: <reason>". It holds the input while
// it is up; a tap anywhere or any key closes it.
class SaveNotice : public eng::Layer {
  public:
    static constexpr const char* kName = "saveNotice";
    static constexpr const char* kTextStart = "Progress cannot be saved: ";

    static SaveNotice* create(const std::string& reason);
    bool init(const std::string& reason);
    void close();

  private:
    InputHolds::Hold hold_;
};
