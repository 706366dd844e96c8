/*
 * Schedules its object's removal once, on creation, after the authored delay.
 */
#include "game/fight/Destroyer.h"

#include "engine/core/Engine.h"

void Destroyer::Awake() { gameObject().GetEngine().Destroy(&gameObject(), _delayDestroy); }
