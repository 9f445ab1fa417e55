/*
 * Turns the JSON of an animator controller into a ControllerGraph, checking it on the way. Names
 * of clips, parameters and states become indices, which the animator later uses without range
 * checks, so a bad reference has to be refused here. Clips and parameters are read before the
 * layers that name them, and states before transitions. Each step pushes its key or position on
 * the load context and pops it on success; a failure returns without popping, which leaves the
 * path at the faulty item.
 */
#include "engine/anim/ControllerGraphReader.h"

#include <nlohmann/json.hpp>

#include "engine/anim/ModelLibrary.h"
#include "engine/core/LoadContext.h"

namespace fps {

using json = nlohmann::json;

bool FieldCodec<ControllerGraph>::Read(const nlohmann::json& j, ControllerGraph& v,
                                       LoadContext& c) {
    // Starts from an empty graph, so nothing of an earlier value is mixed in. After a failure `v`
    // may be partly filled and should not be used.
    v = ControllerGraph{};
    ControllerGraphReader reader(v, c);
    return reader.Read(j);
}

bool ControllerGraphReader::Read(const json& j) {
    if (!j.is_object()) return c_.Fail("expected a controller graph object");
    if (!CheckKeys(j, {"model", "clips", "parameters", "layers"})) return false;
    // The order matters: clip aliases and parameters must be known before states refer to them,
    // and the default model before bare clip names are completed.
    if (!Model(j) || !Aliases(j) || !Parameters(j)) return false;
    if (!j.contains("layers") || !j["layers"].is_array() || j["layers"].empty())
        return c_.Fail("a controller needs a list of at least one layer");
    c_.Push("layers");
    // States first, so transitions anywhere can name any state of their layer.
    for (std::size_t i = 0; i < j["layers"].size(); ++i) {
        c_.Push(i);
        if (!LayerStates(j["layers"][i])) return false;
        c_.Pop();
    }
    for (std::size_t i = 0; i < j["layers"].size(); ++i) {
        c_.Push(i);
        // Position i in the JSON matches `g_.layers[i]` because LayerStates appends exactly one
        // layer each time it succeeds.
        if (!LayerTransitions(j["layers"][i], g_.layers[i])) return false;
        c_.Pop();
    }
    c_.Pop();
    return true;
}

// Refusing unknown keys turns a misspelt optional setting into an error; otherwise its default
// would quietly apply. `j` must be an object.
bool ControllerGraphReader::CheckKeys(const json& j, std::initializer_list<const char*> keys) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (const char* k : keys)
            known = known || it.key() == k;
        if (!known) {
            c_.Push(it.key());
            return c_.Fail("unknown key '" + it.key() + "'");
        }
    }
    return true;
}

// The model is optional. It completes clip names given without a path, and its nodes count as
// known bones for layer masks.
bool ControllerGraphReader::Model(const json& j) {
    if (!j.contains("model")) return true;
    c_.Push("model");
    if (!j["model"].is_string()) return c_.Fail("expected a model path");
    model_ = j["model"].get<std::string>();
    LoadError e;
    auto m = Models().Load(model_, e);
    if (!m) return c_.Fail("model '" + model_ + "': " + e.reason);
    models_.insert(m.get());
    c_.Pop();
    return true;
}

bool ControllerGraphReader::Aliases(const json& j) {
    if (!j.contains("clips")) return true;
    c_.Push("clips");
    if (!j["clips"].is_object()) return c_.Fail("expected {alias: \"model#clip\"}");
    for (auto it = j["clips"].begin(); it != j["clips"].end(); ++it) {
        c_.Push(it.key());
        if (!it->is_string()) return c_.Fail("expected \"model#clip\"");
        int index = -1;
        if (!ClipByPath(it->get<std::string>(), index)) return false;
        // An alias maps to an index in the clip list, so two aliases of one path share a clip.
        aliases_.push_back({it.key(), index});
        c_.Pop();
    }
    c_.Pop();
    return true;
}

bool ControllerGraphReader::Parameters(const json& j) {
    if (!j.contains("parameters")) return true;
    c_.Push("parameters");
    if (!j["parameters"].is_array()) return c_.Fail("expected a list of parameters");
    for (std::size_t i = 0; i < j["parameters"].size(); ++i) {
        c_.Push(i);
        if (!Parameter(j["parameters"][i])) return false;
        c_.Pop();
    }
    c_.Pop();
    return true;
}

