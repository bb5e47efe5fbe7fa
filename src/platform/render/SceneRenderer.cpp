#include "platform/render/SceneRenderer.h"

#include <algorithm>
#include <cstddef>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/render/GlUtil.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderStats.h"

namespace bs::render {

namespace {

const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
layout(location = 6) in vec4 iColor;
layout(location = 7) in float iLit;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec4 vColor;
out float vLit;
void main() {
    mat4 m = mat4(iM0, iM1, iM2, iM3);
    vNormal = mat3(m) * aNormal;
    vColor = iColor;
    vLit = iLit;
    gl_Position = uViewProj * (m * vec4(aPos, 1.0));
}
)";

const char* kMeshFs = R"(
in vec3 vNormal;
in vec4 vColor;
in float vLit;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, -uLightDir), 0.0);
    // A little more light from the sky than from the ground.
    vec3 ambient = uAmbient * (0.85 + 0.15 * n.y);
    vec3 lit = vColor.rgb * (ambient + uLightColor * diffuse);
    fragColor = vec4(mix(vColor.rgb, lit, vLit), vColor.a);
}
)";

const char* kSkyVs = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFs = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uEye;
uniform vec3 uSunDir;
out vec4 fragColor;
void main() {
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uEye);
    vec3 zenith = vec3(0.25, 0.48, 0.86);
    vec3 horizon = vec3(0.72, 0.84, 0.95);
    vec3 ground = vec3(0.42, 0.45, 0.48);
    vec3 c = dir.y >= 0.0 ? mix(horizon, zenith, sqrt(dir.y)) : mix(horizon, ground, min(-dir.y * 4.0, 1.0));
    float sun = pow(max(dot(dir, uSunDir), 0.0), 400.0);
    fragColor = vec4(c + vec3(1.0, 0.95, 0.8) * sun, 1.0);
}
)";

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

const char* kParticleFs = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float a = clamp(1.0 - length(vUv), 0.0, 1.0);
    fragColor = vec4(vColor.rgb, vColor.a * a * a * (3.0 - 2.0 * a));
}
)";

GLint Uniform(GLuint program, const char* name) {
    return glGetUniformLocation(program, name);
}

}  // namespace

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
    for (GLuint p : {meshProgram_, skyProgram_, particleProgram_})
        if (p) glDeleteProgram(p);
}

bool SceneRenderer::Init(std::string& error) {
    meshProgram_ = CompileProgram(kMeshVs, kMeshFs, error);
    skyProgram_ = meshProgram_ ? CompileProgram(kSkyVs, kSkyFs, error) : 0;
    particleProgram_ = skyProgram_ ? CompileProgram(kParticleVs, kParticleFs, error) : 0;
    if (!particleProgram_) return false;

    glGenBuffers(1, &instanceVbo_);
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
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        for (GLuint loc = 2; loc <= 7; ++loc) {
            glEnableVertexAttribArray(loc);
            glVertexAttribDivisor(loc, 1);
        }
    }

    glGenVertexArrays(1, &skyVao_);

    glGenVertexArrays(1, &particleVao_);
    glBindVertexArray(particleVao_);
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
        glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                              reinterpret_cast<void*>((loc - 1) * sizeof(glm::vec4)));
    }
    glBindVertexArray(0);
    return true;
}

void SceneRenderer::DrawSky(const ViewSetup& view, const Lighting& light, RenderStats& stats) {
    // At the far plane, behind everything drawn.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(skyProgram_);
    glm::mat4 inv = glm::inverse(view.projection * view.view);
    glUniformMatrix4fv(Uniform(skyProgram_, "uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3fv(Uniform(skyProgram_, "uEye"), 1, glm::value_ptr(view.eye));
    glm::vec3 sun = -glm::normalize(light.direction);
    glUniform3fv(Uniform(skyProgram_, "uSunDir"), 1, glm::value_ptr(sun));
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    stats.drawCalls++;
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

// Points the instance attributes of the bound mesh at instance `first` of the buffer.
void SceneRenderer::PointInstances(size_t first) const {
    const size_t stride = sizeof(Instance);
    auto at = [&](size_t offset) { return reinterpret_cast<void*>(first * stride + offset); };
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, stride, at(c * sizeof(glm::vec4)));
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, color)));
    glVertexAttribPointer(7, 1, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, lit)));
}

