/*
 * Draws 20 x 20 white sprites through programs built from shader files and checks the captured
 * pixels. Each test writes its shader sources into the data directory, builds a Program from the
 * returned path, hands it to sprites and reads the frame back. Since the sprites are opaque white,
 * another colour or another place in the picture comes from the shader under test.
 */
#include "engine/render/Program.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "render/GLTestFixture.h"

using namespace eng;

namespace {

// Takes only the alpha from the texture and the colour from the two uniforms, so v_color has no
// part in the result. Multiplying the whole vector by alpha gives a premultiplied colour.
constexpr const char* kUniformColour = R"(#version 300 es
precision mediump float;
in vec2 v_texCoord;
in vec4 v_color;
uniform sampler2D u_texture;
uniform float u_red;
uniform vec2 u_greenBlue;
out vec4 fragColor;
void main() {
    fragColor = vec4(u_red, u_greenBlue, 1.0) * texture(u_texture, v_texCoord).a;
}
)";

// Mirrors the picture across the screen's vertical middle: positions arrive in clip space.
constexpr const char* kMirrorVertex = R"(#version 300 es
in vec4 a_position;
in vec2 a_texCoord;
in vec4 a_color;
out vec2 v_texCoord;
out vec4 v_color;
void main() {
    gl_Position = vec4(-a_position.x, a_position.y, 0.0, 1.0);
    v_texCoord = a_texCoord;
    v_color = a_color;
}
)";

}  // namespace

class ProgramRender : public GLTest {
  protected:
    Sprite* whiteSprite(const Vec2& at) {
        Sprite* sprite = Sprite::create(writePicture("white.png", solid(20, 20, kWhite)));
        sprite->setPosition(at);
        scene()->addChild(sprite);
        return sprite;
    }
    // Checks with EXPECT because ASSERT can only be used in functions returning void; the path is
    // returned even if the write failed.
    std::string writeShader(const std::string& name, const std::string& text) {
        EXPECT_TRUE(FileUtils::getInstance().writeStringToFile(text, name));
        return dataDir() + name;
    }
};

TEST_F(ProgramRender, NamedUniformsReachTheShaderPerSprite) {
    Program* program = Program::createWithFragmentFile(writeShader("colour.fsh", kUniformColour));
    ASSERT_TRUE(program->isUsable());
    Sprite* orange = whiteSprite({100, 100});
    orange->setProgram(program);
    orange->setUniformFloat("u_red", 1);
    orange->setUniformVec2("u_greenBlue", {0.5f, 0});
    Sprite* cyan = whiteSprite({200, 100});
    cyan->setProgram(program);
    cyan->setUniformFloat("u_red", 0);
    cyan->setUniformVec2("u_greenBlue", {1, 1});
    Image image = capture();
    EXPECT_TRUE(near(at(image, 100, 100), {255, 128, 0, 255}));
    EXPECT_TRUE(near(at(image, 200, 100), {0, 255, 255, 255}));

    // Only u_red is set again: 0.25 x 255 gives 64, while green stays at 128 from the 0.5 set
    // earlier, so the sprite keeps its other values.
    orange->setUniformFloat("u_red", 0.25f);
    image = capture();
    EXPECT_TRUE(near(at(image, 100, 100), {64, 128, 0, 255}));

    orange->setProgram(nullptr);  // the standard program again
    EXPECT_EQ(orange->getProgramState(), nullptr);
    EXPECT_TRUE(near(at(capture(), 100, 100), kWhite));
}

TEST_F(ProgramRender, AVertexShaderFromAFileSeesClipSpacePositions) {
    // Column 100 of 640 is 100 / 320 - 1 = -0.6875 in clip space; negated it lands on column 540,
    // and column 100 stays black.
    Program* program = Program::createWithFiles(writeShader("mirror.vsh", kMirrorVertex),
                                                writeShader("plain.fsh", Program::standardFragmentSource()));
    whiteSprite({100, 300})->setProgram(program);
    const Image image = capture();
    EXPECT_TRUE(near(at(image, 540, 300), kWhite));
    EXPECT_TRUE(near(at(image, 100, 300), kBlack));
}

// A program that does not build, or a source that cannot be read, draws as the standard one.
TEST_F(ProgramRender, BrokenOrMissingShadersFallBackToTheStandardProgram) {
    const std::string logFile = dataDir() + "log.txt";
    Log::setFile(logFile);
    Program* broken =
        Program::createWithFragmentFile(writeShader("broken.fsh", "#version 300 es\nnot glsl at all"));
    EXPECT_FALSE(broken->isUsable());
    Program* missing = Program::createWithFragmentFile("Shaders/none.fsh");
    // An unreadable file gives the shared standard program itself, while source that does not
    // compile gives a Program of its own that reports itself unusable.
    EXPECT_EQ(missing, Program::getStandard());
    Sprite* a = whiteSprite({100, 100});
    a->setProgram(broken);
    a->setUniformFloat("u_red", 0);  // unknown uniforms are ignored
    whiteSprite({200, 100})->setProgram(missing);
    const Image image = capture();
    EXPECT_TRUE(near(at(image, 100, 100), kWhite));
    EXPECT_TRUE(near(at(image, 200, 100), kWhite));
    Log::setFile("");
    const std::string log = FileUtils::getInstance().getStringFromFile(logFile).value_or("");
    EXPECT_NE(log.find("does not build"), std::string::npos) << log;
    EXPECT_NE(log.find("Shaders/none.fsh"), std::string::npos) << log;
}