// Finds or adds the clip with this exact path text. States that use the same clip get the same
// index, so the list holds it once.
bool ControllerGraphReader::ClipByPath(const std::string& text, int& index) {
    // The comma expression stores the index and then returns true.
    for (std::size_t i = 0; i < g_.clips.size(); ++i)
        if (g_.clips[i].path == text) return index = static_cast<int>(i), true;
    ClipRef ref;
    std::string reason;
    if (!ClipRef::Resolve(text, ref, reason)) return c_.Fail(reason);
    // Has to come before the move below, which hands the model pointer over to the graph's list.
    models_.insert(ref.model.get());
    g_.clips.push_back(std::move(ref));
    index = static_cast<int>(g_.clips.size()) - 1;
    return true;
}

// Tries an alias first, then a full "model#clip" path, then the controller's own model. With the
// model "models/rifle.gltf", the bare name "Fire" becomes "models/rifle.gltf#Fire".
bool ControllerGraphReader::ClipByName(const json& j, int& index) {
    if (!j.is_string()) return c_.Fail("expected a clip name");
    std::string name = j.get<std::string>();
    for (const auto& [alias, i] : aliases_)
        if (alias == name) return index = i, true;
    if (name.find('#') != std::string::npos) return ClipByPath(name, index);
    if (model_.empty())
        return c_.Fail("clip '" + name + "' is no alias, and the controller names no model");
    return ClipByPath(model_ + "#" + name, index);
}

bool ControllerGraphReader::Parameter(const json& j) {
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string() || !j.contains("type") ||
        !j["type"].is_string())
        return c_.Fail("a parameter needs a name and a type");
    if (!CheckKeys(j, {"name", "type", "default"})) return false;
    ControllerParameter p;
    p.name = j["name"].get<std::string>();
    p.hash = AnimatorHash(p.name);
    // Hashes are compared, not names, because the animator looks parameters up by hash. Two
    // different names with the same hash are refused too, as the lookup could not tell them apart.
    for (const auto& q : g_.parameters)
        if (q.hash == p.hash) return c_.Fail("parameter '" + p.name + "' is defined twice");
    std::string type = j["type"].get<std::string>();
    if (type == "float")
        p.kind = ParameterKind::Float;
    else if (type == "int")
        p.kind = ParameterKind::Int;
    else if (type == "bool")
        p.kind = ParameterKind::Bool;
    else if (type == "trigger")
        p.kind = ParameterKind::Trigger;
    else {
        c_.Push("type");
        return c_.Fail("unknown parameter type '" + type + "' (float, int, bool, trigger)");
    }
    // A default must fit the kind: a Float takes any number, an Int refuses 1.5 and also 1.0, and
    // a Trigger takes a boolean, so it can start out set.
    if (j.contains("default")) {
        c_.Push("default");
        const json& d = j["default"];
        if (p.kind == ParameterKind::Float && d.is_number())
            p.defaultFloat = d.get<float>();
        else if (p.kind == ParameterKind::Int && d.is_number_integer())
            p.defaultInt = d.get<int>();
        else if ((p.kind == ParameterKind::Bool || p.kind == ParameterKind::Trigger) &&
                 d.is_boolean())
            p.defaultBool = d.get<bool>();
        else
            return c_.Fail(std::string("the default does not fit a ") + ParameterKindName(p.kind));
        c_.Pop();
    }
    g_.parameters.push_back(std::move(p));
    return true;
}

// Turns a parameter name into its index and requires one of the given kinds. The animator indexes
// its values with the result directly, so both checks must pass before the index is used.
bool ControllerGraphReader::ParameterRef(const json& j, std::initializer_list<ParameterKind> kinds,
                                         int& index) {
    if (!j.is_string()) return c_.Fail("expected a parameter name");
    std::string name = j.get<std::string>();
    index = -1;
    for (std::size_t i = 0; i < g_.parameters.size(); ++i)
        if (g_.parameters[i].name == name) index = static_cast<int>(i);
    if (index < 0) return c_.Fail("no parameter named '" + name + "'");
    for (ParameterKind k : kinds)
        if (g_.parameters[index].kind == k) return true;
    // Lists the accepted kinds for the message, as in "float or int".
    std::string wanted;
    for (ParameterKind k : kinds)
        wanted += (wanted.empty() ? "" : " or ") + std::string(ParameterKindName(k));
    return c_.Fail("parameter '" + name + "' is a " + ParameterKindName(g_.parameters[index].kind) +
                   ", expected a " + wanted);
}

