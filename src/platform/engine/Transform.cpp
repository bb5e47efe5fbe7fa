/*
 * Keeps each object's pose relative to its parent and works out world values on demand by walking
 * up the parent chain, so no cached world matrix can go stale. World setters convert into the
 * parent's space and end in the local setters, which store a value and take a new stamp only when
 * it differs. Reparenting keeps the parent pointer and the parent's child list in step.
 */
#include "platform/engine/Transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/engine/Context.h"
#include "platform/engine/GameObject.h"

namespace bs {

// Writing the value it already has is no change: the stamp stays, so the physics world and the
// renderer do not redo a pose that did not move (code often sets a pose every frame).
void Transform::SetLocalPosition(const glm::vec3& p) {
    if (p == localPosition_) return;
    localPosition_ = p;
    Touch();
}

void Transform::SetLocalRotation(const glm::quat& r) {
    // Normalized before the comparison, so a scaled copy of the current rotation is usually no
    // change. The negated quaternion, though the same rotation, still counts as one.
    const glm::quat n = glm::normalize(r);
    if (n == localRotation_) return;
    localRotation_ = n;
    Touch();
}

void Transform::SetLocalScale(const glm::vec3& s) {
    if (s == localScale_) return;
    localScale_ = s;
    Touch();
}

glm::vec3 Transform::LocalEulerAngles() const { return glm::degrees(glm::eulerAngles(localRotation_)); }

void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(glm::quat(glm::radians(degrees))); }

// The parent's whole matrix applies, so its scale stretches the offset: local (1,0,0) under an
// unrotated root at (10,0,0) with scale 2 lands at (12,0,0).
glm::vec3 Transform::Position() const {
    return parent_ ? glm::vec3(parent_->LocalToWorld() * glm::vec4(localPosition_, 1.0f)) : localPosition_;
}

glm::quat Transform::Rotation() const { return parent_ ? parent_->Rotation() * localRotation_ : localRotation_; }

// Multiplies scales per axis and ignores the rotations between levels, so skew from a rotated
// child under an unevenly scaled parent is not represented.
glm::vec3 Transform::LossyScale() const { return parent_ ? parent_->LossyScale() * localScale_ : localScale_; }

glm::vec3 Transform::EulerAngles() const { return glm::degrees(glm::eulerAngles(Rotation())); }

// Inverts what Position() does: world x 12 under a parent at 10 with scale 2 is stored as local 1.
// The parent's matrix must be invertible, so no scale on the chain may be zero.
void Transform::SetPosition(const glm::vec3& p) {
    SetLocalPosition(parent_ ? glm::vec3(parent_->WorldToLocal() * glm::vec4(p, 1.0f)) : p);
}

void Transform::SetRotation(const glm::quat& r) {
    // World rotation is parent * local, so the local part is the parent's inverse applied from the
    // left.
    SetLocalRotation(parent_ ? glm::inverse(parent_->Rotation()) * r : r);
}

void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(glm::quat(glm::radians(degrees))); }

void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& r) {
    SetPosition(p);
    SetRotation(r);
}

glm::vec3 Transform::Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::Right() const { return Rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::Up() const { return Rotation() * glm::vec3(0, 1, 0); }

glm::mat4 Transform::LocalMatrix() const {
    // Read from right to left for a point: scale, then rotate, then translate.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_) * glm::toMat4(localRotation_);
    return glm::scale(m, localScale_);
}

glm::mat4 Transform::LocalToWorld() const {
    return parent_ ? parent_->LocalToWorld() * LocalMatrix() : LocalMatrix();
}

glm::mat4 Transform::WorldToLocal() const { return glm::inverse(LocalToWorld()); }

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const { return glm::vec3(LocalToWorld() * glm::vec4(p, 1)); }

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
    return glm::vec3(WorldToLocal() * glm::vec4(p, 1));
}

// Only rotation applies, so the length of the direction survives whatever the scale.
glm::vec3 Transform::TransformDirection(const glm::vec3& d) const { return Rotation() * d; }

glm::vec3 Transform::InverseTransformDirection(const glm::vec3& d) const { return glm::inverse(Rotation()) * d; }

void Transform::Rotate(const glm::vec3& degrees) {
    // Multiplying on the right turns about the object's own axes; on the left it would turn about
    // the parent's.
    SetLocalRotation(localRotation_ * glm::quat(glm::radians(degrees)));
}

void Transform::LookAt(const glm::vec3& worldTarget, const glm::vec3& up) {
    glm::vec3 dir = worldTarget - Position();
    // A target at the object's own position gives no direction to normalize; the rotation stays as
    // it is.
    if (glm::length(dir) < 1e-6f) return;
    dir = glm::normalize(dir);
    // With up within about 0.8 degrees of the view line, the cross product behind the look
    // rotation nearly vanishes, so z takes its place.
    glm::vec3 u = std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f ? glm::vec3(0, 0, 1) : up;
    SetRotation(glm::quatLookAtLH(dir, u));
}

void Transform::SetParent(Transform* parent, bool keepWorldPose) {
    if (parent == parent_ || parent == this) return;
    if (parent && parent->IsChildOf(*this)) return;  // would make a cycle
    // Read before relinking, because the world getters go through parent_.
    glm::vec3 pos = Position();
    glm::quat rot = Rotation();
    glm::vec3 scale = LossyScale();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (keepWorldPose) {
        SetPosition(pos);
        SetRotation(rot);
        // Divides out the new parent's scale per axis: world scale 6 under a parent of 2 becomes
        // local 3. A zero axis cannot be divided by and takes the world scale unchanged.
        glm::vec3 ps = parent_ ? parent_->LossyScale() : glm::vec3(1.0f);
        SetLocalScale(glm::vec3(ps.x != 0 ? scale.x / ps.x : scale.x, ps.y != 0 ? scale.y / ps.y : scale.y,
                                ps.z != 0 ? scale.z / ps.z : scale.z));
    }
    // Needed even when the setters saw no difference: equal local values under another parent can
    // mean another world pose.
    Touch();
    // Called last, so the owner sees the finished link and pose.
    owner_.OnParentChanged();
}

Transform* Transform::Child(int index) const {
    return index >= 0 && index < ChildCount() ? children_[static_cast<size_t>(index)] : nullptr;
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        // After the last part the rest becomes empty and ends the loop; "A/B/" therefore finds the
        // same object as "A/B", and an empty path returns this transform.
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        const Transform* next = nullptr;
        // The first child of that name wins and there is no backtracking: with two children "A",
        // "A/B" searches only the first one.
        for (const Transform* c : cur->children_) {
            if (c->owner_.Name() == part) {
                next = c;
                break;
            }
        }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

// Starts at this transform, so it counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

int Transform::SiblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    // Clamped after the removal, so the index counts among the other siblings: in A, B, C, moving
    // A to 5 clamps to 2 and gives B, C, A.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

// Takes no new stamp and keeps the local values, so the world pose is not preserved as it is by
// SetParent.
void Transform::Unlink() {
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    parent_ = nullptr;
}

// Stamps come from one counter per client, so the newest along a chain is new
// after any change anywhere on it.
void Transform::Touch() { stamp_ = owner_.Ctx().NextStamp(); }

unsigned long long Transform::ChangeStamp() const {
    unsigned long long newest = 0;
    for (const Transform* t = this; t; t = t->parent_) newest = std::max(newest, t->stamp_);
    return newest;
}

}  // namespace bs
