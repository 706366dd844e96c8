// The render components without a window: what they read from content and what they
// compute, as a headless run sees them.
#include "engine/render/RenderComponents.h"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include <string>

#include "engine/core/ContentError.h"
#include "engine/core/Time.h"
#include "tests/support/CaseNames.h"
#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

// Common ground for the headless tests. Each test describes an object as prefab JSON, spawns it
// through the real content reader and then questions the component it gets back, so parsing and
// computing are tested together.
class RenderComponents : public testing_support::EngineTest {
 protected:
  // Registration has to come before the first Spawn, because the prefabs name their components by
  // type string and the registry is what resolves those names.
  RenderComponents() { RegisterRenderComponents(engine->Registry()); }

  // Takes the JSON of one whole object, not of a bare component. The returned pointer belongs to
  // the engine, so tests keep it only for looking and poking.
  GameObject* Spawn(const std::string& json) {
    // The counter is static and therefore runs on across tests: the first call uses Prefabs/T1,
    // the next Prefabs/T2. No path is used twice in a run, so one test's JSON cannot be mistaken
    // for another's.
    static int n = 0;
    auto tpl = TemplateFrom("Prefabs/T" + std::to_string(++n), json);
    return engine->Instantiate(*tpl);
  }
};

TEST_F(RenderComponents, MeshRendererReadsItsShapeAndSharesItsMaterial) {
  // Written before either spawn, since both prefabs refer to this material by its path without the
  // extension.
  content.Write("Materials/Body.json", R"({"_Color": [0.1, 0.6, 0.6]})");
  GameObject* a = Spawn(R"({"name": "Head", "components": [{"type": "MeshRenderer", "mesh": "roundedbox",
      "size": [0.5, 0.5, 0.45], "cornerRadius": 0.1, "material": {"asset": "Materials/Body"},
      "shadow": true, "face": true}]})");
  GameObject* b = Spawn(R"({"name": "Arm", "components": [{"type": "MeshRenderer", "mesh": "capsule",
      "radius": 0.1, "height": 0.6, "material": {"asset": "Materials/Body"}}]})");
  auto* head = a->GetComponent<MeshRenderer>();
  auto* arm = b->GetComponent<MeshRenderer>();
  // A fatal check, because both pointers are dereferenced from here on.
  ASSERT_TRUE(head && arm);
  EXPECT_EQ(head->Shape().kind, PrimitiveKind::RoundedBox);
  EXPECT_EQ(head->Shape().size, glm::vec3(0.5f, 0.5f, 0.45f));
  EXPECT_FLOAT_EQ(head->Shape().cornerRadius, 0.1f);
  EXPECT_TRUE(head->CastsShadow());
  EXPECT_TRUE(head->HasFace());
  EXPECT_EQ(arm->Shape().kind, PrimitiveKind::Capsule);
  EXPECT_FLOAT_EQ(arm->Shape().height, 0.6f);
  // Compares identity, not colour: two separate materials with equal contents would fail here.
  ASSERT_EQ(head->SharedMaterial(), arm->SharedMaterial());
  // The file gives only _Color. The fog colour is added at run time through the head and then
  // looked up through the arm, which works only if both hold one material.
  head->SharedMaterial()->SetColor(Material::FogColorProperty, {0.2f, 0.2f, 0.3f, 1.0f});
  EXPECT_TRUE(arm->SharedMaterial()->HasColor(Material::FogColorProperty));
  Frames(3);  // headless: no render system, nothing to draw into, nothing breaks
}

// One row of the error table: a component that must be refused, and the word its error has to
// mention.
struct BadComponent {
  std::string name;
  std::string component;
  // Searched for as a substring of the message, so the wording around it may change freely.
  std::string field;
};

// WithParamInterface is used instead of TestWithParam because the fixture already derives from
// testing::Test, and a second Test base would make the class ambiguous.
class RenderComponentErrors : public RenderComponents, public testing::WithParamInterface<BadComponent> {};