// Searches the models met so far: the controller's own, those of the aliases and those used by
// earlier layers. A layer's mask is read before its states, so a model first named in those states
// does not count yet.
bool ControllerGraphReader::MaskBone(const std::string& name) {
    for (const ModelData* m : models_)
        if (m->FindNode(name) >= 0) return true;
    return false;
}

// Reads all of a layer but its transitions, into a local that joins the graph when complete.
// States keep their JSON order, which LayerTransitions relies on.
bool ControllerGraphReader::LayerStates(const json& j) {
    if (!j.is_object()) return c_.Fail("expected a layer object");
    if (!CheckKeys(j, {"name", "weight", "blending", "mask", "defaultState", "states", "anyState"}))
        return false;
    ControllerLayer layer;
    if (!j.contains("name") || !j["name"].is_string()) return c_.Fail("a layer needs a name");
    layer.name = j["name"].get<std::string>();
    layer.hash = AnimatorHash(layer.name);
    if (j.contains("weight")) {
        c_.Push("weight");
        // The type test comes first, since converting a value that is not a number would throw.
        if (!j["weight"].is_number() || j["weight"].get<float>() < 0 ||
            j["weight"].get<float>() > 1)
            return c_.Fail("a layer weight lies in [0, 1]");
        layer.defaultWeight = j["weight"].get<float>();
        c_.Pop();
    }
    if (j.contains("blending")) {
        c_.Push("blending");
        // A value that is not a string becomes empty text and so ends in the same error as an
        // unknown word.
        std::string b = j["blending"].is_string() ? j["blending"].get<std::string>() : "";
        if (b == "override")
            layer.blending = LayerBlending::Override;
        else if (b == "additive")
            layer.blending = LayerBlending::Additive;
        else
            return c_.Fail("blending is \"override\" or \"additive\"");
        c_.Pop();
    }
    if (j.contains("mask")) {
        c_.Push("mask");
        if (!j["mask"].is_array()) return c_.Fail("expected a list of bone names");
        for (std::size_t i = 0; i < j["mask"].size(); ++i) {
            c_.Push(i);
            if (!j["mask"][i].is_string()) return c_.Fail("expected a bone name");
            std::string bone = j["mask"][i].get<std::string>();
            if (!MaskBone(bone))
                return c_.Fail("bone '" + bone + "' is in no model of this controller");
            layer.mask.push_back(bone);
            c_.Pop();
        }
        c_.Pop();
    }
    if (!j.contains("states") || !j["states"].is_array() || j["states"].empty())
        return c_.Fail("a layer needs a list of at least one state");
    c_.Push("states");
    for (std::size_t i = 0; i < j["states"].size(); ++i) {
        c_.Push(i);
        ControllerState s;
        if (!State(j["states"][i], s)) return false;
        // Transitions and play requests find states by hash, so a hash may occur just once per
        // layer. Another layer may reuse the name.
        if (layer.FindState(s.hash) >= 0)
            return c_.Fail("state '" + s.name + "' is defined twice in its layer");
        layer.states.push_back(std::move(s));
        c_.Pop();
    }
    c_.Pop();
    // Resolved after the states, since it is stored as an index into them. When the key is absent,
    // the layer keeps its built-in default.
    if (j.contains("defaultState")) {
        c_.Push("defaultState");
        if (!j["defaultState"].is_string()) return c_.Fail("expected a state name");
        std::string name = j["defaultState"].get<std::string>();
        layer.defaultState = layer.FindState(AnimatorHash(name));
        if (layer.defaultState < 0) return c_.Fail("no state named '" + name + "'");
        c_.Pop();
    }
    g_.layers.push_back(std::move(layer));
    return true;
}

