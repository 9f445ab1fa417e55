/*
 * Stores a new, in-range pick before the callback runs, so Current() already agrees there.
 */
#include "game/flow/DifficultyChoice.h"

void DifficultyChoice::Choose(int option) {
    if (option < kEasy || option > kHard || option == current_) return;
    current_ = option;
    if (onChoose_) onChoose_(option);
}
