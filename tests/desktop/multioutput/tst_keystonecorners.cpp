/*
 * Tests the keystone correction of an output picture: reading and writing the corner text,
 * spotting the identity, computing the homography and drawing with the fragment shader. The
 * homography maps a point of the output back to the source picture, which is the direction a
 * fragment shader needs. The shader tests share one off-screen GL context, which is created on
 * first use, loads a small source texture once, and then draws and reads back a frame per test
 * row. Where EGL and GLES 2 are missing at build time or at run time, those tests are skipped
 * while the others still run.
 */
#include "multioutput/keystonecorners.h"

#include "support/testmain.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

using plovis::KeystoneCorners;

namespace {

// Channels are int, not bytes, so that two colours can be subtracted and compared with a
// tolerance.
struct Rgba
{
    int r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

QString describe(const Rgba& c)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(c.r).arg(c.g).arg(c.b).arg(c.a);
}

// The tests fill this as an aggregate, so the field order is part of its use: the matrix row by
// row, then hatch, blank and fade.
struct ShaderUniforms
{
    KeystoneHomography h = kIdentityKeystoneHomography;
    float hatch = 0, blank = 0, fade = 0;
};

} // namespace

// Runs the keystone shader on the software GL renderer (Mesa's surfaceless EGL platform, loaded
// at run time) over a full-frame quad, the way the output decks' filter stage draws it.
#if __has_include(<EGL/egl.h>) && __has_include(<GLES2/gl2.h>)
#define KEYSTONE_SHADER_RUNS 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <dlfcn.h>

namespace {

// Owns the EGL display and context and the last frame drawn. The order of calls matters: check
// unavailable() after construction, then compile() and setSource(), then draw(), and only then
// read pixels. The context is current on the thread that created it, so the calls have to stay on
// that thread.
class KeystoneShaderRun
{
public:
    // The test pattern rows name pixels by number, so a change of this size moves the lines they
    // look for.
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 90;

