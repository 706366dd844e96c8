/*
 * Checks the content by really loading it: scenes go into the running engine, templates are
 * instantiated and destroyed again, and data files pass through their own loaders. A ContentError
 * thrown on the way becomes a line in one shared list and the walk goes on with the next item, so
 * a single run can report many problems. The scenes come first because they supply the level count
 * that the last step compares with the files on disk.
 */
#include "game/app/ContentValidator.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "engine/core/ContentError.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Template.h"
#include "game/core/Level.h"
#include "game/core/LevelController.h"
#include "game/core/LevelLogic.h"
#include "game/core/LevelStaticData.h"
#include "game/crowd/PlayerLook.h"
#include "game/light/EnemyShoot.h"
#include "game/light/SniperInspect.h"

namespace fs = std::filesystem;

namespace {

// Resource paths (no extension) of every JSON file below `folder` in the content roots.
std::vector<std::string> JsonResourcesBelow(engine::ResourceStore& store, const std::string& folder) {
  // The set sorts the paths and keeps one entry when two roots hold the same file, so each path is
  // checked once and the order does not depend on the directory walk.
  std::set<std::string> paths;
  for (const fs::path& root : store.Roots()) {
    fs::path dir = root / folder;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) continue;
    for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (ec) break;
      if (!it->is_regular_file() || it->path().extension() != ".json") continue;
      // Relative to the root and not to `folder`, because resources are loaded by that form:
      // `<root>/Prefabs/A/B.json` becomes `Prefabs/A/B`.
      fs::path rel = fs::relative(it->path(), root, ec);
      rel.replace_extension();
      paths.insert(rel.generic_string());
    }
  }
  return {paths.begin(), paths.end()};
}

// Counts `t` itself plus its active descendants at any depth; an inactive child drops its whole
// subtree. A holder with three active leaf children gives 4, from which the caller takes 1 for the
// holder.
int CountSpawnPoints(engine::Transform& t) {
  int n = 1;
  for (engine::Transform* child : t.Children())
    if (child->gameObject().ActiveInHierarchy()) n += CountSpawnPoints(*child);
  return n;
}

class Validator {
 public:
  explicit Validator(engine::Engine& engine) : _engine(engine), _store(engine.Resources()) {}

  std::vector<std::string> Run() {
    CheckScenes();
    CheckTemplates();
    CheckLevels();
    return _problems;
  }

 private:
  void Problem(const std::string& line) { _problems.push_back(line); }

  void CheckScenes() {
    auto& scenes = _engine.Scenes();
    try {
      scenes.LoadBuildSettings();
    } catch (const engine::ContentError& e) {
      Problem(e.what());
      // Without a build order there is nothing to walk. The level count stays 0, and CheckLevels
      // then reports nothing.
      return;
    }
    for (int i = 0; i < scenes.SceneCount(); ++i) {
      const std::string& name = scenes.BuildOrder()[static_cast<size_t>(i)];
      try {
        scenes.LoadSceneNow(i);
      } catch (const engine::ContentError& e) {
        Problem(e.what());
        // The lookups below search the engine, so they make sense only after this scene has
        // loaded.
        continue;
      }
      if (auto* logic = _engine.FindObjectOfType<LevelLogic>()) CheckLevelLogic(name, *logic);
      // The largest count among the scenes wins; it stays 0 when none of them has a
      // LevelController.
      if (auto* levels = _engine.FindObjectOfType<LevelController>())
        _numberLevels = std::max(_numberLevels, levels->NumberLevels());
    }
  }

  void CheckLevelLogic(const std::string& scene, LevelLogic& logic) {
    std::string where = "Scenes/" + scene + ".json: object '" + logic.gameObject().Name() + "' LevelLogic";
    engine::GameObject* holder = logic.PointsHolder();
    if (!holder) {
      Problem(where + " field '_pointsHolder': no spawn point holder");
      return;
    }
    int points = CountSpawnPoints(holder->transform()) - 1;  // the holder itself is index 0, never used
    // Only a shortage is a problem: for 25 players, 30 points pass and 24 are reported.
    if (points < logic.MaxPlayers())
      Problem(where + " field '_pointsHolder': " + std::to_string(points) + " spawn points for _maxPlayers " +
              std::to_string(logic.MaxPlayers()));
  }