void SceneRenderer::DrawRuns(const std::vector<DrawItem>& items, size_t begin, size_t end,
                             size_t instanceBase, RenderStats& stats) {
    for (size_t i = begin; i < end;) {
        size_t j = i;
        while (j < end && items[j].mesh == items[i].mesh) ++j;
        const GpuMesh& m = meshes_[static_cast<int>(items[i].mesh)];
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        PointInstances(instanceBase + i);
        glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(j - i));
        stats.drawCalls++;
        i = j;
    }
}

void SceneRenderer::DrawItems(std::vector<DrawItem>& items, const ViewSetup& view, const Lighting& light,
                              bool sky, RenderStats& stats) {
    if (items.empty()) {
        if (sky) DrawSky(view, light, stats);
        return;
    }
    auto transparent = [](const DrawItem& d) { return d.color.a < 0.999f; };
    auto split =
        std::stable_partition(items.begin(), items.end(), [&](const DrawItem& d) { return !transparent(d); });
    std::stable_sort(items.begin(), split,
                     [](const DrawItem& a, const DrawItem& b) { return a.mesh < b.mesh; });
    auto distance = [&](const DrawItem& d) { return glm::distance(glm::vec3(d.model[3]), view.eye); };
    std::sort(split, items.end(),
              [&](const DrawItem& a, const DrawItem& b) { return distance(a) > distance(b); });

    instances_.clear();
    instances_.reserve(items.size());
    for (const DrawItem& d : items) instances_.push_back({d.model, d.color, d.lit ? 1.0f : 0.0f});
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)),
                 instances_.data(), GL_STREAM_DRAW);
    stats.meshInstances += static_cast<int>(items.size());

    glUseProgram(meshProgram_);
    glm::mat4 viewProj = view.projection * view.view;
    glUniformMatrix4fv(Uniform(meshProgram_, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glm::vec3 dir = glm::normalize(light.direction);
    glUniform3fv(Uniform(meshProgram_, "uLightDir"), 1, glm::value_ptr(dir));
    glUniform3fv(Uniform(meshProgram_, "uLightColor"), 1, glm::value_ptr(light.color));
    glUniform3fv(Uniform(meshProgram_, "uAmbient"), 1, glm::value_ptr(light.ambient));

    const size_t opaque = static_cast<size_t>(split - items.begin());
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    DrawRuns(items, 0, opaque, 0, stats);
    if (sky) {
        DrawSky(view, light, stats);
        glUseProgram(meshProgram_);
        glEnable(GL_CULL_FACE);
    }
    // Water and glass: blended, behind-first, without hiding what lies further;
    // only their near faces, so a water box is not tinted twice.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    DrawRuns(items, opaque, items.size(), 0, stats);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
}

void SceneRenderer::DrawParticles(std::vector<ParticleBatch>& batches, const ViewSetup& view,
                                  RenderStats& stats) {
    if (batches.empty()) return;
    std::sort(batches.begin(), batches.end(),
              [](const ParticleBatch& a, const ParticleBatch& b) { return a.distance > b.distance; });
    glm::mat4 invView = glm::inverse(view.view);
    glUseProgram(particleProgram_);
    glm::mat4 viewProj = view.projection * view.view;
    glUniformMatrix4fv(Uniform(particleProgram_, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(Uniform(particleProgram_, "uRight"), 1, glm::value_ptr(glm::vec3(invView[0])));
    glUniform3fv(Uniform(particleProgram_, "uUp"), 1, glm::value_ptr(glm::vec3(invView[1])));
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    for (const ParticleBatch& b : batches) {
        if (b.particles.empty()) continue;
        if (b.additive)
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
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