    // Each step that fails stores its reason and returns, which leaves the later handles at their
    // null values for the destructor to skip.
    KeystoneShaderRun()
    {
        // Loading at run time keeps the test binary from linking to EGL or GLES, so it starts on
        // machines without them and the shader tests can skip.
        egl_ = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
        gles_ = dlopen("libGLESv2.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!egl_ || !gles_) {
            error_ = QStringLiteral("EGL or GLES 2 is not installed");
            return;
        }
// The members carry the names of the GL functions, so `decltype(name)` is the pointer type to cast
// to and `#name` the symbol to look up. The `return` leaves the constructor at the first missing
// symbol, so the macro works only there.
#define RESOLVE(library, name) name = reinterpret_cast<decltype(name)>(dlsym(library, #name)); if (!name) { error_ = QStringLiteral(#name " is missing"); return; }
        RESOLVE(egl_, eglGetProcAddress) RESOLVE(egl_, eglInitialize) RESOLVE(egl_, eglChooseConfig)
        RESOLVE(egl_, eglBindAPI) RESOLVE(egl_, eglCreateContext) RESOLVE(egl_, eglMakeCurrent)
        RESOLVE(egl_, eglDestroyContext) RESOLVE(egl_, eglTerminate)
        RESOLVE(gles_, glCreateShader) RESOLVE(gles_, glShaderSource) RESOLVE(gles_, glCompileShader)
        RESOLVE(gles_, glGetShaderiv) RESOLVE(gles_, glGetShaderInfoLog) RESOLVE(gles_, glCreateProgram)
        RESOLVE(gles_, glAttachShader) RESOLVE(gles_, glBindAttribLocation) RESOLVE(gles_, glLinkProgram)
        RESOLVE(gles_, glGetProgramiv) RESOLVE(gles_, glGetProgramInfoLog) RESOLVE(gles_, glUseProgram)
        RESOLVE(gles_, glGetUniformLocation) RESOLVE(gles_, glUniform1f) RESOLVE(gles_, glUniform1i)
        RESOLVE(gles_, glGenTextures) RESOLVE(gles_, glBindTexture) RESOLVE(gles_, glTexImage2D)
        RESOLVE(gles_, glTexParameteri) RESOLVE(gles_, glActiveTexture) RESOLVE(gles_, glGenFramebuffers)
        RESOLVE(gles_, glBindFramebuffer) RESOLVE(gles_, glFramebufferTexture2D)
        RESOLVE(gles_, glCheckFramebufferStatus) RESOLVE(gles_, glViewport) RESOLVE(gles_, glVertexAttribPointer)
        RESOLVE(gles_, glEnableVertexAttribArray) RESOLVE(gles_, glDrawArrays) RESOLVE(gles_, glReadPixels)
        RESOLVE(gles_, glPixelStorei)
#undef RESOLVE
        const auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        // The platform call is an extension, so it is fetched through eglGetProcAddress and may be
        // null. The surfaceless platform needs no window system, which lets the test run on a
        // machine without a display.
        display_ = getPlatformDisplay
                       ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                       : EGL_NO_DISPLAY;
        EGLint major = 0, minor = 0;
        if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, &major, &minor)) {
            // The display is reset because the destructor terminates any display that is not
            // EGL_NO_DISPLAY, and this one was not initialised.
            error_ = QStringLiteral("no surfaceless EGL display");
            display_ = EGL_NO_DISPLAY;
            return;
        }
        const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint configs = 0;
        eglChooseConfig(display_, configAttributes, &config, 1, &configs);
        // eglCreateContext makes a context for the API bound at that moment, so the binding has to
        // come first.
        eglBindAPI(EGL_OPENGL_ES_API);
        const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
        // If no config matched, a null config is passed. That is the value of EGL_NO_CONFIG_KHR,
        // which drivers with config-less contexts accept; with others the call fails and the tests
        // skip.
        context_ = eglCreateContext(display_, configs ? config : nullptr, EGL_NO_CONTEXT, contextAttributes);
        if (context_ == EGL_NO_CONTEXT || !eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
            error_ = QStringLiteral("no GLES 2 context without a surface");
            return;
        }
        // With no surface there is no default framebuffer to draw to, so a texture serves as the
        // target. This needs the context to be current.
        buildTarget();
    }

    // The context is released before it is destroyed, since a current context is only marked for
    // deletion. The textures, framebuffer, shaders and program go with it and are not deleted one
    // by one.
    ~KeystoneShaderRun()
    {
        if (context_ != EGL_NO_CONTEXT) {
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(display_, context_);
        }
        if (display_ != EGL_NO_DISPLAY)
            eglTerminate(display_);
        // The libraries stay loaded: Mesa does not support being unloaded.
    }

    // Empty when the shader can run here.
    QString unavailable() const { return error_; }
    // Holds the log of the last shader or program that failed to build, and is empty as long as
    // none has.
    QString compileLog() const { return compileLog_; }

    // Returns false with the log set when either shader or the link fails. Call it only when
    // unavailable() is empty, because the GL pointers may be null otherwise.
    bool compile()
    {
        // The version directive must come first, so the raw string starts with it. The vertical
        // coordinate is flipped: a position y of 1, the top of the picture, gives a texture
        // coordinate of 0, and -1 gives 1. Source coordinates thus count from the top left, like
        // the corners.
        static const char* const vertexShader = R"(#version 100
attribute vec2 position;
varying vec2 v_texcoord;
void main()
{
    v_texcoord = vec2((position.x + 1.0) * 0.5, (1.0 - position.y) * 0.5);
    gl_Position = vec4(position, 0.0, 1.0);
}
)";
        // Both shaders are compiled before either is checked, so if both fail the log is the
        // fragment shader's.
        const GLuint vertex = compileShader(GL_VERTEX_SHADER, vertexShader);
        const GLuint fragment = compileShader(GL_FRAGMENT_SHADER, keystoneFragmentShader());
        if (!vertex || !fragment)
            return false;
        program_ = glCreateProgram();
        glAttachShader(program_, vertex);
        glAttachShader(program_, fragment);
        // An attribute location takes effect at link time, so it is bound before glLinkProgram.
        // Location 0 is the one draw() feeds.
        glBindAttribLocation(program_, 0, "position");
        glLinkProgram(program_);
        GLint linked = GL_FALSE;
        glGetProgramiv(program_, GL_LINK_STATUS, &linked);
        if (!linked) {
            char log[2048] = {};
            glGetProgramInfoLog(program_, sizeof log, nullptr, log);
            compileLog_ = QString::fromLocal8Bit(log);
            return false;
        }
        return true;
    }

    // The source picture, top row first: 2 x 2 pixels sampled nearest, so each quarter of the
    // source has one colour.
    void setSource(const std::array<Rgba, 4>& pixels)
    {
        // The pixels come as top left, top right, bottom left, bottom right, which is not the
        // clockwise order of the corners. Channel values must lie in 0 to 255, as the cast to a
        // byte would wrap others.
        std::array<unsigned char, 16> bytes{};
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            bytes[4 * i] = static_cast<unsigned char>(pixels[i].r);
            bytes[4 * i + 1] = static_cast<unsigned char>(pixels[i].g);
            bytes[4 * i + 2] = static_cast<unsigned char>(pixels[i].b);
            bytes[4 * i + 3] = static_cast<unsigned char>(pixels[i].a);
        }
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, source_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        // The default minifying filter expects mipmaps. Without this setting the texture would be
        // incomplete and sample as black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // Clamping keeps a coordinate at the edge from picking up colour from the opposite side.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }

    // Draws one frame and copies it to memory. It sets the uniforms, texture, target and quad
    // afresh on each call, so test rows do not depend on the values of an earlier row.
    void draw(const ShaderUniforms& uniforms)
    {
        glUseProgram(program_);
        // These names follow the matrix row by row, matching the index in `h`. GL silently ignores
        // a uniform it cannot find, so a wrong name here would show up only as a wrong picture.
        static const char* const names[9] = {"h00", "h01", "h02", "h10", "h11", "h12", "h20", "h21", "h22"};
        for (std::size_t i = 0; i < 9; ++i)
            glUniform1f(glGetUniformLocation(program_, names[i]), uniforms.h[i]);
        glUniform1f(glGetUniformLocation(program_, "hatch"), uniforms.hatch);
        glUniform1f(glGetUniformLocation(program_, "blank"), uniforms.blank);
        glUniform1f(glGetUniformLocation(program_, "fade"), uniforms.fade);
        // The sampler takes the number of the texture unit, 0 for GL_TEXTURE0, and not the
        // texture's handle.
        glUniform1i(glGetUniformLocation(program_, "tex"), 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, source_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glViewport(0, 0, kWidth, kHeight);
        // Bottom left, bottom right, top left, top right: as a strip, two triangles that cover the
        // whole target. No vertex buffer is bound, so GL reads this array directly during the draw
        // call.
        static const GLfloat quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
        glEnableVertexAttribArray(0);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Waits for the drawing to finish and fills `pixels_`, bottom row first.
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    }

    // Column x, row y counted from the top of the output.
    Rgba at(int x, int y) const
    {
        // GL stores the bottom row first, so y is turned over: at(0, 0) reads row 89, at byte 89 *
        // 160 * 4 = 56960. The coordinates are not checked here; x must be below kWidth, y below
        // kHeight, and neither negative.
        const std::size_t offset = std::size_t(((kHeight - 1 - y) * kWidth + x) * 4);
        return {pixels_[offset], pixels_[offset + 1], pixels_[offset + 2], pixels_[offset + 3]};
    }

    // The pixel whose centre lies nearest to the normalised output point.
    Rgba atPoint(double x, double y) const
    {
        // For example 0.25, 0.25 is column 40 and row 22 (22.5 cut off). The clamp keeps a
        // coordinate of 1.0, which would give column 160, on the last pixel.
        return at(std::clamp(int(x * kWidth), 0, kWidth - 1), std::clamp(int(y * kHeight), 0, kHeight - 1));
    }

private:
    // Gives 0 on failure, which is never a valid shader handle, so the caller can test the handle
    // alone.
    GLuint compileShader(GLenum kind, const char* text)
    {
        const GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        GLint compiled = GL_FALSE;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
        if (!compiled) {
            char log[2048] = {};
            glGetShaderInfoLog(shader, sizeof log, nullptr, log);
            compileLog_ = QString::fromLocal8Bit(log);
            return 0;
        }
        return shader;
    }

    // Makes both textures: the first only gets its name here and its pixels in setSource(), the
    // second becomes the colour attachment that frames are drawn into. The second handle is not
    // kept, because the framebuffer refers to that texture and both last as long as the context.
    void buildTarget()
    {
        GLuint textures[2] = {};
        glGenTextures(2, textures);
        source_ = textures[0];
        glBindTexture(GL_TEXTURE_2D, textures[1]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[1], 0);
        // A driver may refuse this format as a target. The reason then goes into `error_`, and the
        // run counts as unavailable like any other failed step.
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            error_ = QStringLiteral("the render target is incomplete");
    }

    void* egl_ = nullptr;
    void* gles_ = nullptr;
    // Set only while there is something to undo; the destructor goes by these two values.
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext context_ = EGL_NO_CONTEXT;
    GLuint program_ = 0, source_ = 0, framebuffer_ = 0;
    // Doubles as the state of the object: empty means that all steps of the constructor succeeded.
    QString error_;
    QString compileLog_;
    // The last frame as RGBA bytes, 160 * 90 * 4 = 57600 of them. It is all zero until the first
    // draw().
    std::array<unsigned char, std::size_t(kWidth * kHeight * 4)> pixels_{};

    // Inside the class these members hide the global functions of the same names, so GL calls read
    // as usual but go through the loaded libraries. A further GL function needs both a member here
    // and a RESOLVE entry in the constructor; without the entry the pointer stays null.
    decltype(&::eglGetProcAddress) eglGetProcAddress = nullptr;
    decltype(&::eglInitialize) eglInitialize = nullptr;
    decltype(&::eglChooseConfig) eglChooseConfig = nullptr;
    decltype(&::eglBindAPI) eglBindAPI = nullptr;
    decltype(&::eglCreateContext) eglCreateContext = nullptr;
    decltype(&::eglMakeCurrent) eglMakeCurrent = nullptr;
    decltype(&::eglDestroyContext) eglDestroyContext = nullptr;
    decltype(&::eglTerminate) eglTerminate = nullptr;
    decltype(&::glCreateShader) glCreateShader = nullptr;
    decltype(&::glShaderSource) glShaderSource = nullptr;
    decltype(&::glCompileShader) glCompileShader = nullptr;
    decltype(&::glGetShaderiv) glGetShaderiv = nullptr;
    decltype(&::glGetShaderInfoLog) glGetShaderInfoLog = nullptr;
    decltype(&::glCreateProgram) glCreateProgram = nullptr;
    decltype(&::glAttachShader) glAttachShader = nullptr;
    decltype(&::glBindAttribLocation) glBindAttribLocation = nullptr;
    decltype(&::glLinkProgram) glLinkProgram = nullptr;
    decltype(&::glGetProgramiv) glGetProgramiv = nullptr;
    decltype(&::glGetProgramInfoLog) glGetProgramInfoLog = nullptr;
    decltype(&::glUseProgram) glUseProgram = nullptr;
    decltype(&::glGetUniformLocation) glGetUniformLocation = nullptr;
    decltype(&::glUniform1f) glUniform1f = nullptr;
    decltype(&::glUniform1i) glUniform1i = nullptr;
    decltype(&::glGenTextures) glGenTextures = nullptr;
    decltype(&::glBindTexture) glBindTexture = nullptr;
    decltype(&::glTexImage2D) glTexImage2D = nullptr;
    decltype(&::glTexParameteri) glTexParameteri = nullptr;
    decltype(&::glActiveTexture) glActiveTexture = nullptr;
    decltype(&::glGenFramebuffers) glGenFramebuffers = nullptr;
    decltype(&::glBindFramebuffer) glBindFramebuffer = nullptr;
    decltype(&::glFramebufferTexture2D) glFramebufferTexture2D = nullptr;
    decltype(&::glCheckFramebufferStatus) glCheckFramebufferStatus = nullptr;
    decltype(&::glViewport) glViewport = nullptr;
    decltype(&::glVertexAttribPointer) glVertexAttribPointer = nullptr;
    decltype(&::glEnableVertexAttribArray) glEnableVertexAttribArray = nullptr;
    decltype(&::glDrawArrays) glDrawArrays = nullptr;
    decltype(&::glReadPixels) glReadPixels = nullptr;
    decltype(&::glPixelStorei) glPixelStorei = nullptr;
};

} // namespace
#endif