bool ControllerGraphReader::State(const json& j, ControllerState& s) {
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string())
        return c_.Fail("a state needs a name");
    // "transitions" is accepted here but read in the second round, when the layer's states are all
    // known.
    if (!CheckKeys(j,
                   {"name", "clip", "blendTree", "speed", "speedParameter", "loop", "transitions"}))
        return false;
    s.name = j["name"].get<std::string>();
    s.hash = AnimatorHash(s.name);
    // The two tests are equal when both keys are present or both are missing, so one comparison
    // refuses both cases.
    if (j.contains("clip") == j.contains("blendTree"))
        return c_.Fail("a state has either a clip or a blend tree");
    if (j.contains("clip")) {
        c_.Push("clip");
        // The state's kind is left as it was; BlendTree is what changes it.
        if (!ClipByName(j["clip"], s.clip)) return false;
        c_.Pop();
    } else {
        c_.Push("blendTree");
        if (!BlendTree(j["blendTree"], s)) return false;
        c_.Pop();
    }
    if (j.contains("speed")) {
        c_.Push("speed");
        if (!j["speed"].is_number()) return c_.Fail("expected a number");
        s.speed = j["speed"].get<float>();
        c_.Pop();
    }
    if (j.contains("speedParameter")) {
        c_.Push("speedParameter");
        // The index stays at its initial value when the key is absent. StateSpeed multiplies by
        // the parameter just for indices of 0 and up.
        if (!ParameterRef(j["speedParameter"], {ParameterKind::Float}, s.speedParameter))
            return false;
        c_.Pop();
    }
    if (j.contains("loop")) {
        c_.Push("loop");
        if (!j["loop"].is_boolean()) return c_.Fail("expected true or false");
        s.loop = j["loop"].get<bool>();
        c_.Pop();
    }
    return true;
}

bool ControllerGraphReader::BlendTree(const json& j, ControllerState& s) {
    if (!j.is_object()) return c_.Fail("expected a blend tree object");
    if (!CheckKeys(j, {"type", "parameter", "parameterY", "children"})) return false;
    std::string type =
        j.contains("type") && j["type"].is_string() ? j["type"].get<std::string>() : "";
    // The kind is set first because it decides whether parameterY is needed and which fields each
    // child must have.
    if (type == "1D")
        s.kind = MotionKind::Blend1D;
    else if (type == "2D")
        s.kind = MotionKind::Blend2D;
    else {
        c_.Push("type");
        return c_.Fail("a blend tree's type is \"1D\" or \"2D\"");
    }
    if (!j.contains("parameter")) return c_.Fail("a blend tree needs a parameter");
    c_.Push("parameter");
    if (!ParameterRef(j["parameter"], {ParameterKind::Float}, s.blendParameter)) return false;
    c_.Pop();
    // A 1D tree may carry a parameterY without an error, but it is not read.
    if (s.kind == MotionKind::Blend2D) {
        if (!j.contains("parameterY")) return c_.Fail("a 2D blend tree needs a parameterY");
        c_.Push("parameterY");
        if (!ParameterRef(j["parameterY"], {ParameterKind::Float}, s.blendParameterY)) return false;
        c_.Pop();
    }
    // At least one child is required because the pass reads the strongest child without testing
    // for an empty list.
    if (!j.contains("children") || !j["children"].is_array() || j["children"].empty())
        return c_.Fail("a blend tree needs a list of at least one child");
    c_.Push("children");
    for (std::size_t i = 0; i < j["children"].size(); ++i) {
        c_.Push(i);
        if (!BlendChildAt(j["children"][i], s)) return false;
        c_.Pop();
    }
    c_.Pop();
    return true;
}