  void CheckTemplates() {
    for (const std::string& path : JsonResourcesBelow(_store, "Prefabs")) {
      try {
        auto tpl = _store.Load<engine::Template>(path);
        // Reading the file is not the whole test: a ContentError thrown while the copy is built is
        // reported as well.
        engine::GameObject* copy = _engine.Instantiate(*tpl);
        // rfind from position 0 can match only at the start, so this is a prefix test that picks
        // out the level templates.
        if (path.rfind(LevelLogic::LevelTemplatePath, 0) == 0) CheckLevelTemplate(path, *copy);
        _engine.DestroyImmediate(copy);
      } catch (const engine::ContentError& e) {
        Problem(e.what());
      }
    }
    for (const std::string& path : JsonResourcesBelow(_store, "StaticData")) {
      // The loader holds the rules of a level's data, so the game refuses what this reports.
      try {
        // The looks for sale are the one data asset that is not a level's.
        if (path == LookCatalogue::Path) {
          _store.Load<LookCatalogue>(path);
          continue;
        }
        _store.Load<LevelStaticData>(path);
      } catch (const engine::ContentError& e) {
        Problem(e.what());
      }
    }
  }

  void CheckLevelTemplate(const std::string& path, engine::GameObject& root) {
    std::string file = path + ".json";
    Level* level = root.GetComponent<Level>();
    if (!level) {
      Problem(file + ": object '" + root.Name() + "' has no Level component");
      return;
    }
    if (!level->StartPoint()) Problem(file + ": Level field '_startPoint' is not set");
    // Snipers are checked both ways: an entry of the list must refer to a sniper with a shooter
    // beside it, and a sniper found in the tree must be in this set. Empty entries are reported
    // and never enter it.
    std::set<Enemy::SniperInspect*> listed;
    for (size_t i = 0; i < level->Snipers().size(); ++i) {
      Enemy::SniperInspect* sniper = level->Snipers()[i].Get();
      std::string field = file + ": Level field '_snipers[" + std::to_string(i) + "]'";
      if (!sniper) {
        Problem(field + ": refers to nothing");
        continue;
      }
      listed.insert(sniper);
      if (!sniper->gameObject().GetComponent<Enemy::EnemyShoot>())
        Problem(field + ": sniper '" + sniper->gameObject().Name() + "' has no EnemyShoot beside it");
    }
    std::vector<Enemy::SniperInspect*> all;
    root.GetComponentsInChildren(all, true);
    for (Enemy::SniperInspect* sniper : all)
      if (!listed.count(sniper))
        Problem(file + ": sniper '" + sniper->gameObject().Name() + "' is not listed in Level field '_snipers'");
  }

  void CheckLevels() {
    if (_numberLevels == 0) return;  // no game scene: nothing counts the levels
    // A level authored past the count is never built: the count did not follow the content.
    for (const char* prefix : {LevelLogic::LevelTemplatePath, LevelLogic::StaticDataLevelPath}) {
      std::string path(prefix);
      // What follows the last slash is the start of a file name, not a folder: a prefix
      // `Data/Level` searches `Data` and keeps the paths that begin with `Data/Level`.
      std::string folder = path.substr(0, path.rfind('/'));
      for (const std::string& found : JsonResourcesBelow(_store, folder)) {
        if (found.rfind(path, 0) != 0) continue;
        std::string number = found.substr(path.size());
        // Only a remainder made wholly of digits is a level number; other files that share the
        // prefix are left alone.
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) continue;
        // The length test runs first and keeps stoi within the range of int: seven digits or more
        // count as past the end without being converted. With a count of 20, level 20 passes and
        // 21 is reported.
        if (number.size() > 6 || std::stoi(number) > _numberLevels)
          Problem(found + ".json: level " + number + " lies past LevelController field '_numberLevels' (" +
                  std::to_string(_numberLevels) + ") and is never built");
      }
    }
    // The opposite direction: levels run from 1 up to and including the count, and each needs both
    // of its files.
    for (int n = 1; n <= _numberLevels; ++n) {
      std::string number = std::to_string(n);
      if (_store.FindFile(LevelLogic::LevelTemplatePath + number, {".json"}).empty())
        Problem(std::string(LevelLogic::LevelTemplatePath) + number +
                ".json: missing (LevelController field '_numberLevels' is " + std::to_string(_numberLevels) + ")");
      if (_store.FindFile(LevelLogic::StaticDataLevelPath + number, {".json"}).empty())
        Problem(std::string(LevelLogic::StaticDataLevelPath) + number +
                ".json: missing (LevelController field '_numberLevels' is " + std::to_string(_numberLevels) + ")");
    }
  }

  engine::Engine& _engine;
  engine::ResourceStore& _store;
  std::vector<std::string> _problems;
  int _numberLevels = 0;
};

}  // namespace

std::vector<std::string> ValidateContent(engine::Engine& engine) { return Validator(engine).Run(); }
