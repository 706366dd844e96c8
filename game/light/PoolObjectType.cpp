/*
 * Matches names exactly, case included; an unknown name leaves `out` as it was.
 */
#include "game/light/PoolObjectType.h"

bool TryParseEnum(std::string_view name, PoolObjectType& out) {
  if (name == "NONE") {
    out = PoolObjectType::NONE;
  } else if (name == "Bullet") {
    out = PoolObjectType::Bullet;
  } else {
    return false;
  }
  return true;
}
