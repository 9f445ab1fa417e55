/*
 * Runs one state of the enemy machine on behalf of a controller. The controller holds the current
 * state, so a State asset changes nothing in itself here and can serve many enemies.
 * CheckTransitions asks each decision in turn, hands the chosen state to TransitionToState and
 * then reads currentState back to see whether the machine moved.
 */
#include "enemyai/machine/State.h"

#include "enemyai/controller/StateController.h"
#include "enemyai/machine/Action.h"
#include "enemyai/machine/Decision.h"

void Transition::Reflect(fps::TypeBuilder<Transition>& b) {
    b.Field("decision", &Transition::decision)
        .Field("trueState", &Transition::trueState)
        .Field("falseState", &Transition::falseState);
}

void State::Reflect(fps::TypeBuilder<State>& b) {
    b.Field("actions", &State::actions)
        .Field("transitions", &State::transitions)
        .Field("sceneGizmoColor", &State::sceneGizmoColor)
        .Validate([](State& s, fps::LoadContext& ctx) {
            for (std::size_t i = 0; i < s.transitions.size(); ++i) {
                const Transition& t = s.transitions[i];
                const char* missing = !t.decision     ? "decision"
                                      : !t.trueState  ? "trueState"
                                      : !t.falseState ? "falseState"
                                                      : nullptr;
                // Only the first gap is reported: a transition lacking both its decision and its
                // trueState fails on the decision.
                if (!missing) continue;
                ctx.Push("transitions");
                // The index joins the error path, so the message points at the exact transition;
                // both pushes are popped again before returning.
                ctx.Push(i);
                bool r = ctx.FailAt(missing, std::string("a transition needs its ") + missing +
                                                 " (use the remain state to stay)");
                ctx.Pop();
                ctx.Pop();
                return r;
            }
            return true;
        });
}

void State::DoActions(StateController& controller) {
    for (auto& a : actions)
        if (Action* action = a.Get()) action->Act(controller);
}

void State::OnEnableActions(StateController& controller) {
    for (auto& a : actions)
        if (Action* action = a.Get()) action->OnEnableAction(controller);
    for (auto it = transitions.rbegin(); it != transitions.rend(); ++it)
        if (Decision* d = it->decision.Get()) d->OnEnableDecision(controller);
}

void State::CheckTransitions(StateController& controller) {
    for (auto& t : transitions) {
        Decision* d = t.decision.Get();
        if (!d) continue;
        bool result = d->Decide(controller);
        controller.TransitionToState(result ? t.trueState.Get() : t.falseState.Get(), d);
        State* now = controller.currentState.Get();
        // A result that leaves currentState unchanged lets the next transition be tested. After a
        // move, the rest belong to the old state and must not run.
        if (now != this) {
            // Entry work runs here, once per move, so the new state's actions and decisions are
            // prepared before they are next used.
            if (now) now->OnEnableActions(controller);
            return;
        }
    }
}
