/*
 * Builds the GL objects a renderer draws with: shader programs, an offscreen colour and depth
 * target, and mipmapped textures. CompileProgram puts a version header chosen from the running
 * context in front of each shader body, so the bodies must not carry a #version line themselves.
 * Failures come back as a program id of 0 with the GL log in error, or as false from Resize. All
 * of it needs a current GL context, and the bindings it makes are left in place afterwards.
 */
#include "platform/render/GlUtil.h"

#include <vector>

#include "platform/ui/Texture.h"

namespace bs::render {

namespace {

constexpr const char* kDesktopHeader = "#version 330 core\n";
constexpr const char* kEsHeader =
    "#version 300 es\nprecision highp float;\nprecision highp sampler2DArray;\nprecision highp "
    "sampler2DShadow;\n";

const char* Header() {
    // An ES context reports a version string beginning with "OpenGL ES", so rfind at position 0 is
    // a prefix test. glGetString gives null when no context is current, and the desktop header is
    // then used.
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return version && std::string(version).rfind("OpenGL ES", 0) == 0 ? kEsHeader : kDesktopHeader;
}

GLuint CompileShader(GLenum kind, const char* body, std::string& error) {
    GLuint s = glCreateShader(kind);
    // GL joins the two strings in order. The header comes first because #version must precede all
    // other shader code.
    const char* parts[] = {Header(), body};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GLuint CompileProgram(const char* vertexBody, const char* fragmentBody, std::string& error) {
    GLuint vs = CompileShader(GL_VERTEX_SHADER, vertexBody, error);
    if (!vs) return 0;
    GLuint fs = CompileShader(GL_FRAGMENT_SHADER, fragmentBody, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Deleting an attached shader only marks it. It goes away with the program, so both the
    // success and the failure path below are covered.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("program: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

bool Framebuffer::Resize(int w, int h) {
    // An unchanged size returns without touching any GL binding; a new size leaves the new
    // framebuffer bound.
    if (fbo && w == width && h == height) return true;
    Release();
    width = w;
    height = h;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void Framebuffer::Release() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (color) glDeleteRenderbuffers(1, &color);
    if (depth) glDeleteRenderbuffers(1, &depth);
    // Zeroed names make a second Release do nothing and force the next Resize to create everything
    // again.
    fbo = color = depth = 0;
    width = height = 0;
}

GLuint UploadTexture(const Texture& texture) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // GL's row 0 is the bottom row: flip while uploading.
    const size_t row = static_cast<size_t>(texture.width) * 4;
    std::vector<uint8_t> flipped(texture.pixels.size());
    // With a height of 4, y = 0 takes source row 3 and y = 3 takes row 0.
    for (int y = 0; y < texture.height; ++y)
        std::copy_n(&texture.pixels[static_cast<size_t>(texture.height - 1 - y) * row], row,
                    &flipped[static_cast<size_t>(y) * row]);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width, texture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 flipped.data());
    // The minifying filter set below reads the smaller levels, which are built from level 0 and so
    // have to follow its upload.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
}

}  // namespace bs::render
