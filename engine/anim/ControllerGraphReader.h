#pragma once

#include <initializer_list>
#include <nlohmann/json_fwd.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/AnimatorController.h"

namespace fps {

struct ModelData;
class LoadContext;

// Reads one controller graph from content. It fails at the position of the
// first bad entry: clips must resolve, parameters must exist with a kind that
// fits their use, transitions must name a state of their layer and mask bones
// must be in a model of the controller.
class ControllerGraphReader {
public:
    ControllerGraphReader(ControllerGraph& g, LoadContext& c) : g_(g), c_(c) {}

    bool Read(const nlohmann::json& j);

private:
    ControllerGraph& g_;
    LoadContext& c_;
    std::string model_;
    std::set<const ModelData*> models_;
    std::vector<std::pair<std::string, int>> aliases_;

    bool CheckKeys(const nlohmann::json& j, std::initializer_list<const char*> keys);
    bool Model(const nlohmann::json& j);
    bool Aliases(const nlohmann::json& j);
    bool Parameters(const nlohmann::json& j);
    bool ClipByPath(const std::string& text, int& index);
    bool ClipByName(const nlohmann::json& j, int& index);
    bool Parameter(const nlohmann::json& j);
    // A parameter by name that must be of one of the given kinds.
    bool ParameterRef(const nlohmann::json& j, std::initializer_list<ParameterKind> kinds,
                      int& index);
    bool MaskBone(const std::string& name);
    bool LayerStates(const nlohmann::json& j);
    bool State(const nlohmann::json& j, ControllerState& s);
    bool BlendTree(const nlohmann::json& j, ControllerState& s);
    bool BlendChildAt(const nlohmann::json& j, ControllerState& s);
    bool LayerTransitions(const nlohmann::json& j, ControllerLayer& layer);
    bool Transitions(const nlohmann::json& j, const ControllerLayer& layer,
                     std::vector<ControllerTransition>& out);
    bool Transition(const nlohmann::json& t, const ControllerLayer& layer,
                    ControllerTransition& tr);
    bool Condition(const nlohmann::json& j, TransitionCondition& cond);
};

}  // namespace fps
