#pragma once
// Tweens and delayed calls: a value moves from its value at the tween's start to an
// end value over a duration, shaped by an easing curve, in game time or real time.
// A tween dies with its target object; killing it may jump it to its end first.
#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Ease.h"
#include "engine/core/Object.h"

namespace engine {

class Transform;

// What a tween runs when it completes: any callable taking nothing, kept inside the
// tween when it is small (up to kInline bytes, as a delayed call's few references
// are) so that scheduling one does not allocate; a larger one is kept on the heap.
class TweenAction {
 public:
  static constexpr std::size_t kInline = 48;

  TweenAction() = default;
  TweenAction(std::nullptr_t) {}
  template <class F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, TweenAction> && std::is_invocable_v<std::remove_cvref_t<F>&>)
      TweenAction(F&& f) {
    using Fn = std::remove_cvref_t<F>;
    if constexpr (std::is_constructible_v<bool, const Fn&>)  // std::function, function pointers
      if (!static_cast<bool>(f)) return;
    if constexpr (sizeof(Fn) <= kInline && alignof(Fn) <= alignof(std::max_align_t) &&
                  std::is_nothrow_move_constructible_v<Fn>) {
      ::new (static_cast<void*>(_storage)) Fn(std::forward<F>(f));
      _ops = &InlineOps<Fn>;
    } else {
      ::new (static_cast<void*>(_storage)) Fn*(new Fn(std::forward<F>(f)));
      _ops = &HeapOps<Fn>;
    }
  }
  TweenAction(TweenAction&& other) noexcept { Take(other); }
  TweenAction& operator=(TweenAction&& other) noexcept {
    if (this != &other) {
      Reset();
      Take(other);
    }
    return *this;
  }
  TweenAction(const TweenAction&) = delete;
  TweenAction& operator=(const TweenAction&) = delete;
  ~TweenAction() { Reset(); }

  explicit operator bool() const { return _ops != nullptr; }
  void operator()() { _ops->invoke(_storage); }
  void Reset() {
    if (_ops) _ops->destroy(_storage);
    _ops = nullptr;
  }

 private:
  struct Ops {
    void (*invoke)(void*);
    void (*move)(void* from, void* to);  // leaves `from` destroyed
    void (*destroy)(void*);
  };
  template <class Fn>
  static constexpr Ops InlineOps{[](void* p) { (*static_cast<Fn*>(p))(); },
                                 [](void* from, void* to) {
                                   ::new (to) Fn(std::move(*static_cast<Fn*>(from)));
                                   static_cast<Fn*>(from)->~Fn();
                                 },
                                 [](void* p) { static_cast<Fn*>(p)->~Fn(); }};
  template <class Fn>
  static constexpr Ops HeapOps{[](void* p) { (**static_cast<Fn**>(p))(); },
                               [](void* from, void* to) { ::new (to) Fn*(*static_cast<Fn**>(from)); },
                               [](void* p) { delete *static_cast<Fn**>(p); }};
  void Take(TweenAction& other) {
    if (!other._ops) return;
    other._ops->move(other._storage, _storage);
    _ops = other._ops;
    other._ops = nullptr;
  }

  alignas(std::max_align_t) unsigned char _storage[kInline];
  const Ops* _ops = nullptr;
};

enum class LoopType { Restart, Yoyo, Incremental };
// Both take the short way, at most 180 degrees. Shortest turns along the great arc
// between the two rotations; Fastest turns each Euler angle by its own short
// difference, so an exact half turn goes the way it was asked (0 to 180 turns
// positive) and incremental loops keep one direction.
enum class RotateMode { Shortest, Fastest };

