#pragma once
// `stampede --validate-content`: loads every scene, template and data asset the game
// ships and checks the rules the levels rely on (every level number has its template
// and its data, enough spawn points, every sniper has its shooter, every reference
// resolves). One line per problem, naming the file and the field.
#include <string>
#include <vector>

namespace engine {
class Engine;
}

// The problems found; empty when the content is sound. The engine must have its
// content roots and component registry set up; scenes are loaded into it.
std::vector<std::string> ValidateContent(engine::Engine& engine);
