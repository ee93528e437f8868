/*
 * Covers the parts of the window outside the design area and repaints them to match what the
 * design shows. Entering the scene and each frame resize call fill, which lays mirrored copies of
 * the picture as child nodes. On each draw, visit lets those children draw first, then works out
 * the bands and paints edge pieces, frosted picture and dimmers over them. These overlays are not
 * children: drawPiece takes them from a pool of sprites that visit rewinds by setting used_ to 0.
 * Everything is measured in design points, with the design's lower left corner at (0, 0).
 */
#include "Classes/FrameBackdrop.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Sprite.h"

namespace {
// A frame needing more copies than this is a sliver; its far ends keep the clear colour.
constexpr int kMostCopies = 48;

// The frame's edges in design points, and whether a piece's world box touches the design's edge
// that a band lies beyond.
eng::Rect worldBox(const eng::Node* node) {
    // The bounding box is in the parent's space, so a node without a parent is returned as it is.
    const eng::Rect box = node->getBoundingBox();
    const eng::Node* parent = node->getParent();
    if (!parent) return box;
    const eng::Vec2 a = parent->convertToWorldSpace(box.origin);
    const eng::Vec2 b = parent->convertToWorldSpace({box.getMaxX(), box.getMaxY()});
    // Two opposite corners are converted, and min and abs put them in order again when a mirrored
    // parent swaps them. This fits parents that move, scale or flip their children.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// A node's own flag says nothing about its ancestors, so the whole chain is walked. Opacity is not
// looked at here; drawReaches tests it separately.
bool shownOnScreen(const eng::Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}
}  // namespace

FrameBackdrop* FrameBackdrop::create(const std::string& picture) {
    auto* node = new FrameBackdrop();
    if (!node->init(picture)) {
        delete node;
        return nullptr;
    }
    // The caller gets no reference of its own and has to add the node to a parent or retain it.
    node->autorelease();
    return node;
}

bool FrameBackdrop::init(const std::string& picture) {
    if (!Node::init()) return false;
    picture_ = picture;
    return true;
}

void FrameBackdrop::onEnter() {
    Node::onEnter();
    resized_ = eng::Director::getInstance()->getEventDispatcher().addCustomEventListener(
        eng::kEventFrameResized, [this](eng::EventCustom*) { fill(); });
    // The frame may have changed while the node was out of the scene and not listening, so the
    // copies are laid afresh on every entry.
    fill();
}

void FrameBackdrop::onExit() {
    // The listener's callback holds a plain pointer to this node, so it must not stay registered
    // after the node leaves.
    if (resized_) eng::Director::getInstance()->getEventDispatcher().removeEventListener(resized_.get());
    resized_.reset();
    Node::onExit();
}

// Copies tile the frame on the design's grid; odd columns and rows are mirrored, so each copy
// meets its neighbours edge to edge.
void FrameBackdrop::fill() {
    // The old copies go before any early return, so a frame that cannot be filled leaves no
    // children, and visit takes that as the sign to draw no overlays.
    removeAllChildren();
    const eng::Director* director = eng::Director::getInstance();
    const eng::Size design = director->getDesignResolutionSize();
    const eng::Rect frame = director->getFrameRect();
    // Guards the divisions below against a design size not yet set.
    if (design.width <= 0 || design.height <= 0) return;
    // Cells run from col0 up to but not including col1. With a design 720 wide and a frame from
    // -280 to 1000, floor(-0.39) is -1 and ceil(1.39) is 2, so columns -1, 0 and 1 are laid. A
    // frame ending exactly at 720 gives 1 and adds no column.
    const int col0 = static_cast<int>(std::floor(frame.getMinX() / design.width));
    const int col1 = static_cast<int>(std::ceil(frame.getMaxX() / design.width));
    const int row0 = static_cast<int>(std::floor(frame.getMinY() / design.height));
    const int row1 = static_cast<int>(std::ceil(frame.getMaxY() / design.height));
    // The count includes the design's own cell, which gets no copy.
    if ((col1 - col0) * (row1 - row0) > kMostCopies) return;
    for (int row = row0; row < row1; ++row)
        for (int col = col0; col < col1; ++col) {
            if (row == 0 && col == 0) continue;  // the design's own picture
            eng::Sprite* copy = eng::Sprite::create(picture_);
            if (!copy) continue;
            // In C++ -1 % 2 is -1, so the test is against 0; comparing with 1 would leave the odd
            // columns and rows on the negative side unmirrored.
            copy->setFlippedX(col % 2 != 0);
            copy->setFlippedY(row % 2 != 0);
            // This is the middle of the cell: column -1 of a design 720 wide is centred at -360.
            // Copies are not scaled, so they meet without gaps only if the picture is as large as
            // the design.
            copy->setPosition({(col + 0.5f) * design.width, (row + 0.5f) * design.height});
            addChild(copy);
        }
}

std::vector<eng::Rect> FrameBackdrop::bands() {
    const eng::Director* director = eng::Director::getInstance();
    const eng::Size design = director->getDesignResolutionSize();
    const eng::Rect frame = director->getFrameRect();
    std::vector<eng::Rect> out;
    // The side bands take the frame's full height, corners included, so the lower and upper bands
    // are cut to the design's width. Overlapping bands would be dimmed twice in the corners.
    const float minX = std::max(frame.getMinX(), 0.0f), maxX = std::min(frame.getMaxX(), design.width);
    // A frame from -280 to 1000 over a design 720 wide gives a left band from -280 to 0 and a
    // right band from 720 to 1000, each 280 wide.
    if (frame.getMinX() < 0)
        out.push_back({frame.getMinX(), frame.getMinY(), -frame.getMinX(), frame.size.height});
    if (frame.getMaxX() > design.width)
        out.push_back({design.width, frame.getMinY(), frame.getMaxX() - design.width, frame.size.height});
    if (frame.getMinY() < 0) out.push_back({minX, frame.getMinY(), maxX - minX, -frame.getMinY()});
    if (frame.getMaxY() > design.height)
        out.push_back({minX, design.height, maxX - minX, frame.getMaxY() - design.height});
    return out;
}

// The piece is kept for as long as this node lives, and hiding it is enough to stop its drawing.
// Pieces are drawn in the order they were handed in, later ones on top.
void FrameBackdrop::reach(eng::Sprite* piece) {
    if (piece) reaches_.push_back(piece);
}

// Takes effect only while the dimmer is a direct child of the hall, as drawPopups compares it with
// those children.
void FrameBackdrop::dimWith(eng::Node* dimmer) {
    if (dimmer) dimmers_.push_back(dimmer);
}

void FrameBackdrop::visit(eng::Renderer& renderer, const eng::AffineTransform& parentTransform) {
    Node::visit(renderer, parentTransform);
    if (!isVisible() || children_.empty()) return;  // no bands, or too many to fill
    const std::vector<eng::Rect> frameBands = bands();
    if (frameBands.empty()) return;
    // The pooled sprites have no parent, so this node's own transform has to be worked out and
    // passed to them.
    const eng::AffineTransform transform = parentTransform * getNodeToParentTransform();
    used_ = 0;
    drawReaches(renderer, transform, frameBands);
    drawPopups(renderer, transform, frameBands);
}

void FrameBackdrop::drawPiece(eng::Renderer& renderer, const eng::AffineTransform& transform,
                              eng::Texture2D* texture, const eng::Rect& source, bool flippedY,
                              const eng::Rect& area, const eng::Color3B& color, uint8_t opacity) {
    // Callers pass overlaps without checking them first; an empty or negative one ends here,
    // before it could take a sprite or divide by zero.
    if (!texture || area.size.width <= 0 || area.size.height <= 0 || source.size.width <= 0 ||
        source.size.height <= 0)
        return;
    // The pool grows only when a draw needs more pieces than any before it. Each piece within one
    // draw gets its own sprite, and later draws reuse them from the front.
    if (used_ == pieces_.size()) pieces_.emplace_back(eng::Sprite::create());
    eng::Sprite* piece = pieces_[used_++].get();
    if (piece->getTexture() != texture) piece->setTexture(texture);
    piece->setTextureRect(source);
    piece->setFlippedY(flippedY);
    // A source 1 wide and 80 high over an area 280 by 80 gets a scale of 280 across and 1 upwards.
    piece->setScale(area.size.width / source.size.width, area.size.height / source.size.height);
    // The area is in world points, while the transform passed to the sprite already includes this
    // node's, so the centre is brought into this node's space.
    piece->setPosition(convertToNodeSpace({area.getMidX(), area.getMidY()}));
    piece->setColor(color);
    piece->setOpacity(opacity);
    // The colour and opacity given are already the final displayed ones. With no parent to pass
    // values down, white and 255 are supplied as neutral parent values that leave them unchanged.
    piece->updateDisplayedColor({255, 255, 255});
    piece->updateDisplayedOpacity(255);
    piece->visit(renderer, transform);
}

// Each piece is stretched from its edge row or column of pixels over the band beyond that edge,
// across the stretch of the edge it covers.
void FrameBackdrop::drawReaches(eng::Renderer& renderer, const eng::AffineTransform& transform,
                                const std::vector<eng::Rect>& frameBands) {
    const eng::Size design = eng::Director::getInstance()->getDesignResolutionSize();
    for (const eng::RefPtr<eng::Sprite>& piece : reaches_) {
        if (!shownOnScreen(piece.get()) || piece->getDisplayedOpacity() == 0) continue;
        const eng::Rect box = worldBox(piece.get());
        const eng::Rect texels = piece->getTextureRect();
        // A picture stored rotated in its texture has width and height exchanged there, so the
        // mapping below would not hold for it. The size test keeps the fractions from dividing by
        // zero.
        if (box.size.width <= 0 || box.size.height <= 0 || piece->isTextureRectRotated()) continue;
        const float clipMinX = std::max(box.getMinX(), 0.0f),
                    clipMaxX = std::min(box.getMaxX(), design.width);
        const float clipMinY = std::max(box.getMinY(), 0.0f),
                    clipMaxY = std::min(box.getMaxY(), design.height);
        // The texels of the part shown on the design, as fractions of the piece's box.
        auto texelX = [&](float x) {
            return texels.origin.x + (x - box.getMinX()) / box.size.width * texels.size.width;
        };
        // For a box from 1200 to 1280 whose texels start at 10 and are 80 high, y 1280 gives texel
        // 10 and y 1200 gives texel 90.
        auto texelY = [&](float y) {  // pictures run top to bottom
            return texels.origin.y + (box.getMaxY() - y) / box.size.height * texels.size.height;
        };
        for (const eng::Rect& band : frameBands) {
            eng::Rect source, area;
            // The band tests pick the side, and the box tests require the piece to reach that edge
            // and have some part on the design. A bar across the bottom that touches both sides is
            // therefore stretched left, right and down.
            if (band.getMaxX() <= 0 && box.getMinX() <= 0 && box.getMaxX() > 0) {  // left
                source = {texelX(clipMinX), texelY(clipMaxY), 1, texelY(clipMinY) - texelY(clipMaxY)};
                area = {band.getMinX(), clipMinY, band.size.width, clipMaxY - clipMinY};
            } else if (band.getMinX() >= design.width && box.getMaxX() >= design.width &&
                       box.getMinX() < design.width) {  // right
                // The clipped right edge maps to the end of the last shown column, so one texel is
                // taken off to land on that column. The bottom case does the same with rows.
                source = {texelX(clipMaxX) - 1, texelY(clipMaxY), 1, texelY(clipMinY) - texelY(clipMaxY)};
                area = {design.width, clipMinY, band.size.width, clipMaxY - clipMinY};
            } else if (band.getMaxY() <= 0 && box.getMinY() <= 0 && box.getMaxY() > 0) {  // bottom
                source = {texelX(clipMinX), texelY(clipMinY) - 1, texelX(clipMaxX) - texelX(clipMinX), 1};
                area = {clipMinX, band.getMinY(), clipMaxX - clipMinX, band.size.height};
            } else if (band.getMinY() >= design.height && box.getMaxY() >= design.height &&
                       box.getMinY() < design.height) {  // top
                // With the box above, a design 1280 high and texels 720 wide from 0, the source is
                // the single row at 10, stretched over the height of the upper band.
                source = {texelX(clipMinX), texelY(clipMaxY), texelX(clipMaxX) - texelX(clipMinX), 1};
                area = {clipMinX, design.height, clipMaxX - clipMinX, band.size.height};
            } else {
                continue;
            }
            drawPiece(renderer, transform, piece->getTexture(), source, false, area,
                      piece->getDisplayedColor(), piece->getDisplayedOpacity());
        }
    }
}

// The hall's popups in draw order: the frosted picture where it reaches the bands, and over it
// every dimmer, on the hall itself or one level down in a popup.
void FrameBackdrop::drawPopups(eng::Renderer& renderer, const eng::AffineTransform& transform,
                               const std::vector<eng::Rect>& frameBands) {
    // The popups are this node's siblings, so it has to be a direct child of the hall to find
    // them.
    eng::Node* hall = getParent();
    if (!hall) return;
    auto dim = [&](eng::Node* dimmer) {
        if (!dimmer->isVisible() || dimmer->getDisplayedOpacity() == 0) return;
        // Loaded at the first dimmer and kept. It only lends its texture and rectangle; the
        // drawing is done by pooled sprites.
        if (!dimSource_) dimSource_ = eng::Sprite::create("dim.png");
        // Every dimmer found is drawn over all bands, so two at once darken them twice, in the
        // order they are met.
        for (const eng::Rect& band : frameBands)
            drawPiece(renderer, transform, dimSource_->getTexture(), dimSource_->getTextureRect(), false,
                      band, dimmer->getDisplayedColor(), dimmer->getDisplayedOpacity());
    };
    for (eng::Node* popup : hall->getChildren()) {
        if (popup == this || !popup->isVisible()) continue;
        if (popup->getName() == "spriteBlur") {
            auto* frost = dynamic_cast<eng::Sprite*>(popup);
            if (!frost) continue;
            const eng::Rect picture = worldBox(frost);
            for (const eng::Rect& band : frameBands) {
                // The overlap of band and picture; where they do not meet, x1 - x0 or y1 - y0 is
                // not positive and drawPiece drops it. For a picture and band both starting at
                // -280 the source starts at 0. Rows are counted from the bottom here, unlike in
                // texelY, and one texel stands for one design point.
                const float x0 = std::max(band.getMinX(), picture.getMinX()),
                            x1 = std::min(band.getMaxX(), picture.getMaxX());
                const float y0 = std::max(band.getMinY(), picture.getMinY()),
                            y1 = std::min(band.getMaxY(), picture.getMaxY());
                // Offscreen pictures are stored bottom row first and shown flipped.
                drawPiece(renderer, transform, frost->getTexture(),
                          {x0 - picture.getMinX(), y0 - picture.getMinY(), x1 - x0, y1 - y0}, true,
                          {x0, y0, x1 - x0, y1 - y0}, {255, 255, 255}, frost->getDisplayedOpacity());
            }
        } else if (popup->getName() == kDimmerName ||
                   std::any_of(dimmers_.begin(), dimmers_.end(),
                               [popup](const eng::RefPtr<eng::Node>& own) { return own.get() == popup; })) {
            dim(popup);
        } else {
            // Only direct children of a popup are searched, so a dimmer nested deeper does not
            // reach the bands.
            for (eng::Node* part : popup->getChildren())
                if (part->getName() == kDimmerName) dim(part);
        }
    }
}
