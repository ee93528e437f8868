#pragma once
#include <string>

#include "Classes/InputHolds.h"
#include "Classes/ItemInfo.h"
#include "engine/core/Scene.h"
#include "engine/scene/SceneBinding.h"

namespace eng {
class Sprite;
}

// The item shop (scene file "Tip", type "TipLayer"), opened for the game state's shopItemKind when
// the player taps an item that has run out. The buy button takes the price in coins and flies
// buyItemNum items to the bar; it is grey and does nothing while the coins are short.
class TipLayer : public eng::Layer,
                 public eng::SceneMemberAssigner,
                 public eng::SceneSelectorResolver,
                 public eng::SceneLoadedListener {
  public:
    bool init() override;
    bool assignMember(eng::Ref* target, const std::string& name, eng::Node* node) override;
    eng::Control::Handler resolveSelector(eng::Ref* target, const std::string& name) override;
    // Holds input while open and while the bought items fly; initUI, then the bar's idle animations
    // stop ("stopAnimation").
    void onNodeLoaded(eng::Node* node) override;

    // Dresses the shop for its item: pictures, quantity badge, and the buy button grey when the
    // coins do not reach the price.
    void initUI();
    // "ybtn": buys, when the coins reach the price.
    void okBtnCall(eng::Ref* sender, eng::Control::EventType event);
    // "xbtn": closes the shop without buying.
    void closeBtnCall(eng::Ref* sender, eng::Control::EventType event);
    // Adds buyItemNum to the count of the shop's item.
    void recordNewItem();
    // The shop kind whose caption the move record holds (spaces or not); None for none.
    static ShopKind shopKindOfCaption(std::string caption);
    // The bought item bounces, then flies to its slot on the bar; on arrival "itemOO" goes out,
    // input comes back and the shop is gone.
    void flyToBottom(eng::Sprite* item, eng::Sprite* glow);

    int getPrice() const { return price; }
    const std::string& getLabel() const { return label; }

  private:
    // Lets go of the shop's hold and takes the shop and its blur away.
    void close();

    InputHolds::Hold hold_;
    eng::RefPtr<eng::Node> xtop, xDown, button, priceSprite, itemSprite, text, ItemNum;
    int price = 0;
    std::string label;
    eng::Vec2 flyTarget;
};
