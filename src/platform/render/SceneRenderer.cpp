/*
 * Draws meshes, water, sky, sun shadows and particles with instanced OpenGL calls. Init builds the
 * programs, textures and vertex arrays once and must succeed first. For a frame with shadows,
 * PlaceShadowMap fixes the light's matrix, RenderShadowMap updates the depth map with it, and
 * DrawItems samples that map; DrawParticles comes after, so that the scene's depth hides particles
 * behind it. The shadow pass and the item pass share one instance buffer, so each uploads its own
 * list just before drawing. The shadow map is kept between frames and redrawn only where casters
 * changed.
 */
#include "platform/render/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/render/GlUtil.h"
#include "platform/render/MaterialTextures.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderStats.h"

namespace bs::render {

namespace {

// Attributes 0 and 1 come from the mesh, 2 to 7 once per instance: four matrix columns, the
// colour, and params with the lit flag in x and the material number in y. Compiled a second time
// with WATER defined, it lifts the vertices; the normal then comes from the derivative of the wave
// heights, amplitude * k * cos(x). vLocal is scaled by the lengths of the matrix columns: a box 4
// units wide runs from -2 to 2, which the fragment shader turns into two texture repeats.
const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec4 iParams;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
// The water's waves: direction (xz), wave number, amplitude; and each one's phase now.
uniform vec4 uWave[3];
uniform vec3 uWavePhase;
out vec3 vNormal;
out vec4 vColor;
out vec4 vParams;
out vec3 vWorld;
out vec3 vLocal;
out vec3 vLocalNormal;
out vec4 vLightPos;
void main() {
    mat4 m = mat4(iM0, iM1, iM2, iM3);
    vec4 world = m * vec4(aPos, 1.0);
    vNormal = mat3(m) * aNormal;
#ifdef WATER
    // Water rises and falls with the two long waves; the short one only tilts its normal.
    {
        vec2 slope = vec2(0.0);
        for (int i = 0; i < 3; ++i) {
            float x = dot(uWave[i].xy, world.xz) * uWave[i].z - uWavePhase[i];
            if (i < 2) world.y += uWave[i].w * sin(x);
            slope += uWave[i].xy * (uWave[i].w * uWave[i].z * cos(x));
        }
        vNormal = vec3(-slope.x, 1.0, -slope.y);
    }
#endif
    vColor = iColor;
    vParams = iParams;
    vWorld = world.xyz;
    // Texture coordinates follow the object's own size, so a texture keeps its scale on any block.
    vLocal = aPos * vec3(length(iM0.xyz), length(iM1.xyz), length(iM2.xyz));
    vLocalNormal = aNormal;
    vLightPos = uLightViewProj * world;
    gl_Position = uViewProj * world;
}
)";

// The sky's colour along a direction; water mirrors it.
const char* kSkyColour = R"(
vec3 SkyColour(vec3 dir) {
    vec3 zenith = vec3(0.25, 0.48, 0.86);
    vec3 horizon = vec3(0.72, 0.84, 0.95);
    vec3 ground = vec3(0.42, 0.45, 0.48);
    return dir.y >= 0.0 ? mix(horizon, zenith, sqrt(dir.y)) : mix(horizon, ground, min(-dir.y * 4.0, 1.0));
}
)";

// Needs SkyColour in front of it. Texture layers count from 0 and materials from 1, hence
// vParams.y - 1. The largest part of the local normal picks the plane a texture is laid on. Points
// outside the shadow map count as sunlit, and the depth bias grows from 0.0008 facing the sun to
// 0.0028 at a grazing angle. Fog grows with the square of the distance: at density 0.0045, 100
// units give 1 - exp(-0.2025), about 18 percent. An unlit mesh skips the light but still gets the
// fog.
const char* kMeshFs = R"(
in vec3 vNormal;
in vec4 vColor;
in vec4 vParams;
in vec3 vWorld;
in vec3 vLocal;
in vec3 vLocalNormal;
in vec4 vLightPos;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform float uFogTop;  // the fog fills the world up to this height
uniform float uShadowOn;
uniform sampler2DArray uTextures;
uniform sampler2DShadow uShadow;
uniform vec4 uRippleShift;
out vec4 fragColor;

float SunVisible(float facing) {
    vec3 p = vLightPos.xyz / vLightPos.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = 0.0008 + 0.002 * (1.0 - facing);
    // One lookup: the linear depth compare already blends the four nearest texels.
    return texture(uShadow, vec3(p.xy, p.z - bias));
}

// How much of the fog lies between the eye and this point: only the part of the way below its top.
float Fog() {
    float d = length(vWorld - uEye) * uFogDensity;
    if (vWorld.y > uFogTop) d *= clamp((uFogTop - uEye.y) / (vWorld.y - uEye.y), 0.0, 1.0);
    return 1.0 - exp(-d * d);
}

