/*
 * A control that shows one of three stretchable pictures, for normal, pressed and disabled. The
 * pictures are children kept in backgrounds_, all stretched to the button's size, and a change of
 * state only switches which one is visible. Size changes reach them through onContentChanged().
 */
#include "engine/ui/Button.h"

#include "engine/nodes/Scale9Sprite.h"

namespace eng {

Button* Button::create() {
    return createAutoreleased<Button>();
}

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled) {
    return createAutoreleased<Button>(normal, pressed, disabled);
}

bool Button::init() {
    return Control::init();
}

bool Button::init(const std::string& normal, const std::string& pressed, const std::string& disabled) {
    if (!init()) return false;
    // Normal goes first because it sets the size the other two are laid out to.
    setBackground(State::Normal, normal);
    setBackground(State::Pressed, pressed);
    setBackground(State::Disabled, disabled);
    return true;
}

// An empty name clears the slot. A new normal picture also resizes the button, undoing a size set
// earlier.
void Button::setBackground(State state, const std::string& picture) {
    Scale9Sprite*& slot = backgrounds_[index(state)];
    if (slot) removeChild(slot);
    slot = picture.empty() ? nullptr : Scale9Sprite::create(picture, capInsets_);
    if (slot) addChild(slot, -1);  // below anything the game puts on the button
    // The normal picture gives the size; layoutBackgrounds() runs through onContentChanged().
    if (slot && state == State::Normal)
        setContentSize(slot->getOriginalSize());
    else
        layoutBackgrounds();
    onStateChanged();
}

void Button::setCapInsets(const Rect& capInsets) {
    // Kept for pictures set later, which setBackground() creates with these insets.
    capInsets_ = capInsets;
    for (Scale9Sprite* background : backgrounds_)
        if (background) background->setCapInsets(capInsets);
    layoutBackgrounds();
}

// A state without a picture falls through, so a disabled button lacking one shows Normal.
Button::State Button::getShownState() const {
    if (!isEnabled() && getBackground(State::Disabled)) return State::Disabled;
    if (isHighlighted() && getBackground(State::Pressed)) return State::Pressed;
    return State::Normal;
}

void Button::onStateChanged() {
    State shown = getShownState();
    for (size_t i = 0; i < 3; ++i)
        if (backgrounds_[i]) backgrounds_[i]->setVisible(i == index(shown));
}

void Button::onContentChanged() {
    layoutBackgrounds();
}

void Button::layoutBackgrounds() {
    for (Scale9Sprite* background : backgrounds_) {
        if (!background) continue;
        background->setContentSize(contentSize_);
        // Centred, so a 200 by 80 button puts each picture at (100, 40).
        background->setAnchorPoint({0.5f, 0.5f});
        background->setPosition(contentSize_.width / 2, contentSize_.height / 2);
    }
}

}  // namespace eng