TEST_P(RenderComponentErrors, NameTheField) {
  try {
    // The component text is pasted into the array as its only element, so a row must hold exactly
    // one complete JSON object.
    Spawn(R"({"name": "X", "components": [)" + GetParam().component + "]}");
    // Reached only when loading succeeds. FAIL records the failure and returns from the test. An
    // exception of another type passes the handler below and fails the test too.
    FAIL() << "loaded";
  } catch (const ContentError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().field), std::string::npos) << e.what();
  }
}

using testing_support::PrintTo;

// Where two fields contradict each other, the row pins which one is blamed: near 5 with far 2
// names far, and start 50 with end 10 names end. Zero is refused for a field of view and for a
// particle lifetime. Each row's name becomes part of the test name, so it must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Content, RenderComponentErrors,
    testing::Values(BadComponent{"UnknownMesh", R"({"type": "MeshRenderer", "mesh": "teapot"})", "mesh"},
                    BadComponent{"MeshIndex", R"({"type": "MeshRenderer", "mesh": 40})", "mesh"},
                    BadComponent{"MissingMaterial",
                                 R"({"type": "MeshRenderer", "material": {"asset": "Materials/None"}})", "material"},
                    BadComponent{"UnknownField", R"({"type": "MeshRenderer", "colour": [1, 1, 1]})", "colour"},
                    BadComponent{"CameraFov", R"({"type": "Camera", "fieldOfView": 0})", "fieldOfView"},
                    BadComponent{"CameraClip", R"({"type": "Camera", "near": 5, "far": 2})", "far"},
                    BadComponent{"FogRange", R"({"type": "Fog", "start": 50, "end": 10})", "end"},
                    BadComponent{"SpriteShape", R"({"type": "SpriteRenderer", "sprite": "star"})", "sprite"},
                    BadComponent{"SpriteFacing", R"({"type": "SpriteRenderer", "facing": "sky"})", "facing"},
                    BadComponent{"ParticleLifetime", R"({"type": "ParticleSystem", "lifetime": 0})", "lifetime"},
                    BadComponent{"TrailTime", R"({"type": "TrailRenderer", "time": -1})", "time"}),
    [](const testing::TestParamInfo<BadComponent>& info) { return info.param.name; });

TEST_F(RenderComponents, CameraProjectsAndCastsRaysConsistently) {
  // The camera is raised and pitched by 30 degrees, so a mistake in applying its position or
  // rotation would show in the projections below.
  GameObject* go = Spawn(R"({"name": "Cam", "transform": {"position": [0, 8, -10], "rotation": [30, 0, 0]},
      "components": [{"type": "Camera", "fieldOfView": 50}]})");
  auto* camera = go->GetComponent<Camera>();
  const glm::vec2 screen{540, 960};
  // A point straight along the view axis lands in the middle of the screen whatever the field of
  // view: 540 / 2 = 270 and 960 / 2 = 480. Its z comes back as the distance ahead, 12.
  const glm::vec3 ahead = go->transform().Position() + go->transform().Forward() * 12.0f;
  const glm::vec3 centre = camera->WorldToScreenPoint(ahead, screen);
  EXPECT_NEAR(centre.x, 270.0f, 1e-2f);
  EXPECT_NEAR(centre.y, 480.0f, 1e-2f);
  EXPECT_NEAR(centre.z, 12.0f, 1e-3f);
  // Something above the line of sight is higher on the screen (smaller y).
  EXPECT_LT(camera->WorldToScreenPoint(ahead + glm::vec3(0, 1, 0), screen).y, centre.y);
  // One unit behind the camera. Callers must look at the sign of z before using x and y, since a
  // point behind the camera is still given a result.
  EXPECT_LT(camera->WorldToScreenPoint(go->transform().Position() - go->transform().Forward(), screen).z, 0.0f)
      << "behind the camera";
  // The ray through a pixel passes through the point that projects there.
  const glm::vec3 target{2.0f, 0.0f, 6.0f};
  const glm::vec3 pixel = camera->WorldToScreenPoint(target, screen);
  // The depth is dropped here, so the ray can recover only the direction to the target and not how
  // far away it is.
  const Ray ray = camera->ScreenPointToRay(glm::vec2(pixel), screen);
  const glm::vec3 toTarget = glm::normalize(target - ray.origin);
  // The dot product of two unit vectors is 1 when they are parallel. The tolerance of 0.0001
  // allows an angle of about 0.8 degrees.
  EXPECT_NEAR(glm::dot(toTarget, ray.direction), 1.0f, 1e-4f);
}