#ifdef WATER
// The surface's normal (up): the waves' (from the vertices) tilted by two drifting layers of ripples.
vec3 WaterNormal() {
    vec2 r1 = texture(uTextures, vec3(vWorld.xz * 0.09 + uRippleShift.xy, vParams.y - 1.0)).rg;
    vec2 r2 = texture(uTextures, vec3(vWorld.xz * 0.16 + uRippleShift.zw, vParams.y - 1.0)).rg;
    vec2 slope = (r1 + r2 - 1.0) * 0.7;
    return normalize(vec3(vNormal.x / vNormal.y - slope.x, 1.0, vNormal.z / vNormal.y - slope.y));
}

vec4 Water() {
    vec3 n = WaterNormal();
    vec3 v = normalize(uEye - vWorld);
    float sun = uShadowOn > 0.5 ? SunVisible(1.0) : 1.0;
    vec3 deep = vColor.rgb * (uAmbient + uLightColor * max(dot(n, -uLightDir), 0.0) * sun * 0.5);
    if (gl_FrontFacing) {
        // From above: the deep colour, the sky mirrored more and more towards the horizon, the sun's glint.
        float f = 1.0 - max(dot(n, v), 0.0), f2 = f * f;
        float fresnel = 0.04 + 0.96 * f2 * f2 * f;
        vec3 r = reflect(-v, n);
        vec3 glint = uLightColor * (pow(max(dot(r, -uLightDir), 0.0), 200.0) * 3.0 * sun);
        vec3 c = mix(deep, SkyColour(r), 0.2 + 0.7 * fresnel) + glint;
        return vec4(c, clamp(mix(vColor.a, 1.0, fresnel) + glint.g, 0.0, 1.0));
    }
    // From below: the light over the viewer comes through, tinted and shimmering with the ripples;
    // towards the sides the surface turns to a mirror of the dark water under it.
    float window = smoothstep(0.3, 0.6, max(dot(n, -v), 0.0));
    float shimmer = 0.7 + 2.0 * length(n.xz);
    vec3 through = (vColor.rgb * 0.4 + vec3(0.1, 0.5, 0.42)) * shimmer;
    return vec4(mix(deep * 0.6, through, window), mix(0.8, 0.45, window));
}

void main() {
    vec4 w = Water();
    fragColor = vec4(mix(w.rgb, uFogColor, Fog()), w.a);
}
#else
void main() {
    vec3 n = normalize(vNormal);
    vec3 albedo = vColor.rgb;
    if (vParams.y > 0.5) {
        vec3 an = abs(vLocalNormal);
        vec2 uv = an.y >= max(an.x, an.z) ? vLocal.xz : (an.x >= an.z ? vLocal.zy : vLocal.xy);
        albedo *= texture(uTextures, vec3(uv * 0.5 + 0.5, vParams.y - 1.0)).rgb * 1.25;
    }
    float facing = max(dot(n, -uLightDir), 0.0);
    float sun = facing;
    if (uShadowOn > 0.5 && facing > 0.0) sun *= SunVisible(facing);
    // Sky light falls most on tops, less on sides, least on undersides: faces read apart even in shade.
    float sky = 0.72 + 0.28 * n.y;
    vec3 lit = albedo * (uAmbient * sky + uLightColor * sun);
    vec3 c = mix(albedo, lit, vParams.x);
    fragColor = vec4(mix(c, uFogColor, Fog()), vColor.a);
}
#endif
)";

// Uses the same attribute locations as the mesh shader, so the shadow pass can draw with the same
// vertex arrays. The normal at location 1 and the instance's colour and params are simply not
// read.
const char* kDepthVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
uniform mat4 uLightViewProj;
void main() {
    gl_Position = uLightViewProj * (mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0));
}
)";

// The shadow framebuffer has no colour buffer, so this colour goes nowhere; the pass exists for
// the depth alone.
const char* kDepthFs = R"(
out vec4 fragColor;
void main() {
    fragColor = vec4(1.0);
}
)";

// One triangle with corners (-1, -1), (3, -1) and (-1, 3) covers the whole screen without a vertex
// buffer or a diagonal seam. With z and w both 1 its depth is exactly the far plane's, which is
// why DrawSky changes the depth test.
const char* kSkyVs = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Turns each pixel's far-plane point back into world space and takes the direction from the eye.
// The fog colour has its full share up to a direction height of 0.1 and fades out by 0.35, so the
// horizon can match fogged ground while the sky above stays clear.
const char* kSkyFs = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uEye;
uniform vec3 uSunDir;
uniform vec4 uSkyFog;  // colour, and how much of it towards and below the horizon
out vec4 fragColor;
void main() {
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uEye);
    vec3 c = SkyColour(dir);
    float sun = pow(max(dot(dir, uSunDir), 0.0), 400.0);
    c += vec3(1.0, 0.95, 0.8) * sun;
    fragColor = vec4(mix(c, uSkyFog.rgb, uSkyFog.a * (1.0 - smoothstep(0.1, 0.35, dir.y))), 1.0);
}
)";

// The corners lie at plus and minus 0.5, so iPosSize.w is the full width of the sprite. Spreading
// them along the camera's right and up axes turns every sprite to the viewer without a matrix per
// particle.
const char* kParticleVs = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPosSize;
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vUv;
out vec4 vColor;
void main() {
    vec3 p = iPosSize.xyz + (uRight * aCorner.x + uUp * aCorner.y) * iPosSize.w;
    vUv = aCorner * 2.0;
    vColor = iColor;
    gl_Position = uViewProj * vec4(p, 1.0);
}
)";

