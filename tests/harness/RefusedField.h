#pragma once

#include <string>

namespace fps::test {

// A value for a component's field that its setter would refuse, so content
// cannot give it either.
struct RefusedField {
    const char* type;    // the component type
    const char* fields;  // its "fields" object
    const char* field;   // the field the error points at
    const char* reason;  // expected in the error
};

// A scene of one object whose only component is `type` with `fields`.
std::string SceneWithComponent(const std::string& type, const std::string& fields);

// Loads a scene holding the case's component from a fresh temporary content
// folder (the caller registers the types) and expects the load to fail with
// one error that names the file, the field's position and the reason.
void ExpectRefusedAtTheField(const RefusedField& c);

}  // namespace fps::test