class Tween {
 public:
  Tween& SetEase(Ease ease, float amplitude = 1.70158f, float period = 0.f);
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);  // -1: endless
  Tween& SetDelay(float seconds);
  // true: runs on real time, whatever the time scale.
  Tween& SetUpdate(bool realtime);
  Tween& SetTarget(const Object* target);
  Tween& OnComplete(TweenAction action);

  // Ends the tween; with `complete` it first jumps to its end and runs OnComplete.
  void Kill(bool complete = false);
  bool IsActive() const { return !_killed; }
  bool IsRealtime() const { return _realtime; }
  float Duration() const { return _duration; }
  float Elapsed() const { return _elapsed; }
  int CompletedLoops() const { return _completedLoops; }

  // Building blocks for new kinds of targets (the UI adds anchored position and alpha).
  // `start` runs once when the tween starts (after its delay) to capture start values;
  // `apply` receives the eased progress and, for incremental loops, the loop index.
  Tween(float duration, std::function<void()> start, std::function<void(float eased, int loop)> apply);
  // The same, for a tween already made: callables that keep their values in Values()
  // are small enough for std::function to keep without the heap.
  Tween& SetCallbacks(std::function<void()> start, std::function<void(float eased, int loop)> apply);
  // Start and end values kept in the tween for its own callables (a transform's tween
  // keeps its scale, position or turn from the start here).
  struct Span {
    glm::vec3 from{0.f};
    glm::vec3 to{0.f};
    glm::quat fromTurn = glm::identity<glm::quat>();
    glm::quat toTurn = glm::identity<glm::quat>();
  };
  Span& Values() { return _values; }

 private:
  friend class TweenManager;
  // Returns false once finished.
  bool Advance(float dt);
  void ApplyAt(float localT, int loop);

  float _duration;
  std::function<void()> _start;
  std::function<void(float, int)> _apply;
  TweenAction _onComplete;
  Span _values;
  Ease _ease = Ease::OutQuad;
  float _amplitude = 1.70158f;
  float _period = 0.f;
  int _loops = 1;
  LoopType _loopType = LoopType::Restart;
  float _delay = 0;
  bool _realtime = false;
  std::shared_ptr<LifeToken> _target;  // none: lives until it ends
  bool _hasTarget = false;
  bool _started = false;
  bool _killed = false;
  float _elapsed = 0;  // within the current loop
  int _completedLoops = 0;
};

using TweenPtr = std::shared_ptr<Tween>;

// Owns the running tweens; the engine advances them in the frame's tween step, in
// creation order.
class TweenManager {
 public:
  TweenPtr Add(TweenPtr tween);
  // A new tween, made in the storage of one that ended and that nobody else held
  // when there is one, so steady play does not allocate a tween per delayed call.
  TweenPtr Make(float duration, std::function<void()> start, std::function<void(float eased, int loop)> apply);
  void Update(float scaledDt, float unscaledDt);
  // Kills every tween whose target is `target`.
  int Kill(const Object* target, bool complete = false);
  void Clear();
  size_t Count() const { return _tweens.size(); }

 private:
  std::vector<TweenPtr> _tweens;
  std::vector<TweenPtr> _spare;  // ended, emptied, held by nobody else
};

// A Catmull-Rom curve through points, walked at constant speed by arc length.
class CatmullRomPath {
 public:
  CatmullRomPath() = default;  // no points yet: every point of it is the origin
  explicit CatmullRomPath(std::vector<glm::vec3> points);
  // Runs through `points` from now on, in the room the path already has.
  void Assign(std::span<const glm::vec3> points);
  // Room for a path through `points` points, so that assigning one of up to that many
  // takes nothing from the heap.
  void Reserve(std::size_t points);
  glm::vec3 PointAt(float t) const;  // t in 0..1 along the length
  float Length() const { return _length; }

 private:
  void Measure();  // the table of lengths for the points held
  glm::vec3 SegmentPoint(int segment, float u) const;
  std::vector<glm::vec3> _points;
  std::vector<float> _table;  // cumulative length per sample
  float _length = 0;
};

// A path that one walker walks again and again (a fighter's walk to its enemy): the
// walker keeps it, and the room of its points with it, so that a walk takes nothing
// from the heap.
struct PathWalk {
  CatmullRomPath path;
  float lookAhead = 0.f;  // > 0: the walker faces this fraction of the path ahead
};

namespace Tweens {
// Any float through a getter and setter.
TweenPtr To(std::function<float()> get, std::function<void(float)> set, float end, float duration);
TweenPtr To(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set, glm::vec3 end, float duration);
TweenPtr Scale(Transform& t, float end, float duration);
TweenPtr Scale(Transform& t, glm::vec3 end, float duration);
TweenPtr Move(Transform& t, glm::vec3 end, float duration);
TweenPtr LocalMove(Transform& t, glm::vec3 end, float duration);
TweenPtr Rotate(Transform& t, glm::vec3 endEulerDegrees, float duration, RotateMode mode = RotateMode::Shortest);
TweenPtr LocalRotate(Transform& t, glm::vec3 endEulerDegrees, float duration, RotateMode mode = RotateMode::Shortest);
// Walks `points` (the first is the start) as a Catmull-Rom path; with lookAhead > 0
// the transform faces the point that far ahead along the path (a fraction of it).
TweenPtr Path(Transform& t, std::vector<glm::vec3> points, float duration, float lookAhead = 0.f);
// The same along a walk that `owner` keeps (a component of the walker): the tween reads
// it while it runs and dies with `owner`.
TweenPtr Path(Transform& t, const PathWalk& walk, float duration, const Object& owner);
// Runs `action` once after `delay` seconds.
TweenPtr DelayedCall(float delay, TweenAction action, bool realtime = false);
int Kill(const Object* target, bool complete = false);
}  // namespace Tweens

}  // namespace engine