// A smooth round falloff: full at the centre, half strength midway (0.25 * 2), zero from the
// circle's edge out to the quad's corners.
const char* kParticleFs = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float a = clamp(1.0 - length(vUv), 0.0, 1.0);
    fragColor = vec4(vColor.rgb, vColor.a * a * a * (3.0 - 2.0 * a));
}
)";

// A name the program does not use gives -1, which the glUniform calls ignore, so one list of
// uniforms can serve both the mesh and the water program.
GLint Uniform(GLuint program, const char* name) {
    return glGetUniformLocation(program, name);
}

static_assert(static_cast<int>(Material::Water) == 8, "the mesh shader knows water as material 8");

// The water's waves, longest first; the first two move its vertices. Each runs at the speed of
// deep water waves of its length, so the long swell travels faster than the short chop.
struct Wave {
    // On the xz plane; it need not have length 1, as SetWaves normalises it.
    glm::vec2 direction;
    // In world units; the amplitude is the rise above and the fall below the resting level.
    float length, amplitude;
};
constexpr Wave kWaves[3] = {
    {{0.96f, 0.28f}, 17.0f, 0.22f}, {{-0.38f, 0.92f}, 11.0f, 0.14f}, {{0.6f, -0.8f}, 4.5f, 0.06f}};

// Sets the waves' uniforms of the mesh program for a moment of the game's clock.
void SetWaves(GLuint program, double time) {
    // Glyphs of the wave table become the layout the shader expects: direction in xy, wave number
    // in z, amplitude in w. The program must already be in use, since glUniform writes to the
    // current one.
    glm::vec4 waves[3];
    glm::vec3 phase;
    for (int i = 0; i < 3; ++i) {
        const Wave& w = kWaves[i];
        const double k = 2 * glm::pi<double>() / w.length;
        // The 17 unit wave has k = 0.37 and so turns by about 1.9 radians per second, passing a
        // fixed point every 3.3 seconds.
        const double speed = std::sqrt(9.81 * k);  // radians per second
        waves[i] = glm::vec4(glm::normalize(w.direction), static_cast<float>(k), w.amplitude);
        // Wrapped here, in double: a float in the shader would lose the phase after some minutes.
        phase[i] = static_cast<float>(std::fmod(speed * time, 2 * glm::pi<double>()));
    }
    glUniform4fv(Uniform(program, "uWave"), 3, glm::value_ptr(waves[0]));
    glUniform3fv(Uniform(program, "uWavePhase"), 1, glm::value_ptr(phase));
    // Two layers of ripples drift across each other, each a texture repeat in about a minute.
    const auto drift = [&](double period) { return static_cast<float>(std::fmod(time / period, 1.0)); };
    // The periods are in seconds. Only the fraction of a shift matters because the textures
    // repeat, so the jump from 1 back to 0 cannot be seen.
    const glm::vec4 shift(drift(30), drift(75), -drift(45), drift(60));
    glUniform4fv(Uniform(program, "uRippleShift"), 1, glm::value_ptr(shift));
}

// Water is seen from below as well as from above.
bool TwoSided(const DrawItem& d) {
    return d.material == Material::Water;
}

}  // namespace

// The context that made these objects must be current, because names are deleted from whichever
// context is. Names that are zero are skipped by the glDelete calls for buffers, textures, arrays
// and framebuffers.
SceneRenderer::~SceneRenderer() {
    for (auto& m : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteVertexArrays(1, &skyVao_);
    glDeleteVertexArrays(1, &particleVao_);
    glDeleteBuffers(1, &particleQuad_);
    glDeleteBuffers(1, &particleVbo_);
    for (GLuint p : {meshProgram_, waterProgram_, skyProgram_, particleProgram_, depthProgram_})
        if (p) glDeleteProgram(p);
    glDeleteTextures(1, &materialTextures_);
    glDeleteTextures(1, &shadowTexture_);
    glDeleteFramebuffers(1, &shadowFbo_);
}

// Creates the material array texture and the empty shadow map with its framebuffer. Returns false
// with a message if that framebuffer cannot be drawn to.
bool SceneRenderer::InitTextures(std::string& error) {
    // One layer per material (None needs none), sampled by the instance's material number.
    const int layers = kMaterialCount - 1;
    const int size = kMaterialTextureSize;
    glGenTextures(1, &materialTextures_);
    glBindTexture(GL_TEXTURE_2D_ARRAY, materialTextures_);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, size, size, layers, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int m = 1; m < kMaterialCount; ++m) {
        const std::vector<uint8_t> texels = MakeMaterialTexture(static_cast<Material>(m), size);
        // Material m goes to layer m - 1: Wood (1) to layer 0, Water (8) to layer 7. The fragment
        // shader subtracts the same 1, so both sides must change together.
        glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, m - 1, size, size, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                        texels.data());
    }
    // Only after every layer is filled, since the smaller levels are computed from the full-size
    // one.
    glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
    // The nearest mip level, filtered within it: half the texel reads of blending two levels, which
    // the software renderer feels in every textured pixel, and the seam between levels hides in the grain.
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);

    const int side = shadowSettings_.size;
    glGenTextures(1, &shadowTexture_);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, side, side, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With comparison on, a lookup returns whether the point is lit instead of a depth, as
    // sampler2DShadow requires. Together with linear filtering this gives soft values between 0
    // and 1 at shadow edges.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
    // There is a depth attachment and no colour, so drawing and reading of colour are switched off
    // for this framebuffer.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (!complete) error = "the shadow map's framebuffer is incomplete";
    return complete;
}