// Needed to use these types as QTest data columns, which hold their values in QVariant.
Q_DECLARE_METATYPE(KeystoneCorners)
Q_DECLARE_METATYPE(KeystoneHomography)
Q_DECLARE_METATYPE(Rgba)

namespace {

// The order is clockwise from the top left, the same order in which the text form lists the
// corners.
KeystoneCorners corners(QPointF topLeft, QPointF topRight, QPointF bottomRight, QPointF bottomLeft)
{
    KeystoneCorners result;
    result.corners = {topLeft, topRight, bottomRight, bottomLeft};
    return result;
}

// Applies the matrix as the projection defines it: both results are divided by w. The point must
// not lie on the line where w is 0. The sums are made in double although the entries are float.
QPointF mapThrough(const KeystoneHomography& h, QPointF p)
{
    const double w = h[6] * p.x() + h[7] * p.y() + h[8];
    return {(h[0] * p.x() + h[1] * p.y() + h[2]) / w, (h[3] * p.x() + h[4] * p.y() + h[5]) / w};
}

// The corners of the unchanged picture, x before y, clockwise from the top left.
const QString kIdentityText = QStringLiteral("0.0000,0.0000,1.0000,0.0000,1.0000,1.0000,0.0000,1.0000");

} // namespace

// Qt Test runs only the private slots as tests, so the helper declared before them is not taken
// for one.
class TestKeystoneCorners : public QObject
{
    Q_OBJECT

#ifdef KEYSTONE_SHADER_RUNS
    // Null (the row skipped or failed) when the shader cannot run.
    KeystoneShaderRun* shaderRun()
    {
        // One context for all rows; the first use decides whether the shader can run here.
        static std::unique_ptr<KeystoneShaderRun> run;
        // Kept beside the object, so a shader that does not build is compiled once and then
        // reported for each row that asks.
        static bool compiled = false;
        if (!run) {
            run = std::make_unique<KeystoneShaderRun>();
            if (run->unavailable().isEmpty()) {
                compiled = run->compile();
                // Red and green on top, an orange tone and blue below. The bottom left pixel has
                // alpha 0, so that the tests can see whether the shader passes the source's alpha
                // on.
                run->setSource({Rgba{255, 0, 0, 255}, Rgba{0, 255, 0, 255}, Rgba{200, 100, 50, 0},
                                Rgba{0, 0, 255, 255}});
            }
        }
        if (!run->unavailable().isEmpty()) {
            // The QSKIP and QFAIL macros contain a plain `return`, which does not compile in a
            // function that returns a pointer, so the functions behind them are called directly.
            // They only record the result; the caller has to return when it gets null.
            QTest::qSkip(qPrintable(QStringLiteral("No software GL here: ") + run->unavailable()), __FILE__, __LINE__);
            return nullptr;
        }
        if (!compiled) {
            QTest::qFail(qPrintable(QStringLiteral("The shader does not build: ") + run->compileLog()), __FILE__,
                         __LINE__);
            return nullptr;
        }
        return run.get();
    }
#endif

private slots:
    // The text counts as a whole: one bad part gives the identity, not a mix of read and default
    // corners. An empty part between commas is dropped, whereas a part of white space makes the
    // text invalid. Each coordinate must lie in -0.5 to 1.5, bounds included. In the decimal mark
    // row the second part is "1;0.2", which is no number.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<KeystoneCorners>("expected");
        const KeystoneCorners identity;
        const KeystoneCorners sample = corners({0.1, 0.2}, {0.9, 0.1}, {1, 1}, {0, 0.8});
        QTest::newRow("empty") << QString() << identity;
        QTest::newRow("seven numbers") << QStringLiteral("0.1,0.2,0.9,0.1,1,1,0") << identity;
        QTest::newRow("nine numbers") << QStringLiteral("0.1,0.2,0.9,0.1,1,1,0,0.8,0.5") << identity;
        QTest::newRow("a word") << QStringLiteral("0.1,0.2,0.9,abc,1,1,0,0.8") << identity;
        QTest::newRow("a blank part") << QStringLiteral("0.1,0.2,0.9, ,0.1,1,1,0,0.8") << identity;
        QTest::newRow("eight numbers") << QStringLiteral("0.1,0.2,0.9,0.1,1,1,0,0.8") << sample;
        QTest::newRow("double comma dropped") << QStringLiteral("0.1,0.2,,0.9,0.1,1,1,0,0.8") << sample;
        QTest::newRow("trailing comma") << QStringLiteral("0.1,0.2,0.9,0.1,1,1,0,0.8,") << sample;
        QTest::newRow("white space") << QStringLiteral(" 0.1 ,\t0.2,0.9 ,0.1,1,1,0,0.8 ") << sample;
        QTest::newRow("exponent") << QStringLiteral("1e-1,2E-1,0.9,0.1,1,1,0,8e-1") << sample;
        QTest::newRow("comma is no decimal mark") << QStringLiteral("0,1;0.2,0.9,0.1,1,1,0,0.8") << identity;
        QTest::newRow("bounds accepted") << QStringLiteral("-0.5,-0.5,1.5,-0.5,1.5,1.5,-0.5,1.5")
                                         << corners({-0.5, -0.5}, {1.5, -0.5}, {1.5, 1.5}, {-0.5, 1.5});
        QTest::newRow("below range") << QStringLiteral("0.1,0.2,0.9,0.1,1,1,-0.5001,0.8") << identity;
        QTest::newRow("above range") << QStringLiteral("1.5001,0.2,0.9,0.1,1,1,0,0.8") << identity;
        QTest::newRow("nan") << QStringLiteral("0.1,0.2,0.9,nan,1,1,0,0.8") << identity;
        QTest::newRow("infinite") << QStringLiteral("0.1,0.2,0.9,0.1,inf,1,0,0.8") << identity;
        QTest::newRow("huge") << QStringLiteral("0.1,0.2,0.9,0.1,1e308,1,0,0.8") << identity;
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(KeystoneCorners, expected);
        const KeystoneCorners parsed = parseKeystoneCorners(text);
        for (std::size_t i = 0; i < 4; ++i) {
            QCOMPARE(parsed.corners[i].x(), expected.corners[i].x());
            QCOMPARE(parsed.corners[i].y(), expected.corners[i].y());
        }
    }

    // Rounding goes to the nearest fourth decimal: 0.123456 gives 0.1235, 0.00004 gives 0.0000 and
    // 0.99996 gives 1.0000. The text loses digits once only, so reading it and writing it again
    // must give the same text.
    void formatWritesFourDecimals()
    {
        QCOMPARE(formatKeystoneCorners(KeystoneCorners{}), kIdentityText);
        const KeystoneCorners keystone = corners({0.123456, -0.5}, {1.5, 0.00004}, {0.99996, 1}, {0, 0.5});
        const QString text = formatKeystoneCorners(keystone);
        QCOMPARE(text, QStringLiteral("0.1235,-0.5000,1.5000,0.0000,1.0000,1.0000,0.0000,0.5000"));
        const KeystoneCorners back = parseKeystoneCorners(text);
        QCOMPARE(back.corners[0].x(), 0.1235);
        QCOMPARE(back.corners[0].y(), -0.5);
        QCOMPARE(formatKeystoneCorners(back), text);
    }

    // The limit lies between 1e-13 and 1e-11. It is tried on a coordinate that should be 0 and on
    // one that should be 1, so the comparison has to work with an absolute difference at both.
    void identity_data()
    {
        QTest::addColumn<KeystoneCorners>("keystone");
        QTest::addColumn<bool>("identity");
        QTest::newRow("default") << KeystoneCorners{} << true;
        QTest::newRow("within tolerance")
            << corners({1e-13, -1e-13}, {1 + 1e-13, 0}, {1, 1 - 1e-13}, {0, 1}) << true;
        QTest::newRow("zero coordinate off by 1e-11")
            << corners({1e-11, 0}, {1, 0}, {1, 1}, {0, 1}) << false;
        QTest::newRow("one coordinate off by 1e-11")
            << corners({0, 0}, {1, 0}, {1, 1}, {0, 1 + 1e-11}) << false;
        QTest::newRow("shrunk") << corners({0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}) << false;
    }

    void identity()
    {
        QFETCH(KeystoneCorners, keystone);
        QFETCH(bool, identity);
        QCOMPARE(isIdentityKeystone(keystone), identity);
    }

    // The expected matrices lead from the output to the source. For the picture shrunk to 80 %, x
    // = 0.1 gives 1.25 * 0.1 - 0.125 = 0 and x = 0.9 gives 1. For the narrowed right edge, the
    // corner (1, 0.1) has w = 1 - 0.2 = 0.8, so u = 0.8 / 0.8 = 1 and v = (0.1 - 0.1) / 0.8 = 0.
    // Corners that span no proper quadrilateral have no such matrix and give the identity.
    void homography_data()
    {
        QTest::addColumn<KeystoneCorners>("keystone");
        QTest::addColumn<KeystoneHomography>("expected");
        QTest::newRow("identity") << KeystoneCorners{} << kIdentityKeystoneHomography;
        QTest::newRow("near identity")
            << corners({1e-13, 0}, {1, 1e-13}, {1 - 1e-13, 1}, {0, 1}) << kIdentityKeystoneHomography;
        QTest::newRow("shrunk to 80 %") << corners({0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9})
                                        << KeystoneHomography{1.25f, 0, -0.125f, 0, 1.25f, -0.125f, 0, 0, 1};
        QTest::newRow("right edge narrowed") << corners({0, 0}, {1, 0.1}, {1, 0.9}, {0, 1})
                                             << KeystoneHomography{0.8f, 0, 0, -0.1f, 1, 0, -0.2f, 0, 1};
        QTest::newRow("four equal corners")
            << corners({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}) << kIdentityKeystoneHomography;
        QTest::newRow("three corners on a line")
            << corners({0, 0}, {0.5, 0}, {1, 0}, {0, 1}) << kIdentityKeystoneHomography;
        QTest::newRow("all on a line")
            << corners({0, 0}, {0.25, 0.25}, {0.5, 0.5}, {1, 1}) << kIdentityKeystoneHomography;
    }

    void homography()
    {
        QFETCH(KeystoneCorners, keystone);
        QFETCH(KeystoneHomography, expected);
        const KeystoneHomography h = keystoneHomography(keystone);
        for (std::size_t i = 0; i < h.size(); ++i) {
            // An absolute limit, because many entries are 0 and a relative comparison would have
            // no room there.
            if (std::abs(h[i] - expected[i]) > 1e-6f)
                QFAIL(qPrintable(QStringLiteral("entry %1: %2, expected %3").arg(i).arg(h[i]).arg(expected[i])));
        }
    }

    void homographyMapsCornersBackToSourceCorners_data()
    {
        QTest::addColumn<KeystoneCorners>("keystone");
        QTest::newRow("parallelogram") << corners({0.1, 0.05}, {1.1, 0.05}, {1.1, 1.05}, {0.1, 1.05});
        QTest::newRow("skewed parallelogram") << corners({0.2, 0}, {1.2, 0.1}, {1, 1.1}, {0, 1});
        QTest::newRow("projective") << corners({0.05, 0.1}, {0.95, -0.2}, {1.3, 1.2}, {-0.1, 0.9});
        QTest::newRow("outside the picture") << corners({-0.5, -0.5}, {1.5, 0}, {1.2, 1.5}, {-0.3, 1.1});
    }

    // Checks the matrix by its effect instead of its entries: each moved corner must land on the
    // matching corner of the unit square.
    void homographyMapsCornersBackToSourceCorners()
    {
        QFETCH(KeystoneCorners, keystone);
        const KeystoneHomography h = keystoneHomography(keystone);
        // A homography is fixed only up to a factor. Four corners give eight equations, so the
        // ninth entry is set to 1.
        QCOMPARE(h[8], 1.0f);
        const std::array<QPointF, 4> source{QPointF(0, 0), QPointF(1, 0), QPointF(1, 1), QPointF(0, 1)};
        for (std::size_t i = 0; i < 4; ++i) {
            const QPointF mapped = mapThrough(h, keystone.corners[i]);
            // The limit is wider than for the entries themselves, as float rounding adds up in the
            // sums and the division.
            QVERIFY2(std::abs(mapped.x() - source[i].x()) < 1e-5 && std::abs(mapped.y() - source[i].y()) < 1e-5,
                     qPrintable(QStringLiteral("corner %1 maps to (%2, %3)").arg(i).arg(mapped.x()).arg(mapped.y())));
        }
    }

    void parallelogramIsAffine()
    {
        // In a parallelogram the opposite corners have equal sums, here (1.2, 1.1) for both pairs,
        // so no perspective is needed. QCOMPARE works with a relative tolerance, so against 0 it
        // takes only an exact 0.
        const KeystoneHomography h = keystoneHomography(corners({0.2, 0}, {1.2, 0.1}, {1, 1.1}, {0, 1}));
        QCOMPARE(h[6], 0.0f);
        QCOMPARE(h[7], 0.0f);
    }

    void shaderDeclaresItsInterface()
    {
        const char* shader = keystoneFragmentShader();
        // Compared as plain addresses, because QCOMPARE on two char pointers would compare the
        // text. Each call has to return the same string, so callers may keep the pointer.
        QCOMPARE(static_cast<const void*>(shader), static_cast<const void*>(keystoneFragmentShader()));
        const QString text = QString::fromLatin1(shader);
        QVERIFY(text.startsWith(QLatin1String("#version 100\n")));
        // GLES fragment shaders have no default precision for float, so the shader must set one
        // before it declares float variables.
        QVERIFY(text.contains(QLatin1String("#ifdef GL_ES\nprecision highp float;\n#endif")));
        QVERIFY(text.contains(QLatin1String("varying vec2 v_texcoord;")));
        QVERIFY(text.contains(QLatin1String("uniform sampler2D tex;")));
        // The names draw() sets. A missing declaration would not raise a GL error there, so it is
        // checked in the text.
        const QStringList floats{"h00", "h01", "h02", "h10", "h11", "h12", "h20", "h21", "h22", "hatch", "blank", "fade"};
        for (const QString& name : floats)
            QVERIFY2(text.contains(QStringLiteral("uniform float %1;").arg(name)), qPrintable(name));
    }

    // The shrunk rows use the 80 % matrix: point 0.05 maps to -0.0625 and 0.95 to 1.0625, both
    // outside the source and so black, while 0.2 maps to 0.125 and 0.8 to 0.875. Blank is on only
    // above one half. Fade is limited to 0 to 1, and half of 255 is 127.5, hence 128. The row
    // where blank beats hatch looks at the middle, where the test pattern would be white.
    void shaderDraws_data()
    {
        QTest::addColumn<float>("hatch");
        QTest::addColumn<float>("blank");
        QTest::addColumn<float>("fade");
        QTest::addColumn<bool>("shrunk");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<Rgba>("expected");
        const Rgba black{0, 0, 0, 255};
        const Rgba red{255, 0, 0, 255};
        QTest::newRow("top-left quarter") << 0.f << 0.f << 0.f << false << QPointF(0.25, 0.25) << red;
        QTest::newRow("top-right quarter") << 0.f << 0.f << 0.f << false << QPointF(0.75, 0.25) << Rgba{0, 255, 0, 255};
        QTest::newRow("bottom-right quarter") << 0.f << 0.f << 0.f << false << QPointF(0.75, 0.75) << Rgba{0, 0, 255, 255};
        QTest::newRow("source alpha dropped") << 0.f << 0.f << 0.f << false << QPointF(0.25, 0.75)
                                              << Rgba{200, 100, 50, 255};
        QTest::newRow("outside the corrected picture") << 0.f << 0.f << 0.f << true << QPointF(0.05, 0.05) << black;
        QTest::newRow("right of the corrected picture") << 0.f << 0.f << 0.f << true << QPointF(0.95, 0.5) << black;
        QTest::newRow("inside the corrected picture") << 0.f << 0.f << 0.f << true << QPointF(0.2, 0.2) << red;
        QTest::newRow("corrected bottom-right") << 0.f << 0.f << 0.f << true << QPointF(0.8, 0.8)
                                                << Rgba{0, 0, 255, 255};
        QTest::newRow("blank beats hatch and fade") << 1.f << 1.f << -1.f << false << QPointF(0.5, 0.5) << black;
        QTest::newRow("blank") << 0.f << 0.6f << 0.f << false << QPointF(0.25, 0.25) << black;
        QTest::newRow("blank at one half is off") << 0.f << 0.5f << 0.f << false << QPointF(0.25, 0.25) << red;
        QTest::newRow("fade 1") << 0.f << 0.f << 1.f << false << QPointF(0.25, 0.25) << black;
        QTest::newRow("fade above 1") << 0.f << 0.f << 3.f << false << QPointF(0.25, 0.25) << black;
        QTest::newRow("fade below 0") << 0.f << 0.f << -2.f << false << QPointF(0.25, 0.25) << red;
        QTest::newRow("half faded") << 0.f << 0.f << 0.5f << false << QPointF(0.25, 0.25) << Rgba{128, 0, 0, 255};
        QTest::newRow("hatch outside stays black") << 1.f << 0.f << 0.f << true << QPointF(0.05, 0.05) << black;
    }

    void shaderDraws()
    {
#ifndef KEYSTONE_SHADER_RUNS
        QSKIP("Built without the EGL and GLES 2 headers");
#else
        QFETCH(float, hatch);
        QFETCH(float, blank);
        QFETCH(float, fade);
        QFETCH(bool, shrunk);
        QFETCH(QPointF, point);
        QFETCH(Rgba, expected);
        KeystoneShaderRun* run = shaderRun();
        // The helper has already recorded the skip or failure.
        if (!run)
            return;
        ShaderUniforms uniforms{kIdentityKeystoneHomography, hatch, blank, fade};
        if (shrunk)
            uniforms.h = keystoneHomography(corners({0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}));
        run->draw(uniforms);
        const Rgba drawn = run->atPoint(point.x(), point.y());
        // One step of difference per colour is allowed, since drivers may round 127.5 either way.
        // Alpha must be exact: the output is opaque in each of these rows.
        const bool close = std::abs(drawn.r - expected.r) <= 1 && std::abs(drawn.g - expected.g) <= 1
                           && std::abs(drawn.b - expected.b) <= 1 && drawn.a == expected.a;
        QVERIFY2(close, qPrintable(describe(drawn) + QStringLiteral(", expected ") + describe(expected)));
#endif
    }

    // With the shift made in the test, pixel 10 lies at 10 / 160 = 1/16 of the width and at 10 /
    // 90 = 1/9 of the height, and pixels 80 and 45 lie at one half. Row 45 is no multiple of 10,
    // so it is the cross that lights it and not a grid line.
    void shaderDrawsTheTestPatternInSourceCoordinates_data()
    {
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<bool>("on");
        QTest::newRow("inside a cell") << QPoint(5, 5) << false;
        QTest::newRow("vertical grid line") << QPoint(10, 5) << true;
        QTest::newRow("horizontal grid line") << QPoint(5, 10) << true;
        QTest::newRow("centre cross, vertical") << QPoint(80, 5) << true;
        QTest::newRow("centre cross, horizontal") << QPoint(5, 45) << true;
        QTest::newRow("next to the cross") << QPoint(83, 5) << false;
    }

    void shaderDrawsTheTestPatternInSourceCoordinates()
    {
#ifndef KEYSTONE_SHADER_RUNS
        QSKIP("Built without the EGL and GLES 2 headers");
#else
        QFETCH(QPoint, pixel);
        QFETCH(bool, on);
        KeystoneShaderRun* run = shaderRun();
        if (!run)
            return;
        // Shifted by half a pixel so that pixel centres land on source coordinates i / width.
        ShaderUniforms uniforms{{1, 0, -0.5f / KeystoneShaderRun::kWidth, 0, 1, -0.5f / KeystoneShaderRun::kHeight,
                                 0, 0, 1},
                                1.f, 0.f, 0.f};
        run->draw(uniforms);
        // The pattern is pure white on black and replaces the picture, so the colours are compared
        // without tolerance. Comparing the described texts makes a failure print both colours.
        const Rgba expected = on ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 255};
        QCOMPARE(describe(run->at(pixel.x(), pixel.y())), describe(expected));