TEST_F(RenderComponents, MainCameraIsTheEnabledOneWithTheHighestPriority) {
  GameObject* low = Spawn(R"({"name": "A", "components": [{"type": "Camera"}]})");
  // The higher priority is given to the camera spawned second, so age alone would pick the wrong
  // one.
  GameObject* high = Spawn(R"({"name": "B", "components": [{"type": "Camera", "priority": 5}]})");
  EXPECT_EQ(Camera::Main(*engine), high->GetComponent<Camera>());
  // The two ways of leaving the choice are tried in turn: switching off the component here, and
  // deactivating the whole object below. With no candidate left the answer is null, which callers
  // must expect.
  high->GetComponent<Camera>()->SetEnabled(false);
  EXPECT_EQ(Camera::Main(*engine), low->GetComponent<Camera>());
  low->SetActive(false);
  EXPECT_EQ(Camera::Main(*engine), nullptr);
}

TEST_F(RenderComponents, MainCameraIsTheOldestOfEqualPriorityWhateverTheOrderOfEnabling) {
  GameObject* first = Spawn(R"({"name": "A", "components": [{"type": "Camera", "priority": 2}]})");
  GameObject* second = Spawn(R"({"name": "B", "components": [{"type": "Camera", "priority": 2}]})");
  EXPECT_EQ(Camera::Main(*engine), first->GetComponent<Camera>());
  // Taking the first camera out and bringing it back would move it to the end of a list kept in
  // order of enabling. The second camera would then win the tie, which the last check rules out.
  first->SetActive(false);
  EXPECT_EQ(Camera::Main(*engine), second->GetComponent<Camera>());
  first->SetActive(true);
  EXPECT_EQ(Camera::Main(*engine), first->GetComponent<Camera>()) << "coming back does not make it younger";
}

TEST_F(RenderComponents, ParticlesFlyFromWhereTheObjectIsAlongItsTurnedCone) {
  // Both jitters and gravity are zero, so each particle keeps a speed of 4 and a lifetime of 1
  // second. Only the 5 degree spread is left to chance.
  GameObject* go = Spawn(R"({"name": "Fx", "transform": {"position": [3, 1, 5], "rotation": [0, 90, 0]},
      "components": [{"type": "ParticleSystem", "count": 12, "direction": [0, 0, 1], "spread": 5,
                      "speed": 4, "speedJitter": 0, "gravity": [0, 0, 0], "lifetime": 1, "lifetimeJitter": 0,
                      "startColor": [1, 0, 0, 1]}]})");
  Frames(1);
  auto* fx = go->GetComponent<ParticleSystem>();
  // Set before Play, because particles take their colour when they are thrown. The red from the
  // content must not show up in any of them.
  fx->SetStartColor({0.2f, 0.8f, 0.3f, 1.0f});
  fx->Play();
  // Play throws the whole burst at once, without waiting for a frame. The check is fatal because
  // the loop below would pass on an empty list.
  ASSERT_EQ(fx->Simulation().Count(), 12u);
  for (const Particle& p : fx->Simulation().Particles()) {
    EXPECT_EQ(p.position, glm::vec3(3, 1, 5));
    // The cosine of 5 degrees is about 0.996, so a particle at the edge of the cone still clears
    // 0.99.
    EXPECT_GT(glm::dot(glm::normalize(p.velocity), glm::vec3(1, 0, 0)), 0.99f) << "turned 90 degrees: +Z became +X";
    EXPECT_EQ(p.color, glm::vec4(0.2f, 0.8f, 0.3f, 1.0f));
  }
  // Moves the emitter away while its particles are in flight. After 6 frames at 60 a second they
  // have gone about 0.4 units, to x near 3.4. Had they followed the object, x would be near 0.4.
  go->transform().SetPosition({0, 0, 0});
  Frames(6);
  EXPECT_GT(fx->Simulation().Particles()[0].position.x, 3.1f) << "once thrown, particles live in the world";
  // With the earlier 6 this makes 66 frames, or 1.1 seconds, which outlasts the 1 second lifetime.
  // The play count of 1 shows that the effect did not start again by itself.
  Frames(60);
  EXPECT_FALSE(fx->IsPlaying());
  EXPECT_EQ(fx->PlayCount(), 1);
}

