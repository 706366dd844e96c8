/*
 * Binds the level's start point, end point and snipers to their content field names.
 */
#include "game/core/Level.h"

#include "engine/core/FieldVisitor.h"
#include "game/light/SniperInspect.h"

void Level::Reflect(engine::FieldVisitor& v) {
  v("_startPoint", _startPoint)("_endPoint", _endPoint)("_snipers", _snipers);
}
