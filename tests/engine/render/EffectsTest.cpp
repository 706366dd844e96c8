/*
 * Emits, ages and draws effects on the CPU and compares the results with values worked out by
 * hand. Particle bursts are seeded, so one burst can be checked against its own settings or
 * against a twin simulation. Trails are fed samples and then aged with explicit time steps, so no
 * clock is involved. Drawn textures are judged by their alpha, and by whether they hold pixels
 * before and after these are asked for and released.
 */
#include "engine/render/ParticleSimulation.h"
#include "engine/render/Texture.h"
#include "engine/render/Trail.h"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <cmath>
#include <cstdint>
#include <vector>

namespace engine {
namespace {

TEST(ParticleSimulation, BurstFliesInItsConeFallsAndDies) {
  ParticleSimulation particles(7);
  ParticleBurst burst;
  burst.count = 50;
  burst.speed = 5.0f;
  burst.speedJitter = 0.0f;
  burst.lifetime = 1.0f;
  burst.lifetimeJitter = 0.2f;
  // The length of 2 is deliberate: the speed check below still expects 5, so only the heading may
  // count, not the vector's length.
  burst.direction = {0, 0, 2};
  burst.spreadDegrees = 30.0f;
  burst.gravity = {0, -10, 0};
  burst.startColor = {0.9f, 0.1f, 0.2f, 1.0f};
  particles.Emit(burst, {1, 2, 3});
  ASSERT_EQ(particles.Count(), 50u);
  for (const Particle& p : particles.Particles()) {
    EXPECT_EQ(p.position, glm::vec3(1, 2, 3));
    EXPECT_NEAR(glm::length(p.velocity), 5.0f, 1e-4f);
    // The spread is measured from the axis to the edge of the cone: a dot product of at least
    // cos(30°), about 0.866, means at most 30 degrees off the direction.
    EXPECT_GE(glm::dot(glm::normalize(p.velocity), glm::vec3(0, 0, 1)), std::cos(glm::radians(30.0f)) - 1e-5f);
    EXPECT_EQ(p.color, burst.startColor);
    EXPECT_GE(p.lifetime, 0.8f - 1e-5f);
    EXPECT_LE(p.lifetime, 1.2f + 1e-5f);
  }
  const glm::vec3 before = particles.Particles()[0].velocity;
  // Half a second is less than the shortest lifetime, 1.0 - 0.2 = 0.8, so nothing has died and
  // index 0 is still the same particle. Gravity adds -10 * 0.5 = -5 to its y velocity.
  particles.Update(0.5f);
  const Particle& p = particles.Particles()[0];
  EXPECT_NEAR(p.velocity.y, before.y - 5.0f, 1e-4f) << "gravity";
  EXPECT_LT(p.CurrentSize(), burst.size);
  EXPECT_GT(p.CurrentSize(), 0.0f);
  particles.Update(0.8f);  // past the longest lifetime
  EXPECT_FALSE(particles.IsAlive());
}

TEST(ParticleSimulation, SameSeedSameBurstAndTheCapHolds) {
  ParticleSimulation a(3, 30);
  ParticleSimulation b(3, 30);
  ParticleBurst burst;
  burst.count = 20;
  burst.spreadDegrees = 180.0f;
  a.Emit(burst, {});
  b.Emit(burst, {});
  for (std::size_t i = 0; i < a.Count(); ++i) EXPECT_EQ(a.Particles()[i].velocity, b.Particles()[i].velocity);
  // 20 + 20 would be 40, so only 10 of the second burst fit under the cap of 30.
  a.Emit(burst, {});
  EXPECT_EQ(a.Count(), 30u) << "no particles beyond the cap";
  // A negative count must emit nothing, neither removing particles nor wrapping to a huge unsigned
  // number.
  burst.count = -5;
  b.Emit(burst, {});
  EXPECT_EQ(b.Count(), 20u);
}

TEST(Trail, MergesCloseSamplesAgesAndFades) {
  TrailSettings settings;
  settings.width = 0.4f;
  settings.lifetime = 0.5f;
  settings.minVertexDistance = 0.1f;
  settings.color = {1, 1, 0, 1};
  settings.endColor = {1, 1, 0, 0};
  settings.maxPoints = 5;
  Trail trail(settings);
  trail.AddPoint({0, 0, 0});
  // Only 0.02 from the first point, yet it is stored: the head is a point of its own from the
  // second sample on.
  trail.AddPoint({0, 0, 0.02f});
  EXPECT_EQ(trail.Points().size(), 2u);
  trail.AddPoint({0, 0, 0.05f});  // the head still within 0.1 of the point behind it: it moves
  EXPECT_EQ(trail.Points().size(), 2u);
  EXPECT_EQ(trail.Points().back().position, glm::vec3(0, 0, 0.05f));
  trail.AddPoint({0, 0, 0.2f});
  // Both samples are far enough on to be appended, which leaves 0, 0.05, 0.2 and 0.4.
  trail.AddPoint({0, 0, 0.4f});
  EXPECT_EQ(trail.Points().size(), 4u);
  for (int i = 0; i < 5; ++i) trail.AddPoint({0, 0, 1.0f + static_cast<float>(i)});
  EXPECT_EQ(trail.Points().size(), 5u) << "bounded";

  EXPECT_FLOAT_EQ(trail.WidthAt(0.0f), 0.4f);
  // Width shrinks linearly with age: at 0.25 of a 0.5 lifetime half of 0.4 is left. Alpha runs
  // from 1 to 0 in the same way, and an age past the lifetime stays at the end colour.
  EXPECT_FLOAT_EQ(trail.WidthAt(0.25f), 0.2f);
  EXPECT_FLOAT_EQ(trail.ColorAt(0.25f).a, 0.5f);
  EXPECT_FLOAT_EQ(trail.ColorAt(9.0f).a, 0.0f);

  // Each step alone is within the lifetime of 0.5; together they make 0.6 and outlive it.
  trail.Update(0.3f);
  EXPECT_TRUE(trail.IsVisible());
  trail.Update(0.3f);  // no new points: a detached trail dies out by itself
  EXPECT_TRUE(trail.Points().empty());
}

// The points live in a ring: once it has gone round, and after maxPoints grows, they
// are still the newest ones, oldest first.
TEST(Trail, KeepsTheNewestPointsInOrderAsItsRoomTurnsAndGrows) {
  TrailSettings settings;
  settings.minVertexDistance = 0.0f;
  settings.maxPoints = 3;
  Trail trail(settings);
  auto zs = [&] {
    std::vector<float> out;
    // Reads by index because the order is what is tested: index 0 must be the oldest point
    // wherever it lies in the ring.
    for (std::size_t i = 0; i < trail.Points().size(); ++i) out.push_back(trail.Points()[i].position.z);
    return out;
  };
  for (int i = 0; i < 7; ++i) trail.AddPoint({0, 0, static_cast<float>(i)});
  EXPECT_EQ(zs(), (std::vector<float>{4, 5, 6}));
  // Seven points have gone through room for three, so the ring has wrapped. Growing it now must
  // keep 4, 5, 6 in order before 7 and 8 are added.
  trail.Settings().maxPoints = 5;
  for (int i = 7; i < 9; ++i) trail.AddPoint({0, 0, static_cast<float>(i)});
  EXPECT_EQ(zs(), (std::vector<float>{4, 5, 6, 7, 8}));
  trail.AddPoint({0, 0, 9});
  EXPECT_EQ(zs(), (std::vector<float>{5, 6, 7, 8, 9}));
  // Shrinking shows at the next AddPoint, which drops the oldest points until only 9 and the new
  // 10 remain.
  trail.Settings().maxPoints = 2;
  trail.AddPoint({0, 0, 10});
  EXPECT_EQ(zs(), (std::vector<float>{9, 10}));
}

TEST(ProceduralTexture, SoftDiscIsDarkestInTheMiddleAndClearAtTheRim) {
  const Image disc = Texture::SoftDisc(64).GetImage();
  EXPECT_GT(disc.At(32, 32).a, 240);
  EXPECT_EQ(disc.At(0, 0).a, 0);
  EXPECT_EQ(disc.At(63, 32).a, 0);
  EXPECT_GT(disc.At(32, 32).a, disc.At(44, 32).a);
  EXPECT_GT(disc.At(44, 32).a, disc.At(56, 32).a);
}

TEST(ProceduralTexture, ADrawnPictureIsDrawnWhenAskedAndAgainTheSameOnceLetGoAndAGivenOneIsKept) {
  const Texture drawn = Texture::Splash(64, 3);
  EXPECT_FALSE(drawn.HoldsPixels()) << "nothing is drawn before it is asked for";
  // A copy, since the texture's own pixels are about to be released.
  const std::vector<std::uint8_t> pixels = drawn.GetImage().Pixels();
  EXPECT_TRUE(drawn.HoldsPixels());
  drawn.ReleasePixels();
  EXPECT_FALSE(drawn.HoldsPixels());
  EXPECT_EQ(drawn.GetImage().Pixels(), pixels);
  EXPECT_TRUE(drawn.HoldsPixels());

  const Texture given(Image(2, 2, {1, 2, 3, 4}));
  given.ReleasePixels();  // nothing could draw it again
  EXPECT_TRUE(given.HoldsPixels());
  EXPECT_EQ(given.GetImage().At(1, 1), glm::u8vec4(1, 2, 3, 4));
}

TEST(ProceduralTexture, SplashIsASolidBlobThatDependsOnItsSeed) {
  const Image a = Texture::Splash(128, 1).GetImage();
  const Image b = Texture::Splash(128, 2).GetImage();
  EXPECT_EQ(a.At(64, 64).a, 255);
  EXPECT_EQ(a.At(0, 0).a, 0);
  int covered = 0;
  int different = 0;
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) {
      covered += a.At(x, y).a > 127 ? 1 : 0;
      different += (a.At(x, y).a > 127) != (b.At(x, y).a > 127) ? 1 : 0;
    }
  }
  // Roughly a disc of half the size: pi/16 of the square, plus droplets.
  EXPECT_GT(covered, 128 * 128 / 7);
  // For 128 x 128 = 16384 pixels the bounds are 2340 and 5461; the half-size disc alone covers
  // about 3217.
  EXPECT_LT(covered, 128 * 128 / 3);
  EXPECT_GT(different, 100);
}

}  // namespace
}  // namespace engine
