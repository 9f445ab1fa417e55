/*
 * Keeps fingers pressed on this control in the touch helper's ActiveIgnoreTouches list until they
 * lift. The list is shared, so held_ records which entries came from here, and OnDisabled removes
 * just those.
 */
#include "fpskit/input/kx_TouchBloquer.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "fpskit/input/kx_TouchHelper.h"

void kx_TouchBloquer::Reflect(fps::TypeBuilder<kx_TouchBloquer>&) {}

void kx_TouchBloquer::OnCreate() {
    GetWorld().System<fps::PointerEvents>();
}

void kx_TouchBloquer::OnPointerDown(const fps::PointerEventData& data) {
    fps::Log::Info("kx_TouchBloquer OnPointerDown");
    kx_TouchHelper* helper = kx_TouchHelper::Instance();
    if (!helper) return;
    auto& list = helper->ActiveIgnoreTouches;
    // An id already listed is not added to held_ either, so disabling this control does not remove
    // an entry it did not make.
    if (std::find(list.begin(), list.end(), data.pointerId) != list.end()) {
        fps::Log::Warning("Touch " + std::to_string(data.pointerId) +
                          " is already in the list of active touches to ignore!");
        return;
    }
    list.push_back(data.pointerId);
    held_.push_back(data.pointerId);
}

void kx_TouchBloquer::OnPointerUp(const fps::PointerEventData& data) {
    fps::Log::Info("kx_TouchBloquer OnPointerUp");
    // Done before the helper check, so the finger is forgotten here even when no helper exists.
    std::erase(held_, data.pointerId);
    kx_TouchHelper* helper = kx_TouchHelper::Instance();
    if (!helper) return;
    auto& list = helper->ActiveIgnoreTouches;
    auto it = std::find(list.begin(), list.end(), data.pointerId);
    if (it == list.end()) {
        fps::Log::Warning("Touch " + std::to_string(data.pointerId) +
                          " is not in the list of active touches to ignore!");
        return;
    }
    list.erase(it);
}

// Erases by value, so an id already gone from the list is no problem.
void kx_TouchBloquer::OnDisabled() {
    if (kx_TouchHelper* helper = kx_TouchHelper::Instance())
        for (int id : held_)
            std::erase(helper->ActiveIgnoreTouches, id);
    held_.clear();
}
