#pragma once

// Registers every enemy-AI type that content can name.
void RegisterEnemyAiTypes();