// Compiles the programs, then creates textures, meshes and buffers. Must run with the context
// current and before any drawing method.
bool SceneRenderer::Init(std::string& error) {
    // Water has a program of its own: the software renderer runs both sides of a branch for every
    // pixel, so water's shading inside the one for all surfaces would cost every block and the ground.
    const std::string meshFs = std::string(kSkyColour) + kMeshFs;
    const std::string water = "#define WATER\n";
    meshProgram_ = CompileProgram(kMeshVs, meshFs.c_str(), error);
    // Each program is compiled only if the one before it succeeded. The first failure therefore
    // keeps its message in error, and testing the last program covers the whole chain.
    waterProgram_ =
        meshProgram_ ? CompileProgram((water + kMeshVs).c_str(), (water + meshFs).c_str(), error) : 0;
    skyProgram_ =
        waterProgram_ ? CompileProgram(kSkyVs, (std::string(kSkyColour) + kSkyFs).c_str(), error) : 0;
    particleProgram_ = skyProgram_ ? CompileProgram(kParticleVs, kParticleFs, error) : 0;
    depthProgram_ = particleProgram_ ? CompileProgram(kDepthVs, kDepthFs, error) : 0;
    if (!depthProgram_ || !InitTextures(error)) return false;
    // The sampler units stay stored in each program, so once is enough. DrawItems binds the
    // material array to unit 1 and the shadow map to unit 2 to match.
    for (GLuint p : {meshProgram_, waterProgram_}) {
        glUseProgram(p);
        glUniform1i(Uniform(p, "uTextures"), 1);
        glUniform1i(Uniform(p, "uShadow"), 2);
    }

    glGenBuffers(1, &instanceVbo_);
    // The index is the enum's value, which DrawRuns uses to find the mesh again.
    // kPrimitiveMeshCount has to cover every value of the enum.
    for (int k = 0; k < kPrimitiveMeshCount; ++k) {
        MeshData data = BuildPrimitive(static_cast<PrimitiveMesh>(k));
        GpuMesh& m = meshes_[k];
        m.indexCount = static_cast<GLsizei>(data.indices.size());
        glGenVertexArrays(1, &m.vao);
        glBindVertexArray(m.vao);
        glGenBuffers(1, &m.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glGenBuffers(1, &m.ibo);
        // A vertex array remembers its index buffer, so this must happen while m.vao is bound;
        // later draws then need no index binding.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        // Divisor 1 advances these attributes once per instance instead of once per vertex. Their
        // pointers are left to PointInstances, because they change with each draw.
        for (GLuint loc = 2; loc <= 7; ++loc) {
            glEnableVertexAttribArray(loc);
            glVertexAttribDivisor(loc, 1);
        }
    }

    // It holds no attributes, but a core profile draws nothing without a vertex array bound.
    glGenVertexArrays(1, &skyVao_);

    glGenVertexArrays(1, &particleVao_);
    glBindVertexArray(particleVao_);
    // In triangle strip order: bottom left, bottom right, top left, top right.
    const float quad[] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    glGenBuffers(1, &particleQuad_);
    glBindBuffer(GL_ARRAY_BUFFER, particleQuad_);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &particleVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    for (GLuint loc = 1; loc <= 2; ++loc) {
        glEnableVertexAttribArray(loc);
        glVertexAttribDivisor(loc, 1);
        // Position and size at offset 0, the colour one vec4 (16 bytes) further, so
        // ParticleInstance must keep that order.
        glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                              reinterpret_cast<void*>((loc - 1) * sizeof(glm::vec4)));
    }
    glBindVertexArray(0);
    return true;
}

void SceneRenderer::DrawSky(const ViewSetup& view, const Lighting& light, RenderStats& stats) {
    // At the far plane, behind everything drawn.
    glEnable(GL_DEPTH_TEST);
    // The sky's depth equals the cleared value of 1, so the usual GL_LESS would reject it. Pixels
    // already covered by nearer surfaces fail the test and are not shaded.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(skyProgram_);
    glm::mat4 inv = glm::inverse(view.projection * view.view);
    glUniformMatrix4fv(Uniform(skyProgram_, "uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3fv(Uniform(skyProgram_, "uEye"), 1, glm::value_ptr(view.eye));
    // The light's direction points away from the sun; the shader wants the way towards it. It must
    // not be zero.
    glm::vec3 sun = -glm::normalize(light.direction);
    glUniform3fv(Uniform(skyProgram_, "uSunDir"), 1, glm::value_ptr(sun));
    glUniform4fv(Uniform(skyProgram_, "uSkyFog"), 1, glm::value_ptr(glm::vec4(light.fogColor, light.skyFog)));
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    stats.drawCalls++;
    // Depth writing and the usual test are put back for the draws that follow. Culling stays off,
    // and DrawItems turns it on again for itself.
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

// Points the instance attributes of the bound mesh at instance `first` of the buffer.
void SceneRenderer::PointInstances(size_t first) const {
    // OpenGL 3.3 has no draw call that starts at a later instance, so the pointers are moved
    // instead: first = 3 begins three strides into the buffer. The mesh's vertex array and the
    // instance buffer must both be bound.
    const size_t stride = sizeof(Instance);
    auto at = [&](size_t offset) { return reinterpret_cast<void*>(first * stride + offset); };
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, stride, at(c * sizeof(glm::vec4)));
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, color)));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, params)));
}