bool ControllerGraphReader::BlendChildAt(const json& cj, ControllerState& s) {
    if (!cj.is_object() || !cj.contains("clip")) return c_.Fail("a child needs a clip");
    if (!CheckKeys(cj, {"clip", "threshold", "position", "speed"})) return false;
    BlendChild child;
    c_.Push("clip");
    if (!ClipByName(cj["clip"], child.clip)) return false;
    c_.Pop();
    if (s.kind == MotionKind::Blend1D) {
        if (!cj.contains("threshold") || !cj["threshold"].is_number())
            return c_.Fail("a 1D child needs a threshold");
        child.threshold = cj["threshold"].get<float>();
        // BlendWeights divides by the gap between neighbouring thresholds and walks them in order.
        // Thresholds 0, 2, 2 are refused, as the last gap would be zero.
        if (!s.children.empty() && child.threshold <= s.children.back().threshold)
            return c_.Fail("1D thresholds must increase");
    } else {
        // The null pointer lets one test cover a missing position and a malformed one. The length
        // is checked before the elements are read.
        const json* p = cj.contains("position") ? &cj["position"] : nullptr;
        if (!p || !p->is_array() || p->size() != 2 || !(*p)[0].is_number() || !(*p)[1].is_number())
            return c_.Fail("a 2D child needs a position [x, y]");
        child.position = {(*p)[0].get<float>(), (*p)[1].get<float>()};
    }
    // The child's speed goes into the state's length; the sampling of the clip does not use it.
    if (cj.contains("speed")) {
        if (!cj["speed"].is_number()) return c_.Fail("expected a number for speed");
        child.speed = cj["speed"].get<float>();
    }
    s.children.push_back(child);
    return true;
}

// Second round over the same JSON. LayerStates has already checked the shape of the layer and its
// states, so just the transition lists still need checking.
bool ControllerGraphReader::LayerTransitions(const json& j, ControllerLayer& layer) {
    c_.Push("states");
    for (std::size_t i = 0; i < j["states"].size(); ++i) {
        const json& sj = j["states"][i];
        if (!sj.contains("transitions")) continue;
        c_.Push(i);
        c_.Push("transitions");
        // JSON position i and `layer.states[i]` are the same state, as the states were appended in
        // order.
        if (!Transitions(sj["transitions"], layer, layer.states[i].transitions)) return false;
        c_.Pop();
        c_.Pop();
    }
    c_.Pop();
    if (j.contains("anyState")) {
        c_.Push("anyState");
        if (!Transitions(j["anyState"], layer, layer.anyStateTransitions)) return false;
        c_.Pop();
    }
    return true;
}

bool ControllerGraphReader::Transitions(const json& j, const ControllerLayer& layer,
                                        std::vector<ControllerTransition>& out) {
    if (!j.is_array()) return c_.Fail("expected a list of transitions");
    for (std::size_t i = 0; i < j.size(); ++i) {
        c_.Push(i);
        ControllerTransition tr;
        if (!Transition(j[i], layer, tr)) return false;
        // The order is kept because it is the priority: the first transition whose conditions hold
        // is the one taken.
        out.push_back(std::move(tr));
        c_.Pop();
    }
    return true;
}

