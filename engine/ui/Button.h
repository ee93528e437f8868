#pragma once
#include <string>

#include "engine/ui/Control.h"

namespace eng {

class Scale9Sprite;

// A control drawn with one picture per state: normal, pressed (while highlighted) and disabled;
// a state without a picture of its own shows the normal one. Pictures are file names or "#name"
// for sprite frames, nine-slice stretched to the button's size by the cap insets (an empty
// rectangle takes the middle third each way). The button takes the normal picture's size when
// that picture is set; a button with no picture at all is an invisible touch area of its size.
class Button : public Control {
  public:
    enum class State { Normal, Pressed, Disabled };

    static Button* create();
    static Button* create(const std::string& normal, const std::string& pressed = "",
                          const std::string& disabled = "");
    bool init() override;
    bool init(const std::string& normal, const std::string& pressed, const std::string& disabled);

    // "" takes the picture of that state away.
    void setBackground(State state, const std::string& picture);
    // Null when the state has no picture.
    Scale9Sprite* getBackground(State state) const { return backgrounds_[index(state)]; }
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return capInsets_; }
    // The state whose picture is on show now.
    State getShownState() const;

  protected:
    void onStateChanged() override;
    void onContentChanged() override;

  private:
    static size_t index(State state) { return static_cast<size_t>(state); }
    void layoutBackgrounds();

    Scale9Sprite* backgrounds_[3] = {nullptr, nullptr, nullptr};  // children
    Rect capInsets_;
};

}  // namespace eng