// Draws items[begin, end) with one instanced call for each run of neighbours that share mesh and
// sidedness. Item i must lie at instanceBase + i in the uploaded buffer, so the list must not be
// reordered after UploadInstances. How few calls result depends on the caller's sorting: box, box,
// sphere takes two, box, sphere, box three.
void SceneRenderer::DrawRuns(const std::vector<DrawItem>& items, size_t begin, size_t end,
                             size_t instanceBase, RenderStats& stats, bool surfaces) {
    // Remembers whether the caller culls. In the shadow pass culling is off, and water must not
    // switch it on behind its back.
    const bool culling = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
    GLuint program = 0;
    for (size_t i = begin; i < end;) {
        size_t j = i;
        while (j < end && items[j].mesh == items[i].mesh && TwoSided(items[j]) == TwoSided(items[i])) ++j;
        // With surfaces the program follows the material, and is switched only when it differs
        // from the last run's. Without it, the program the caller bound stays in use, as the depth
        // pass needs.
        if (surfaces) {
            const GLuint wanted = items[i].material == Material::Water ? waterProgram_ : meshProgram_;
            if (wanted != program) glUseProgram(program = wanted);
        }
        const GpuMesh& m = meshes_[static_cast<int>(items[i].mesh)];
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        PointInstances(instanceBase + i);
        if (culling && TwoSided(items[i])) glDisable(GL_CULL_FACE);
        glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(j - i));
        // Put back right away, so the next run is culled again.
        if (culling && TwoSided(items[i])) glEnable(GL_CULL_FACE);
        stats.drawCalls++;
        i = j;
    }
}

// Replaces the buffer's content with one entry per item, in the list's order. The lit flag and the
// material number travel as floats in params, where the shaders read them.
void SceneRenderer::UploadInstances(const std::vector<DrawItem>& items) {
    instances_.clear();
    instances_.reserve(items.size());
    for (const DrawItem& d : items)
        instances_.push_back(
            {d.model, d.color, glm::vec4(d.lit ? 1.0f : 0.0f, static_cast<float>(d.material), 0.0f, 0.0f)});
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // Giving the buffer new storage each time leaves draws already issued with their old data, so
    // the shadow pass is not disturbed by the later upload for the items.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)),
                 instances_.data(), GL_STREAM_DRAW);
}

glm::vec3 SceneRenderer::ShadowCentre(const ViewSetup& view) const {
    // Ahead of the eye on the level it stands on: most of what is seen lies there.
    glm::vec3 forward = -glm::vec3(glm::inverse(view.view)[2]);
    // The third column of the inverse view is the camera's backward axis, so its negative is the
    // view direction. Flattened to the ground, it keeps the centre at the same distance whether
    // one looks up or down; looking straight down leaves the centre practically at the eye.
    forward.y = 0;
    if (glm::length(forward) > 1e-4f) forward = glm::normalize(forward);
    return view.eye + forward * shadowSettings_.ahead;
}

// Chooses the square of the world the shadow map covers and sets lightViewProj_, or keeps the old
// placement while it still serves. Returns the centre of the placement in force, which may lag
// behind the view. Must come before RenderShadowMap, which measures casters with this matrix.
glm::vec3 SceneRenderer::PlaceShadowMap(const ViewSetup& view, const Lighting& light) {
    const glm::vec3 dir = glm::normalize(light.direction);
    const float r = shadowSettings_.radius;
    // lookAt needs an up vector that is not parallel to the view direction, so a nearly vertical
    // sun gets another one.
    const glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // Looking from the origin rather than from the eye keeps the light's axes fixed as the eye
    // moves, which the snapping to texels below relies on.
    const glm::mat4 lightView = glm::lookAt(glm::vec3(0.0f), dir, up);
    const glm::vec3 wanted = ShadowCentre(view);
    // Whole texels only: the map moves with the eye without its edges crawling.
    glm::vec3 c = glm::vec3(lightView * glm::vec4(wanted, 1.0f));
    // The world size of a texel: a radius of 50 and a size of 1000, for example, give 0.1 units,
    // and a centre at 7.38 snaps to 7.3.
    const float texel = 2 * r / static_cast<float>(shadowSettings_.size);
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    // A sun that turns by less than about a fifth of a degree moves a shadow by less than a texel.
    const bool sunHolds = glm::dot(dir, shadowDir_) > 0.999995f;
    // The square may lag by up to slack in either direction before it moves, so walking about does
    // not redraw the whole map each frame.
    const bool squareHolds =
        std::max(std::abs(c.x - shadowSquare_.x), std::abs(c.y - shadowSquare_.y)) <= shadowSettings_.slack;
    if (shadowValid_ && sunHolds && squareHolds) return shadowWorldCentre_;
    // A new projection makes every stored depth and caster rectangle meaningless; this flag makes
    // RenderShadowMap redraw the full map.
    shadowValid_ = false;
    shadowDir_ = dir;
    shadowSquare_ = c;
    shadowWorldCentre_ = wanted;
    const float depth = 160;
    // The light looks along negative z, so the centre lies at distance -c.z. With c.z = -20 the
    // range runs from -140 to 180, which is 160 units either side of the centre; casters beyond it
    // are clipped.
    const glm::mat4 projection = glm::ortho(c.x - r, c.x + r, c.y - r, c.y + r, -c.z - depth, -c.z + depth);
    lightViewProj_ = projection * lightView;
    return shadowWorldCentre_;
}