TEST_F(RenderComponents, OnlyUnscaledParticlesMoveWhileTheClockIsStopped) {
  // The two objects differ only in unscaledTime, so any difference in movement comes from the
  // clock each one follows.
  GameObject* scaled = Spawn(R"({"name": "S", "components": [{"type": "ParticleSystem", "count": 1,
      "spread": 0, "speedJitter": 0, "gravity": [0, 0, 0]}]})");
  GameObject* unscaled = Spawn(R"({"name": "U", "components": [{"type": "ParticleSystem", "count": 1,
      "spread": 0, "speedJitter": 0, "gravity": [0, 0, 0], "unscaledTime": true}]})");
  Frames(1);
  scaled->GetComponent<ParticleSystem>()->Play();
  unscaled->GetComponent<ParticleSystem>()->Play();
  // The clock stops after both have thrown their particle, so what is tested is movement and not
  // whether Play works on a stopped clock.
  Time::SetTimeScale(0.0f);
  Frames(10);
  // Exact equality is meant: a scaled particle may not take even one small step from its origin.
  EXPECT_EQ(scaled->GetComponent<ParticleSystem>()->Simulation().Particles()[0].position.y, 0.0f);
  EXPECT_GT(unscaled->GetComponent<ParticleSystem>()->Simulation().Particles()[0].position.y, 0.3f);
}

TEST_F(RenderComponents, ATrailThatStopsMovingDiesOut) {
  GameObject* bullet = Spawn(R"({"name": "Bullet", "components": [{"type": "TrailRenderer", "time": 0.2,
      "minVertexDistance": 0.05}]})");
  auto* trail = bullet->GetComponent<TrailRenderer>();
  // Each step of 0.5 is well over the minimum vertex distance of 0.05, so every move is long
  // enough for a new point. Ten frames last about 0.17 seconds, less than the trail's 0.2, so the
  // early points have not yet expired.
  for (int i = 0; i < 10; ++i) {
    bullet->transform().SetPosition({0, 1, 0.5f * static_cast<float>(i)});
    Frames(1);
  }
  EXPECT_GE(trail->GetTrail().Points().size(), 8u);
  EXPECT_TRUE(trail->GetTrail().IsVisible());
  // Twenty frames are about 0.33 seconds, longer than any point may live, and a still object adds
  // no new ones.
  Frames(20);  // detached from its bullet: the object stands still
  EXPECT_FALSE(trail->GetTrail().IsVisible());
}

TEST_F(RenderComponents, SpriteTintAndPictureComeFromContent) {
  GameObject* go = Spawn(R"({"name": "Splash", "components": [{"type": "SpriteRenderer", "sprite": "splash",
      "seed": 4, "color": [0.8, 0.1, 0.1], "size": [1.5, 1.5]}]})");
  auto* sprite = go->GetComponent<SpriteRenderer>();
  EXPECT_EQ(sprite->Shape(), SpriteShape::Splash);
  EXPECT_EQ(sprite->Seed(), 4);
  // The content gives three numbers, and the missing alpha is read as 1.
  EXPECT_EQ(sprite->Color(), glm::vec4(0.8f, 0.1f, 0.1f, 1.0f));
  // The JSON names no facing: a splash lies on the ground unless told otherwise.
  EXPECT_EQ(sprite->Facing(), SpriteFacing::Ground);
  sprite->SetColor({0.1f, 0.6f, 0.6f, 1.0f});
  EXPECT_EQ(sprite->Color().g, 0.6f);
}

