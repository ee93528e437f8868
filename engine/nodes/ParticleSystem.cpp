/*
 * Reads particle emitter settings from property lists and runs the emitters built from them.
 * ParticleConfig::load parses and caches a file, and each ParticleSystem works on its own copy of
 * the settings. update emits, ages and removes particles but does not move the survivors: it
 * records the frame's step in steps_, and moveParticles replays the waiting steps when the
 * particles are drawn or read. A particle's movedTo is the index of the first step it has not made
 * yet, so changes to steps_ and movedTo must go together.
 */
#include "engine/nodes/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>

#include "engine/core/Director.h"
#include "engine/nodes/QuadBatch.h"
#include "engine/nodes/TextureCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Inflate.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/render/Image.h"

namespace eng {
namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180;
constexpr int kMaxParticles = 100000;
constexpr size_t kMaxInflated = 16u << 20;  // an embedded picture is small; refuse anything bigger

// Used as base + variance * random11(), which spreads a value evenly over base - variance to base
// + variance.
float random11() {
    return static_cast<float>(Random::lookReal(-1, 1));
}

std::optional<std::vector<unsigned char>> decodeBase64(const std::string& text) {
    std::vector<unsigned char> out;
    unsigned buffer = 0;
    int bits = 0;
    for (char ch : text) {
        int v;
        if (ch >= 'A' && ch <= 'Z')
            v = ch - 'A';
        else if (ch >= 'a' && ch <= 'z')
            v = ch - 'a' + 26;
        else if (ch >= '0' && ch <= '9')
            v = ch - '0' + 52;
        else if (ch == '+')
            v = 62;
        else if (ch == '/')
            v = 63;
        else if (ch == '=' || ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t')
            continue;
        else
            return std::nullopt;
        // Each character adds 6 bits and a byte leaves as soon as 8 are waiting. "TQ" gives 19 and
        // 16, so the buffer is 19 * 64 + 16 = 1232; shifting out the 4 spare bits leaves 77, the
        // letter M. Spare bits at the end are dropped. Older bits running off the top of the
        // buffer do no harm, since they have already been written out.
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<unsigned char>((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

// The picture embedded in a particle file: base64 of a gzipped (or plain) PNG.
RefPtr<Texture2D> embeddedTexture(const std::string& base64, const std::string& what) {
    auto raw = decodeBase64(base64);
    // Empty text decodes to no bytes without an error, so the size is checked too; the test below
    // reads the first two bytes.
    if (!raw || raw->size() < 2) {
        LOG_WARN("particles: %s: textureImageData is not base64", what.c_str());
        return nullptr;
    }
    // 1F 8B opens a gzip stream and 78 a common zlib header. A PNG starts with 89, so a plain
    // picture is not mistaken for either.
    const bool compressed = ((*raw)[0] == 0x1F && (*raw)[1] == 0x8B) || (*raw)[0] == 0x78;
    std::optional<std::vector<unsigned char>> png = compressed ? inflateData(*raw, kMaxInflated) : raw;
    if (!png) {
        LOG_WARN("particles: %s: textureImageData does not inflate", what.c_str());
        return nullptr;
    }
    std::string error;
    std::optional<Image> image = Image::decode(*png, &error);
    if (!image) {
        LOG_WARN("particles: %s: textureImageData is not a picture: %s", what.c_str(), error.c_str());
        return nullptr;
    }
    return Texture2D::createWithImage(*image);
}

// Keeps the trailing slash: "fx/fire.plist" gives "fx/", and a bare "fire.plist" gives an empty
// string.
std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::map<std::string, std::shared_ptr<const ParticleConfig>>& configCache() {
    static std::map<std::string, std::shared_ptr<const ParticleConfig>> configs;
    return configs;
}

Color4F clampColor(const Color4F& c) {
    return {std::clamp(c.r, 0.f, 1.f), std::clamp(c.g, 0.f, 1.f), std::clamp(c.b, 0.f, 1.f),
            std::clamp(c.a, 0.f, 1.f)};
}

Color4F randomColor(const Color4F& base, const Color4F& var) {
    return clampColor({base.r + var.r * random11(), base.g + var.g * random11(), base.b + var.b * random11(),
                       base.a + var.a * random11()});
}

}  // namespace

// Missing numbers take a fallback, zero unless one is given. The emitter type, particle limit,
// lifespan and duration are checked and refuse the whole file; a missing picture only logs, and
// the settings are still returned.
std::optional<ParticleConfig> ParticleConfig::fromDictionary(const PlistValue& dict,
                                                             const std::string& folder,
                                                             const std::string& what) {
    auto refuse = [&what](const char* why) -> std::optional<ParticleConfig> {
        LOG_WARN("particles: %s refused: %s", what.c_str(), why);
        return std::nullopt;
    };
    if (dict.type() != PlistValue::Type::Dict) return refuse("not a dictionary");
    auto num = [&dict](const char* key, float fallback = 0) {
        const PlistValue& v = dict[key];
        return v.isNull() ? fallback : static_cast<float>(v.asDouble());
    };
    auto color = [&num](const std::string& prefix) {
        return Color4F(num((prefix + "Red").c_str()), num((prefix + "Green").c_str()),
                       num((prefix + "Blue").c_str()), num((prefix + "Alpha").c_str()));
    };

    ParticleConfig c;
    const float type = num("emitterType");
    if (type != 0 && type != 1) return refuse("emitterType is neither 0 (gravity) nor 1 (radius)");
    c.mode = type == 0 ? Mode::Gravity : Mode::Radius;
    const float total = num("maxParticles");
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
    if (!(total >= 1 && total <= kMaxParticles)) return refuse("maxParticles out of range");
    c.totalParticles = static_cast<int>(total);
    c.duration = num("duration", kDurationInfinity);
    c.life = num("particleLifespan");
    c.lifeVar = num("particleLifespanVariance");
    if (!(c.life >= 0) || !std::isfinite(c.duration)) return refuse("bad lifespan or duration");
    c.emissionRate = num("emissionRate");
    // Without a usable rate, one is chosen that keeps the system about full: 100 particles living
    // 2 seconds give 50 births a second. A zero lifespan gives rate 0, with which update emits
    // nothing.
    if (!(c.emissionRate > 0))
        c.emissionRate = c.life > 0 ? static_cast<float>(c.totalParticles) / c.life : 0;
    c.angle = num("angle");
    c.angleVar = num("angleVariance");
    c.sourcePositionVar = {num("sourcePositionVariancex"), num("sourcePositionVariancey")};
    c.startColor = color("startColor");
    c.startColorVar = color("startColorVariance");
    c.endColor = color("finishColor");
    c.endColorVar = color("finishColorVariance");
    c.startSize = num("startParticleSize");
    c.startSizeVar = num("startParticleSizeVariance");
    // When the key is absent the marker value stays in the settings, and emit then sets no size
    // change. The end radius below works the same way.
    c.endSize = num("finishParticleSize", kSizeOfStart);
    c.endSizeVar = num("finishParticleSizeVariance");
    c.startSpin = num("rotationStart");
    c.startSpinVar = num("rotationStartVariance");
    c.endSpin = num("rotationEnd");
    c.endSpinVar = num("rotationEndVariance");
    c.gravity = {num("gravityx"), num("gravityy")};
    c.speed = num("speed");
    c.speedVar = num("speedVariance");
    c.radialAccel = num("radialAcceleration");
    c.radialAccelVar = num("radialAccelVariance");
    c.tangentialAccel = num("tangentialAcceleration");
    c.tangentialAccelVar = num("tangentialAccelVariance");
    // Radius mode runs from the file's maximum radius at birth to its minimum at the end of life.
    c.startRadius = num("maxRadius");
    c.startRadiusVar = num("maxRadiusVariance");
    c.endRadius = num("minRadius", kRadiusOfStart);
    c.endRadiusVar = num("minRadiusVariance");
    c.rotatePerSecond = num("rotatePerSecond");
    c.rotatePerSecondVar = num("rotatePerSecondVariance");
    // Pictures and vertex colours are premultiplied, so "source alpha" becomes "one".
    c.blend.src = static_cast<uint32_t>(num("blendFuncSource", BlendFunc::kOne));
    c.blend.dst = static_cast<uint32_t>(num("blendFuncDestination", BlendFunc::kOneMinusSrcAlpha));
    if (c.blend.src == BlendFunc::kSrcAlpha) c.blend.src = BlendFunc::kOne;

    // The named picture beside the file, else through the search paths; the embedded one when the
    // name leads nowhere (then the missing name is not worth a log line).
    const std::string file = dict["textureFileName"].asString();
    const std::string embedded = dict["textureImageData"].asString();
    if (!file.empty()) {
        FileUtils& files = FileUtils::getInstance();
        const std::string beside = folder.empty() ? std::string() : FileUtils::confinedPath(folder, file);
        if (!beside.empty() && files.isFileExist(beside))
            c.texture = TextureCache::getInstance().addImage(beside);
        else if (embedded.empty() || files.isFileExist(file))
            c.texture = TextureCache::getInstance().addImage(file);
    }
    // Also reached when the named picture was found but could not be loaded.
    if (!c.texture && !embedded.empty()) c.texture = embeddedTexture(embedded, what);
    if (!c.texture)
        LOG_WARN("particles: %s has no usable picture; its particles are not drawn", what.c_str());
    return c;
}

// The cache is keyed by the name as given. Failures are not stored, so a later call tries the file
// again and logs again.
std::shared_ptr<const ParticleConfig> ParticleConfig::load(const std::string& name) {
    auto& configs = configCache();
    auto it = configs.find(name);
    if (it != configs.end()) return it->second;
    const std::string full = FileUtils::getInstance().fullPathForFilename(name);
    std::optional<PlistValue> plist = full.empty() ? std::nullopt : Plist::load(full);
    if (!plist) {
        LOG_WARN("particles: %s cannot be read", name.c_str());
        return nullptr;
    }
    std::optional<ParticleConfig> config = fromDictionary(*plist, folderOf(full), name);
    if (!config) return nullptr;
    auto shared = std::make_shared<const ParticleConfig>(std::move(*config));
    configs[name] = shared;
    return shared;
}

// Fonts of shared ownership stay valid: settings still held by a caller live on, and the next load
// reads the file afresh.
void ParticleConfig::purgeCache() {
    configCache().clear();
}

ParticleSystem* ParticleSystem::create() {
    return createWithConfig(ParticleConfig());
}

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    std::shared_ptr<const ParticleConfig> config = ParticleConfig::load(plistFile);
    return config ? createWithConfig(*config) : nullptr;
}

ParticleSystem* ParticleSystem::createWithConfig(const ParticleConfig& config) {
    return createAutoreleased<ParticleSystem>(config);
}

bool ParticleSystem::init(const ParticleConfig& config) {
    config_ = config;
    setAnchorPoint({0.5f, 0.5f});
    particles_.reserve(static_cast<size_t>(std::max(0, config_.totalParticles)));
    return true;
}

// A lower limit drops particles from the end of the list at once. Removal in update reorders the
// list, so these are not necessarily the youngest.
void ParticleSystem::setTotalParticles(int total) {
    config_.totalParticles = std::clamp(total, 0, kMaxParticles);
    if (particles_.size() > static_cast<size_t>(config_.totalParticles))
        particles_.resize(config_.totalParticles);
}

void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    unseenLifeLeft_ = 0;
    // Particles and steps are emptied together, since movedTo counts into steps_.
    particles_.clear();
    steps_.clear();
}

// Ends the births only; living particles keep ageing in update until their time runs out.
void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = config_.duration;
    emitCounter_ = 0;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

// The birth place is kept in the space the particle should stay fixed to: the world for Free, the
// parent for Relative, and the node itself, as zero, for Grouped. originToNode converts it back
// and must handle the same cases.
Vec2 ParticleSystem::birthOrigin() const {
    switch (positionType_) {
        case PositionType::Free:
            return convertToWorldSpace(Vec2());
        case PositionType::Relative:
            return getNodeToParentTransform().apply(Vec2());
        case PositionType::Grouped:
            break;
    }
    return Vec2();
}

void ParticleSystem::emit(const Vec2& origin) {
    const ParticleConfig& c = config_;
    Particle p;
    p.timeToLive = std::max(0.f, c.life + c.lifeVar * random11());
    if (c.mode == ParticleConfig::Mode::Gravity)
        p.pos = {c.sourcePositionVar.x * random11(), c.sourcePositionVar.y * random11()};
    p.origin = origin;
    // update emits before it records the frame's step. With 3 steps waiting, a newborn gets 3,
    // which is the index this frame's step is about to take, so it makes that move but none from
    // before its birth.
    p.movedTo = static_cast<uint32_t>(steps_.size());

    // Keeps the divisions below finite for a zero lifespan; such a particle is removed in the same
    // update.
    const float life = std::max(p.timeToLive, 1e-6f);
    p.color = randomColor(c.startColor, c.startColorVar);
    const Color4F end = randomColor(c.endColor, c.endColorVar);
    // Changes are stored per second of this particle's own life: a size going from 10 to 30 over 2
    // seconds has a deltaSize of 10.
    p.deltaColor = {(end.r - p.color.r) / life, (end.g - p.color.g) / life, (end.b - p.color.b) / life,
                    (end.a - p.color.a) / life};
    p.size = std::max(0.f, c.startSize + c.startSizeVar * random11());
    if (c.endSize != ParticleConfig::kSizeOfStart)
        p.deltaSize = (std::max(0.f, c.endSize + c.endSizeVar * random11()) - p.size) / life;
    p.rotation = c.startSpin + c.startSpinVar * random11();
    p.deltaRotation = (c.endSpin + c.endSpinVar * random11() - p.rotation) / life;

    const float angle = (c.angle + c.angleVar * random11()) * kDegToRad;
    if (c.mode == ParticleConfig::Mode::Gravity) {
        const float speed = c.speed + c.speedVar * random11();
        p.dir = Vec2(std::cos(angle), std::sin(angle)) * speed;
        p.radialAccel = c.radialAccel + c.radialAccelVar * random11();
        p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVar * random11();
    } else {
        p.radius = c.startRadius + c.startRadiusVar * random11();
        if (c.endRadius != ParticleConfig::kRadiusOfStart)
            p.deltaRadius = (c.endRadius + c.endRadiusVar * random11() - p.radius) / life;
        p.angle = angle;
        // Held in radians per second, because advance adds it straight to angle, which is in
        // radians.
        p.degreesPerSecond = (c.rotatePerSecond + c.rotatePerSecondVar * random11()) * kDegToRad;
        // Radius mode derives the position from angle and radius, so it is set here for a particle
        // that has not moved yet.
        p.pos = Vec2(std::cos(p.angle), std::sin(p.angle)) * p.radius;
    }
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    const bool unseen = Director::getInstance()->isNeverDrawn();
    if (active_ && config_.emissionRate > 0) {
        const double interval = 1.0 / config_.emissionRate;
        // Time spent full is not counted; otherwise a burst of overdue births would follow as soon
        // as places came free.
        if (!isFull()) emitCounter_ += dt;
        // The node does not move while it emits: one birth place serves the frame.
        std::optional<Vec2> origin;
        // At 50 births a second the interval is 0.02, so a 0.05 second frame emits two and carries
        // 0.01 over. The epsilon lets a sum that rounding left just short still count.
        while (!isFull() && emitCounter_ >= interval - kTimeEpsilon) {
            if (unseen) {
                // When nothing is ever drawn no particle is made; only the longest life a birth
                // could have is remembered, so that automatic removal still waits for it.
                unseenLifeLeft_ = std::max(unseenLifeLeft_, double(config_.life + std::abs(config_.lifeVar)));
            } else {
                if (!origin) origin = birthOrigin();
                emit(*origin);
            }
            emitCounter_ -= interval;
        }
        elapsed_ += dt;
        // A negative duration never ends by time.
        if (config_.duration >= 0 && elapsed_ >= config_.duration - kTimeEpsilon) stopSystem();
    }

    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // The last particle fills the gap, which avoids shifting the list but does not keep
            // its order. The index stays put so that the moved particle is aged next.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        ++i;
    }
    if (particles_.empty()) {
        steps_.clear();
    } else {
        // The step carries the mode and gravity of this frame, so changing them later does not
        // alter moves still waiting.
        steps_.push_back({dt, config_.mode == ParticleConfig::Mode::Gravity, config_.gravity});
        if (steps_.size() > kMostStepsWaiting) trimSteps();
    }

    unseenLifeLeft_ = std::max(0.0, unseenLifeLeft_ - dt);
    // Removal needs the births stopped, the last particle gone and the unseen lives run out.
    if (!active_ && particles_.empty() && unseenLifeLeft_ <= 0 && autoRemoveOnFinish_ && parent_) {
        // Kept alive to the end of the frame: the scheduler is still running this callback.
        retain();
        autorelease();
        removeFromParent();
    }
}

// Makes one frame's move. Acceleration depends on the position reached so far, so waiting steps
// have to be replayed one by one and in order, not added up into a single long one.
void ParticleSystem::advance(Particle& p, const Step& step) {
    const float dt = step.dt;
    if (step.gravityMode) {
        Vec2 radial;
        // A particle exactly on its origin has no outward direction, and dividing by its zero
        // length must be avoided.
        if (p.pos.x != 0 || p.pos.y != 0) radial = p.pos / p.pos.length();
        // The outward direction turned a quarter anticlockwise: (1, 0) becomes (0, 1).
        const Vec2 tangential = Vec2(-radial.y, radial.x) * p.tangentialAccel;
        p.dir += (radial * p.radialAccel + tangential + step.gravity) * dt;
        // Uses the speed just updated above; swapping the two lines would change the paths.
        p.pos += p.dir * dt;
    } else {
        p.angle += p.degreesPerSecond * dt;
        p.radius += p.deltaRadius * dt;
        p.pos = Vec2(std::cos(p.angle), std::sin(p.angle)) * p.radius;
    }
    p.color = clampColor({p.color.r + p.deltaColor.r * dt, p.color.g + p.deltaColor.g * dt,
                          p.color.b + p.deltaColor.b * dt, p.color.a + p.deltaColor.a * dt});
    p.size = std::max(0.f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
}

// Const because it changes only when the moves are computed, not where the particles end up. With
// no steps waiting it returns at once, so repeated calls cost little.
void ParticleSystem::moveParticles() const {
    if (steps_.empty()) return;
    for (Particle& p : particles_) {
        for (size_t k = p.movedTo; k < steps_.size(); ++k) advance(p, steps_[k]);
        // Back to zero because the list it counts into is emptied below.
        p.movedTo = 0;
    }
    steps_.clear();
}

// Keeps the waiting list bounded while nobody draws or reads the particles. Steps before the
// smallest movedTo are needed by no living particle: with 10 steps and particles at 4 and 7, the
// first 4 go and the particles become 0 and 3.
void ParticleSystem::trimSteps() {
    uint32_t made = static_cast<uint32_t>(steps_.size());
    for (const Particle& p : particles_) made = std::min(made, p.movedTo);
    if (steps_.size() - made > kMostStepsWaiting) {
        moveParticles();  // a long life: its moves are made now rather than kept
        return;
    }
    steps_.erase(steps_.begin(), steps_.begin() + made);
    for (Particle& p : particles_) p.movedTo -= made;
}

// Catches up on waiting moves first, so callers see current positions.
const std::vector<ParticleSystem::Particle>& ParticleSystem::getParticles() const {
    moveParticles();
    return particles_;
}

// Worked out from where the node is now, which is what leaves Free particles behind. If an
// unturned, unscaled node moves from x 100 to 130, an origin born at 100 becomes -30 in its space
// and is still drawn at 100.
AffineTransform ParticleSystem::originToNode() const {
    switch (positionType_) {
        case PositionType::Free:
            return getWorldToNodeTransform();
        case PositionType::Relative:
            return getNodeToParentTransform().inverse();
        case PositionType::Grouped:
            break;
    }
    return AffineTransform::identity();  // Grouped particles have their origin at zero
}

// Makes no waiting moves itself, so the particle should come from getParticles.
Vec2 ParticleSystem::drawnPosition(const Particle& p) const {
    return p.pos + originToNode().apply(p.origin);
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& transform) {
    // Returning here leaves the steps waiting; trimSteps limits how many gather.
    if (particles_.empty() || !config_.texture || renderer.isNull()) return;
    moveParticles();
    const Color3B tint = getDisplayedColor();
    const float opacity = getDisplayedOpacity() / 255.f;
    // Taken once for the whole batch, as the node does not move between particles.
    const AffineTransform toNode = originToNode();
    quads_.clear();
    for (const Particle& p : particles_) {
        const Vec2 centre = p.pos + toNode.apply(p.origin);
        // The colour is kept within 0 to 1, so the product fits a byte: 0.5 with a tint of 200
        // gives 100.
        auto byte = [](float v, uint8_t t) { return static_cast<uint8_t>(std::lround(v * t)); };
        const Color4B color =
            vertexColor(Color3B(byte(p.color.r, tint.r), byte(p.color.g, tint.g), byte(p.color.b, tint.b)),
                        static_cast<uint8_t>(std::lround(p.color.a * opacity * 255)));
        const float half = p.size / 2;
        const float a = -p.rotation * kDegToRad;  // clockwise degrees
        // Half the quad's width and height as turned vectors. At a rotation of 90, ax points
        // straight down, a clockwise quarter turn with y up.
        const Vec2 ax = Vec2(std::cos(a), std::sin(a)) * half, ay = Vec2(-std::sin(a), std::cos(a)) * half;
        // Texture row 0 is the picture's top, so the lower corners take 1 and the upper ones 0.
        quads_.push_back({centre - ax - ay, {0, 1}, color});
        quads_.push_back({centre + ax - ay, {1, 1}, color});
        quads_.push_back({centre - ax + ay, {0, 0}, color});
        quads_.push_back({centre + ax + ay, {1, 0}, color});
    }
    drawQuads(renderer, config_.texture.get(), nullptr, config_.blend, quads_, transform);
}

}  // namespace eng