namespace {

// The mesh and the place of a caster, which decide its depth in the shadow map.
uint64_t CasterKey(const DrawItem& d) {
    // Mixes the mesh and the sixteen matrix floats one after another, so the place of each value
    // counts. The colour is left out because it does not change the depth.
    uint64_t h = 1469598103934665603ull ^ static_cast<uint64_t>(d.mesh);
    const float* m = glm::value_ptr(d.model);
    for (int i = 0; i < 16; ++i) {
        uint32_t word = 0;
        // Compares the bits of the float, not its value: the smallest movement gives another key,
        // and an object at rest keeps its key from frame to frame.
        std::memcpy(&word, &m[i], sizeof word);
        h = (h ^ word) * 1099511628211ull;
    }
    return h;
}

}  // namespace

// The rectangle (left, bottom, right, top) in map texels that a caster may touch. It is taken from
// a sphere around the mesh, so it holds for any rotation at the price of being too large for flat
// or long shapes. It may lie partly or wholly outside the map; RenderShadowMap clamps it.
glm::vec4 SceneRenderer::CasterTexels(const DrawItem& d) const {
    glm::vec3 lo, hi;
    PrimitiveBounds(d.mesh, lo, hi);
    const float scale = std::max({glm::length(glm::vec3(d.model[0])), glm::length(glm::vec3(d.model[1])),
                                  glm::length(glm::vec3(d.model[2]))});
    const glm::vec4 centre = lightViewProj_ * (d.model * glm::vec4((lo + hi) * 0.5f, 1.0f));
    const float texelsPerUnit = static_cast<float>(shadowSettings_.size) / (2 * shadowSettings_.radius);
    // Two texels more on each side: the filtered lookup and the depth offset reach that far.
    const float reach = glm::length(hi - lo) * 0.5f * scale * texelsPerUnit + 2;
    // The light's projection is orthographic, so w is 1 and no division is needed; -1 to 1 becomes
    // 0 to size.
    const glm::vec2 at = (glm::vec2(centre) * 0.5f + 0.5f) * static_cast<float>(shadowSettings_.size);
    return {at.x - reach, at.y - reach, at.x + reach, at.y + reach};
}