#endif
    }

    // For this matrix u and v are (0.5 - x) / (1 - 2x) = 0.5 on both sides of the middle. At x =
    // 0.25, w is 0.5; at x = 0.75 it is -0.5. A shader that looked only at u and v would draw the
    // picture on both sides, so the sign of w has to decide.
    void shaderBlanksBeyondTheHorizon()
    {
#ifndef KEYSTONE_SHADER_RUNS
        QSKIP("Built without the EGL and GLES 2 headers");
#else
        KeystoneShaderRun* run = shaderRun();
        if (!run)
            return;
        // w = 1 - 2x: behind the viewer right of the middle, where u and v would still be 0.5.
        run->draw({{-1, 0, 0.5f, -1, 0, 0.5f, -2, 0, 1}, 0.f, 0.f, 0.f});
        // u and v fall exactly where the four source pixels meet, so rounding chooses the colour.
        // None of the four is black, so it is enough that something is drawn.
        const Rgba left = run->atPoint(0.25, 0.5);
        QVERIFY2(left.r + left.g + left.b > 0, qPrintable(describe(left)));
        QCOMPARE(describe(run->atPoint(0.75, 0.5)), describe(Rgba{0, 0, 0, 255}));
#endif
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestKeystoneCorners)

#include "tst_keystonecorners.moc"
