#include "engine/scene/NodeKinds.h"

#include "engine/core/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"

namespace eng {
namespace {

// "image": a picture file or "#name" of a sprite frame; "frame": a sprite frame's name.
void applySprite(Sprite& sprite, SceneProps& props) {
    std::string image = props.getString("image");
    std::string frame = props.getString("frame");
    if (!image.empty() && image[0] == '#') frame = image.substr(1);
    if (!frame.empty())
        sprite.setSpriteFrame(frame);
    else if (!image.empty())
        sprite.setTexture(image);
    if (props.has("flipX")) sprite.setFlippedX(props.getBool("flipX"));
    if (props.has("flipY")) sprite.setFlippedY(props.getBool("flipY"));
    if (props.has("blend")) {
        // GL blend factors, as [source, destination].
        Vec2 factors = props.getVec2("blend");
        sprite.setBlendFunc({static_cast<uint32_t>(factors.x), static_cast<uint32_t>(factors.y)});
    }
}

void applyButton(Button& button, SceneProps& props) {
    if (props.has("capInsets")) button.setCapInsets(props.getRect("capInsets"));
    const std::pair<const char*, Button::State> pictures[] = {{"normal", Button::State::Normal},
                                                              {"pressed", Button::State::Pressed},
                                                              {"disabled", Button::State::Disabled}};
    for (const auto& [key, state] : pictures)
        if (props.has(key)) button.setBackground(state, props.getString(key));
    if (props.has("enabled")) button.setEnabled(props.getBool("enabled", true));
}

}  // namespace

NodeKindRegistry& NodeKindRegistry::getInstance() {
    static NodeKindRegistry registry;
    return registry;
}

// The engine's kinds, one line each. A kind whose class lives elsewhere in the engine adds its
// line here, with its apply function beside the others above.
NodeKindRegistry::NodeKindRegistry() {
    registerKind("node", nodeKindOf<Node>());
    registerKind("layer", nodeKindOf<Layer>());
    registerKind("sprite", nodeKindOf<Sprite>(applySprite));
    registerKind("button", nodeKindOf<Button>(applyButton));
}

void NodeKindRegistry::registerKind(const std::string& name, NodeKind kind) {
    if (kind.make && kind.apply) kinds_[name] = std::move(kind);
}

const NodeKind* NodeKindRegistry::find(const std::string& name) const {
    auto it = kinds_.find(name);
    return it == kinds_.end() ? nullptr : &it->second;
}

}  // namespace eng