// Brings the map up to date with this frame's casters. It compares them with those drawn last
// time, gathers the changes into one rectangle and redraws just that part. The caller's list is
// filtered on the way: unlit, see-through and non-casting items are removed from it.
void SceneRenderer::RenderShadowMap(std::vector<DrawItem>& casters, RenderStats& stats) {
    // From now on DrawItems may sample the map.
    shadowReady_ = true;
    casters.erase(
        std::remove_if(casters.begin(), casters.end(),
                       [](const DrawItem& d) { return !d.lit || !d.castShadows || d.color.a < 0.999f; }),
        casters.end());

    // The map changes where a caster it holds has gone or moved, and where a new one lies.
    nextCasters_.clear();
    for (const DrawItem& d : casters) nextCasters_.push_back({CasterKey(d), CasterTexels(d)});
    auto byKey = [](const ShadowCaster& a, const ShadowCaster& b) { return a.key < b.key; };
    // Both lists must be in key order for the merge below. The old one still is, because it was
    // sorted here before the swap.
    std::sort(nextCasters_.begin(), nextCasters_.end(), byKey);
    const float side = static_cast<float>(shadowSettings_.size);
    // Starts inside out, as an empty rectangle; if nothing is added, the test before drawing ends
    // the method.
    glm::vec4 dirty(side, side, 0, 0);
    auto add = [&](const glm::vec4& t) {
        dirty = glm::vec4(std::min(dirty.x, t.x), std::min(dirty.y, t.y), std::max(dirty.z, t.z),
                          std::max(dirty.w, t.w));
    };
    if (!shadowValid_) {
        add({0, 0, side, side});
    } else {
        size_t i = 0, j = 0;
        while (i < shadowCasters_.size() || j < nextCasters_.size()) {
            // A key found only in the old list is a caster that went away, so its old rectangle
            // has to be cleared. A moved object has a new key and therefore adds both its old and
            // its new place.
            if (j == nextCasters_.size() ||
                (i < shadowCasters_.size() && shadowCasters_[i].key < nextCasters_[j].key)) {
                add(shadowCasters_[i++].texels);
            } else if (i == shadowCasters_.size() || nextCasters_[j].key < shadowCasters_[i].key) {
                add(nextCasters_[j++].texels);
            } else {
                // Held by both lists: unchanged, nothing to redraw. Equal keys pair off one by
                // one, so removing one of two identical casters is still noticed.
                ++i, ++j;
            }
        }
    }
    // The present casters become the reference for the next call, and the old vector's storage is
    // reused.
    std::swap(shadowCasters_, nextCasters_);
    shadowValid_ = true;
    // Rounded outwards, so a texel touched in part is redrawn, then cut to the map.
    const int x0 = std::max(0, static_cast<int>(std::floor(dirty.x)));
    const int y0 = std::max(0, static_cast<int>(std::floor(dirty.y)));
    const int x1 = std::min(shadowSettings_.size, static_cast<int>(std::ceil(dirty.z)));
    const int y1 = std::min(shadowSettings_.size, static_cast<int>(std::ceil(dirty.w)));
    // Nothing changed, or only outside the map: the stored depths stay as they are and no GL state
    // is touched.
    if (x1 <= x0 || y1 <= y0) return;
    stats.shadowMapRedrawn = static_cast<float>(x1 - x0) * static_cast<float>(y1 - y0) / (side * side);

    // Everything that reaches into the changed rectangle is drawn again there, and only there.
    shadowDraws_.clear();
    // Unchanged casters count as well: the clear below wipes their depth inside the rectangle, and
    // leaving them out would cut holes into their shadows.
    for (const DrawItem& d : casters) {
        const glm::vec4 t = CasterTexels(d);
        if (t.z >= static_cast<float>(x0) && t.x <= static_cast<float>(x1) && t.w >= static_cast<float>(y0) &&
            t.y <= static_cast<float>(y1))
            shadowDraws_.push_back(d);
    }
    // Groups equal meshes so that DrawRuns can draw each kind in one call. Order does not matter
    // for the result, as the depth test keeps the nearest surface.
    std::stable_sort(shadowDraws_.begin(), shadowDraws_.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.mesh < b.mesh; });
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    // The viewport stays the whole map, so the projection is the same as for a full redraw; the
    // scissor alone limits what is written.
    glViewport(0, 0, shadowSettings_.size, shadowSettings_.size);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x0, y0, x1 - x0, y1 - y0);
    // glClear respects both the depth mask and the scissor, so depth writing must be on, and
    // texels outside the rectangle survive.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Without casters the clear is the entire update, as when the last one has left.
    if (!shadowDraws_.empty()) {
        UploadInstances(shadowDraws_);
        glUseProgram(depthProgram_);
        glUniformMatrix4fv(Uniform(depthProgram_, "uLightViewProj"), 1, GL_FALSE,
                           glm::value_ptr(lightViewProj_));
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes the stored depths slightly away from the sun, more on steep surfaces, so that a
        // lit surface does not shade itself in stripes.
        glPolygonOffset(2.0f, 4.0f);
        DrawRuns(shadowDraws_, 0, shadowDraws_.size(), 0, stats);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glBindVertexArray(0);
    }
    glDisable(GL_SCISSOR_TEST);
    // Framebuffer 0 is bound now and the viewport still has the map's size, so the caller has to
    // set both for the scene.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Draws opaque items, then the sky, then the see-through ones, sorting the caller's list in place.
