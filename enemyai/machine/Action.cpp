/*
 * Reflects the Action base type, which has no fields to load.
 */
#include "enemyai/machine/Action.h"

void Action::Reflect(fps::TypeBuilder<Action>&) {}
