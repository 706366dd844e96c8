#pragma once
// The state of one run of a level. Winning leaves it at GAMEPLAY; FINISH is never entered.
#include <cstdint>

enum class GameState : int32_t { START = 0, GAMEPLAY = 1, FINISH = 2, END = 3 };
