/*
 * Exposes the current engine's clock as free functions. Each call goes through Engine::Current()
 * and touches the clock's fields directly, so no time value is cached here.
 */
#include "engine/core/Time.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace engine {

namespace Time {
float DeltaTime() { return Engine::Current().Clock().deltaTime; }
float UnscaledDeltaTime() { return Engine::Current().Clock().unscaledDeltaTime; }
float TimeScale() { return Engine::Current().Clock().timeScale; }
// A negative scale becomes 0, so game time can be stopped but not reversed. The deltaTime already
// set for this frame stays as it is.
void SetTimeScale(float scale) { Engine::Current().Clock().timeScale = std::max(0.f, scale); }
double GameTime() { return Engine::Current().Clock().time; }
double UnscaledTime() { return Engine::Current().Clock().unscaledTime; }
double RealtimeSinceStartup() { return Engine::Current().Clock().realtimeSinceStartup; }
int64_t FrameCount() { return Engine::Current().Clock().frameCount; }
int TargetFrameRate() { return Engine::Current().Clock().targetFrameRate; }
void SetTargetFrameRate(int fps) { Engine::Current().Clock().targetFrameRate = fps; }
float FixedDeltaTime() { return Engine::Current().Clock().fixedDeltaTime; }
}  // namespace Time

}  // namespace engine
