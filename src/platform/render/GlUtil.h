#pragma once
// Small GL helpers of the renderer: programs, framebuffers, textures.

#include <string>

#include "platform/render/Gl.h"

namespace bs {
struct Texture;
}

namespace bs::render {

// Compiles a program from shader bodies; the version line is added here so the
// same bodies build for GL 3.3 core and GLES 3. 0 with error set on failure.
GLuint CompileProgram(const char* vertexBody, const char* fragmentBody, std::string& error);

// A colour + depth render target.
struct Framebuffer {
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
    bool Resize(int w, int h);  // (re)creates when the size changed
    void Release();
};

// An RGBA texture uploaded from pixels whose row 0 is the top row.
GLuint UploadTexture(const Texture& texture);

}  // namespace bs::render
