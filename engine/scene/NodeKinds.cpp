#include "engine/scene/NodeKinds.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Scale9Sprite.h"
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

// "font": a bitmap font file; "text"; "align": left, center or right (of the lines to each other).
void applyLabel(Label& label, SceneProps& props) {
    if (props.has("align")) {
        static const std::pair<const char*, TextHAlignment> alignments[] = {
            {"left", TextHAlignment::Left},
            {"center", TextHAlignment::Center},
            {"right", TextHAlignment::Right}};
        const std::string align = props.getString("align");
        auto it = std::find_if(std::begin(alignments), std::end(alignments),
                               [&](const auto& entry) { return align == entry.first; });
        if (it == std::end(alignments))
            props.fail("align is not left, center or right");
        else
            label.setAlignment(it->second);
    }
    if (props.has("text")) label.setString(props.getString("text"));
    // A font that cannot be loaded leaves the label empty (the font loader logs it).
    if (props.has("font")) label.setBMFontFilePath(props.getString("font"));
}

// "image": a picture file or "#name" of a sprite frame; "capInsets": [x, y, w, h].
void applyScale9(Scale9Sprite& node, SceneProps& props) {
    if (props.has("capInsets")) node.setCapInsets(props.getRect("capInsets"));
    if (props.has("image"))
        if (Scale9Sprite* picture = Scale9Sprite::create(props.getString("image")))
            node.setSpriteFrame(picture->getSpriteFrame());
}

// "file": a particle file. One that cannot be read leaves an emitter with no particles (logged).
void applyParticle(ParticleSystem& emitter, SceneProps& props) {
    if (!props.has("file")) return;
    if (std::shared_ptr<const ParticleConfig> config = ParticleConfig::load(props.getString("file"))) {
        emitter.getConfig() = *config;
        emitter.resetSystem();
    }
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
    registerKind("label", nodeKindOf<Label>(applyLabel));
    registerKind("scale9", nodeKindOf<Scale9Sprite>(applyScale9));
    registerKind("particle", nodeKindOf<ParticleSystem>(applyParticle));
}

void NodeKindRegistry::registerKind(const std::string& name, NodeKind kind) {
    if (kind.make && kind.apply) kinds_[name] = std::move(kind);
}

const NodeKind* NodeKindRegistry::find(const std::string& name) const {
    auto it = kinds_.find(name);
    return it == kinds_.end() ? nullptr : &it->second;
}

}  // namespace eng