TEST_F(RenderComponents, FogTakesItsColourFromItsSharedMaterial) {
  content.Write("Materials/CameraFog.json", R"({"shader": "unlit", "_Color": [0.9, 0.8, 0.7]})");
  // The fog has no colour of its own here, so what it reports must come from the material.
  GameObject* go = Spawn(R"({"name": "Fog", "components": [{"type": "Fog",
      "material": {"asset": "Materials/CameraFog"}, "start": 10, "end": 90}]})");
  auto* fog = go->GetComponent<Fog>();
  EXPECT_EQ(fog->Color(), glm::vec4(0.9f, 0.8f, 0.7f, 1.0f));
  // Loading the same path again gives the material the fog already holds. The change shows up only
  // because the fog reads the colour when asked and keeps no copy from load time.
  engine->Resources().Load<Material>("Materials/CameraFog")->SetColor({0.3f, 0.4f, 0.6f, 1.0f});
  EXPECT_EQ(fog->Settings().color, glm::vec3(0.3f, 0.4f, 0.6f));
  // 50 lies halfway between 10 and 90: (50 - 10) / (90 - 10) = 0.5.
  EXPECT_FLOAT_EQ(fog->Settings().Factor(50.0f), 0.5f);
}

TEST_F(RenderComponents, MeshAssetsLoadWithFlatNormalsAndRefuseBadIndices) {
  content.Write("Meshes/Wedge.json", R"({"positions": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "indices": [0, 1, 2]})");
  // Two positions allow only the indices 0 and 1, so the 2 points past the end.
  content.Write("Meshes/Broken.json", R"({"positions": [[0, 0, 0], [1, 0, 0]], "indices": [0, 1, 2]})");
  auto wedge = engine->Resources().Load<MeshAsset>("Meshes/Wedge");
  ASSERT_EQ(wedge->GetMesh()->TriangleCount(), 1u);
  // The file has no normals, so this one is computed from the winding: (1, 0, 0) cross (0, 1, 0)
  // is (0, 0, 1). Listing the corners the other way round would flip it.
  EXPECT_EQ(wedge->GetMesh()->Vertices()[0].normal, glm::vec3(0, 0, 1));
  try {
    engine->Resources().Load<MeshAsset>("Meshes/Broken");
    FAIL() << "loaded";
  } catch (const ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("indices"), std::string::npos) << e.what();
  }
}

// Uses a bare engine pointed at the game's own content folder, where the fixture's tests use
// content they write themselves.
TEST(RenderContent, EveryAuthoredMaterialLoads) {
  Engine engine;
  engine.Resources().SetRoots({STAMPEDE_SOURCE_CONTENT_DIR});
  const auto paths = engine.Resources().ListFolder("Materials", {".json"});
  // Without this check a wrong root or an empty folder would let the loop below pass with nothing
  // loaded.
  ASSERT_GE(paths.size(), 10u);
  for (const std::string& path : paths) EXPECT_NO_THROW(engine.Resources().Load<Material>(path)) << path;
  // The crowd reads as one saturated colour with a white accent.
  const glm::vec4 body = engine.Resources().Load<Material>("Materials/PlayerBody")->Color();
  EXPECT_GT(body.g, body.r + 0.3f);
  EXPECT_GT(engine.Resources().Load<Material>("Materials/PlayerAccent")->Color().r, 0.9f);
  EXPECT_TRUE(engine.Resources().Load<Material>("Materials/Ground")->HasColor(Material::FogColorProperty))
      << "the level theme recolours the ground's fog";
}

}  // namespace
}  // namespace engine
