#pragma once
// The kinds of object the pool serves; content names them ("Bullet") or numbers them.
#include <cstdint>
#include <string_view>

enum class PoolObjectType : int32_t { NONE = 0, Bullet = 1 };

bool TryParseEnum(std::string_view name, PoolObjectType& out);