// The target, its viewport and a cleared depth buffer are expected to be set up already.
void SceneRenderer::DrawItems(std::vector<DrawItem>& items, const ViewSetup& view, const Lighting& light,
                              bool sky, RenderStats& stats) {
    if (items.empty()) {
        if (sky) DrawSky(view, light, stats);
        return;
    }
    auto transparent = [](const DrawItem& d) { return d.color.a < 0.999f; };
    // After this, items before split are opaque and those from split on are see-through; the two
    // parts need opposite orders.
    auto split =
        std::stable_partition(items.begin(), items.end(), [&](const DrawItem& d) { return !transparent(d); });
    auto distance = [&](const DrawItem& d) { return glm::distance(glm::vec3(d.model[3]), view.eye); };
    // Near to far within a mesh, large floors last: what lies behind a nearer surface then fails the
    // depth test before it is shaded.
    auto reach = [&](const DrawItem& d) {
        // The distance of the item's origin plus half the diagonal of its three axes. A unit box
        // 10 units away gets 10.9; a box scaled to (20, 1, 20) as a floor gets 19.2 at 5 units,
        // and so is drawn after it.
        return distance(d) + 0.5f * std::sqrt(glm::dot(glm::vec3(d.model[0]), glm::vec3(d.model[0])) +
                                              glm::dot(glm::vec3(d.model[1]), glm::vec3(d.model[1])) +
                                              glm::dot(glm::vec3(d.model[2]), glm::vec3(d.model[2])));
    };
    std::stable_sort(items.begin(), split, [&](const DrawItem& a, const DrawItem& b) {
        // The mesh comes first, then one-sided before two-sided, which are the conditions for a
        // run in DrawRuns; nearness only orders items inside a run.
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        return TwoSided(a) != TwoSided(b) ? TwoSided(b) : reach(a) < reach(b);
    });
    // Blending gives the right colours only from far to near, so distance alone counts here, even
    // if that splits meshes into more runs.
    std::sort(split, items.end(),
              [&](const DrawItem& a, const DrawItem& b) { return distance(a) > distance(b); });

    // Only after both sorts, since DrawRuns finds an item's instance by its position in the list.
    UploadInstances(items);
    stats.meshInstances += static_cast<int>(items.size());

    const glm::mat4 viewProj = view.projection * view.view;
    const glm::vec3 dir = glm::normalize(light.direction);
    // Until a first map has been rendered its texture holds nothing meaningful, so the shaders are
    // told to treat everything as sunlit.
    const bool shadows = light.shadows && shadowReady_;
    const bool water = std::any_of(items.begin(), items.end(),
                                   [](const DrawItem& d) { return d.material == Material::Water; });
    for (GLuint p : {meshProgram_, waterProgram_}) {
        // DrawRuns will not bind the water program when no item is water, so its uniforms can stay
        // stale.
        if (p == waterProgram_ && !water) continue;
        glUseProgram(p);
        glUniformMatrix4fv(Uniform(p, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform3fv(Uniform(p, "uLightDir"), 1, glm::value_ptr(dir));
        glUniform3fv(Uniform(p, "uLightColor"), 1, glm::value_ptr(light.color));
        glUniform3fv(Uniform(p, "uAmbient"), 1, glm::value_ptr(light.ambient));
        glUniform3fv(Uniform(p, "uEye"), 1, glm::value_ptr(view.eye));
        glUniform3fv(Uniform(p, "uFogColor"), 1, glm::value_ptr(light.fogColor));
        glUniform1f(Uniform(p, "uFogDensity"), light.fogDensity);
        glUniform1f(Uniform(p, "uFogTop"), light.fogTop);
        glUniform1f(Uniform(p, "uShadowOn"), shadows ? 1.0f : 0.0f);
        glUniformMatrix4fv(Uniform(p, "uLightViewProj"), 1, GL_FALSE, glm::value_ptr(lightViewProj_));
        if (p == waterProgram_) SetWaves(p, light.time);
    }
    // The units given to the samplers in Init. Unit 0 is made active again, so later texture binds
    // elsewhere do not replace these.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D_ARRAY, materialTextures_);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    glActiveTexture(GL_TEXTURE0);

    const size_t opaque = static_cast<size_t>(split - items.begin());
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    DrawRuns(items, 0, opaque, 0, stats, true);
    // After the opaque items, so covered pixels are not shaded as sky, and before the see-through
    // ones, which have to blend over it.
    if (sky) {
        DrawSky(view, light, stats);
        glEnable(GL_CULL_FACE);
    }
    // Water and glass: blended, behind-first, without hiding what lies further;
    // only their near faces, so a glass box is not tinted twice (a water surface shows both).
    glEnable(GL_BLEND);
    // Alpha is blended with a factor of its own so that an opaque target stays opaque:
    // half-transparent over 1 gives 0.5 + 0.5 = 1, where the colour's factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    DrawRuns(items, opaque, items.size(), 0, stats, true);
    // Has to be on again before the next depth clear, which would otherwise do nothing.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
}

void SceneRenderer::DrawParticles(std::vector<ParticleBatch>& batches, const ViewSetup& view,
                                  RenderStats& stats) {
    if (batches.empty()) return;
    // Far batches first, so nearer effects blend over them. Particles inside a batch are drawn in
    // the order they were given.
    std::sort(batches.begin(), batches.end(),
              [](const ParticleBatch& a, const ParticleBatch& b) { return a.distance > b.distance; });
    glm::mat4 invView = glm::inverse(view.view);
    glUseProgram(particleProgram_);
    glm::mat4 viewProj = view.projection * view.view;
    glUniformMatrix4fv(Uniform(particleProgram_, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    // The first two columns of the inverse view are the camera's right and up axes in world space.
    glUniform3fv(Uniform(particleProgram_, "uRight"), 1, glm::value_ptr(glm::vec3(invView[0])));
    glUniform3fv(Uniform(particleProgram_, "uUp"), 1, glm::value_ptr(glm::vec3(invView[1])));
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    glEnable(GL_DEPTH_TEST);
    // Particles are hidden by the scene but write no depth, so they do not cut each other off at
    // their quads' edges.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    for (const ParticleBatch& b : batches) {
        if (b.particles.empty()) continue;
        // Additive sprites add their colour times alpha and leave what is behind at full strength,
        // so overlaps grow brighter. The others cover by their alpha.
        if (b.additive)
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // One buffer serves every batch: it gets new storage each time, and the pointers set in
        // Init stay valid because they refer to the buffer's name and start at offset 0.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.particles.size() * sizeof(ParticleInstance)),
                     b.particles.data(), GL_STREAM_DRAW);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(b.particles.size()));
        stats.drawCalls++;
        stats.particles += static_cast<int>(b.particles.size());
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

}  // namespace bs::render