bool ControllerGraphReader::Transition(const json& t, const ControllerLayer& layer,
                                       ControllerTransition& tr) {
    if (!t.is_object() || !t.contains("to") || !t["to"].is_string())
        return c_.Fail("a transition needs a destination state (\"to\")");
    if (!CheckKeys(t, {"to", "conditions", "exitTime", "duration", "fixedDuration", "offset",
                       "interruption"}))
        return false;
    std::string to = t["to"].get<std::string>();
    // The destination is looked up in the same layer, so a transition cannot lead into another
    // one.
    tr.destination = layer.FindState(AnimatorHash(to));
    if (tr.destination < 0) {
        c_.Push("to");
        return c_.Fail("no state named '" + to + "' in layer '" + layer.name + "'");
    }
    if (t.contains("exitTime")) {
        if (!t["exitTime"].is_number() || t["exitTime"].get<float>() < 0)
            return c_.Fail("exitTime is a normalised time of at least 0");
        // The presence of the key turns the exit time on, so 0 is a real value that holds from the
        // start. Values above 1 are allowed: 2.5 waits for two and a half rounds of a looping
        // state.
        tr.hasExitTime = true;
        tr.exitTime = t["exitTime"].get<float>();
    }
    if (t.contains("duration")) {
        if (!t["duration"].is_number() || t["duration"].get<float>() < 0)
            return c_.Fail("duration is at least 0");
        // Read as seconds or as a fraction of the source state's length, depending on
        // fixedDuration. A duration of 0 is a cut with no fade.
        tr.duration = t["duration"].get<float>();
    }
    if (t.contains("fixedDuration")) {
        if (!t["fixedDuration"].is_boolean()) return c_.Fail("expected true or false");
        tr.fixedDuration = t["fixedDuration"].get<bool>();
    }
    if (t.contains("offset")) {
        if (!t["offset"].is_number()) return c_.Fail("expected a number for offset");
        tr.offset = t["offset"].get<float>();
    }
    if (t.contains("interruption")) {
        // Text that is neither word, or a value that is not text, is refused; "none" leaves the
        // flag at its default.
        std::string s = t["interruption"].is_string() ? t["interruption"].get<std::string>() : "";
        if (s == "next")
            tr.interruptibleByNext = true;
        else if (s != "none")
            return c_.Fail("interruption is \"none\" or \"next\"");
    }
    if (t.contains("conditions")) {
        c_.Push("conditions");
        if (!t["conditions"].is_array()) return c_.Fail("expected a list of conditions");
        for (std::size_t k = 0; k < t["conditions"].size(); ++k) {
            c_.Push(k);
            TransitionCondition cond;
            if (!Condition(t["conditions"][k], cond)) return false;
            tr.conditions.push_back(cond);
            c_.Pop();
        }
        c_.Pop();
    }
    // An empty condition list holds at once, so without an exit time the transition would fire as
    // soon as its source state was reached.
    if (tr.conditions.empty() && !tr.hasExitTime)
        return c_.Fail("a transition needs a condition or an exit time");
    return true;
}

// The mode decides which parameter kinds are allowed and whether a threshold is needed, so it is
// read before the parameter.
bool ControllerGraphReader::Condition(const json& j, TransitionCondition& cond) {
    if (!j.is_object() || !j.contains("parameter") || !j.contains("mode") || !j["mode"].is_string())
        return c_.Fail("a condition needs a parameter and a mode");
    if (!CheckKeys(j, {"parameter", "mode", "threshold"})) return false;
    std::string mode = j["mode"].get<std::string>();
    std::initializer_list<ParameterKind> kinds = {ParameterKind::Bool, ParameterKind::Trigger};
    // Assigning an initializer_list copies just a view of its elements. These lists are static so
    // that `kinds` still points at live arrays when ParameterRef reads it below.
    static const std::initializer_list<ParameterKind> kBoolish = {ParameterKind::Bool,
                                                                  ParameterKind::Trigger};
    static const std::initializer_list<ParameterKind> kNumbers = {ParameterKind::Float,
                                                                  ParameterKind::Int};
    static const std::initializer_list<ParameterKind> kInts = {ParameterKind::Int};
    if (mode == "if") {
        cond.mode = ConditionMode::If;
        kinds = kBoolish;
    } else if (mode == "ifNot") {
        cond.mode = ConditionMode::IfNot;
        kinds = kBoolish;
    } else if (mode == "greater") {
        cond.mode = ConditionMode::Greater;
        kinds = kNumbers;
    } else if (mode == "less") {
        cond.mode = ConditionMode::Less;
        kinds = kNumbers;
    } else if (mode == "equals") {
        cond.mode = ConditionMode::Equals;
        // Equality is limited to Int because the animator compares the integer field for these
        // modes.
        kinds = kInts;
    } else if (mode == "notEqual") {
        cond.mode = ConditionMode::NotEqual;
        kinds = kInts;
    } else {
        c_.Push("mode");
        return c_.Fail("unknown condition mode '" + mode +
                       "' (if, ifNot, greater, less, equals, notEqual)");
    }
    c_.Push("parameter");
    // ParameterRef also refuses a parameter that is not a string, which is why the first check
    // asks just for its presence.
    if (!ParameterRef(j["parameter"], kinds, cond.parameter)) return false;
    c_.Pop();
    // The boolean modes need no threshold, and one given with them is not read.
    if (cond.mode != ConditionMode::If && cond.mode != ConditionMode::IfNot) {
        if (!j.contains("threshold") || !j["threshold"].is_number())
            return c_.Fail("mode '" + mode + "' needs a threshold");
        cond.threshold = j["threshold"].get<float>();
    }
    return true;
}

}  // namespace fps
