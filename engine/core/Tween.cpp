/*
 * Advances tweens frame by frame and builds the common kinds. The functions in Tweens take a tween
 * from the manager's Make, give it callables and a target, then pass it to Add; until Add, nothing
 * advances it. Update then calls Advance, which spends the delay, captures start values once, and
 * hands eased progress to the apply callable through ApplyAt. Ending a tween only sets _killed;
 * the next Update drops it from the list and may keep its storage for Make. CatmullRomPath turns a
 * fraction of length into a point for the path tweens.
 */
#include "engine/core/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"

namespace engine {

Tween::Tween(float duration, std::function<void()> start, std::function<void(float, int)> apply)
    : _duration(std::max(0.f, duration)), _start(std::move(start)), _apply(std::move(apply)) {}

Tween& Tween::SetCallbacks(std::function<void()> start, std::function<void(float, int)> apply) {
  _start = std::move(start);
  _apply = std::move(apply);
  return *this;
}

Tween& Tween::SetEase(Ease ease, float amplitude, float period) {
  _ease = ease;
  _amplitude = amplitude;
  _period = period;
  return *this;
}
// Zero counts as one loop, and a negative count never reaches the end test in Advance.
Tween& Tween::SetLoops(int loops, LoopType type) {
  _loops = loops == 0 ? 1 : loops;
  _loopType = type;
  return *this;
}
// Advance checks the delay before anything else, so setting one on a running tween pauses it for
// that long.
Tween& Tween::SetDelay(float seconds) {
  _delay = std::max(0.f, seconds);
  return *this;
}
Tween& Tween::SetUpdate(bool realtime) {
  _realtime = realtime;
  return *this;
}
// _hasTarget tells a tween that never had a target, which runs freely, from one whose target is
// gone, which must stop. Passing null makes it free again.
Tween& Tween::SetTarget(const Object* target) {
  _target = target ? target->Life() : nullptr;
  _hasTarget = target != nullptr;
  return *this;
}
Tween& Tween::OnComplete(TweenAction action) {
  _onComplete = std::move(action);
  return *this;
}

// Odd yoyo loops run the ease itself backwards: at localT 0.25 of loop 1 the ease is evaluated at
// 0.75. Only incremental tweens see the loop index; the others get 0, so their callables can add
// it without checking the type.
void Tween::ApplyAt(float localT, int loop) {
  if (!_apply) return;
  bool backwards = _loopType == LoopType::Yoyo && (loop % 2 == 1);
  float eased = Evaluate(_ease, backwards ? 1 - localT : localT, _amplitude, _period);
  _apply(eased, _loopType == LoopType::Incremental ? loop : 0);
}

void Tween::Kill(bool complete) {
  if (_killed) return;
  // Set before any callback runs, so a callback that kills this same tween returns at once instead
  // of completing it twice.
  _killed = true;
  // The jump to the end is skipped when the target is gone, as the callables may hold a raw
  // pointer to it.
  if (complete && !(_hasTarget && !(_target && _target->object))) {
    // A tween killed during its delay has no start values yet, so they are captured before the end
    // is applied.
    if (!_started && _start) _start();
    _started = true;
    // The end is that of the last loop: a yoyo of 2 loops ends on loop 1, which runs backwards, so
    // it lands on its start value. An endless tween finishes the loop it is in.
    int last = _loops < 0 ? _completedLoops : _loops - 1;
    ApplyAt(1.f, last);
    if (_onComplete) _onComplete();
  }
}

bool Tween::Advance(float dt) {
  if (_killed) return false;
  if (_hasTarget && !(_target && _target->object)) {
    _killed = true;
    return false;
  }
  // Small tolerances keep sums of frame steps (60 x 1/60) from missing their mark.
  constexpr float kEpsilon = 1e-5f;
  if (_delay > 0) {
    _delay -= dt;
    if (_delay > kEpsilon) return true;
    // Time left over from the delay goes into the tween: a 0.25 s delay with 0.1 s frames ends on
    // the third frame with 0.05 s already elapsed.
    dt = -_delay;
    _delay = 0;
  }
  if (!_started) {
    _started = true;
    if (_start) _start();
  }
  _elapsed += dt;
  // One long frame may finish several loops, each applied at its end. With a duration of 0.5, 3
  // loops and a first step of 1.2, loops 0 and 1 end, then loop 2 is applied at 0.2 / 0.5 = 0.4.
  while (true) {
    if (_duration > 0 && _elapsed + kEpsilon < _duration) {
      ApplyAt(_elapsed / _duration, _completedLoops);
      return true;
    }
    // This loop is over.
    ApplyAt(1.f, _completedLoops);
    ++_completedLoops;
    // The tolerance can end a loop slightly early, which would leave a negative remainder, hence
    // the clamp to 0.
    _elapsed = _duration > 0 ? std::max(0.f, _elapsed - _duration) : 0;
    if (_loops >= 0 && _completedLoops >= _loops) {
      _killed = true;
      if (_onComplete) _onComplete();
      return false;
    }
    if (_duration <= 0) return true;  // an endless zero-length tween re-applies once a frame
  }
}

TweenPtr TweenManager::Add(TweenPtr tween) {
  _tweens.push_back(tween);
  return tween;
}

void TweenManager::Update(float scaledDt, float unscaledDt) {
  // Tweens created while this runs start advancing next frame.
  size_t count = _tweens.size();
  // Indexed rather than iterated, because callbacks may Add and so reallocate the list. For the
  // same reason `t` is not used again after Advance.
  for (size_t i = 0; i < count; ++i) {
    TweenPtr& t = _tweens[i];
    if (!t->_killed) t->Advance(t->_realtime ? unscaledDt : scaledDt);
  }
  // Ended tweens nobody else holds are emptied now, as freeing them would (their
  // callables let go of what they hold), and kept for Make.
  constexpr size_t kMaxSpare = 256;
  // Compacts in place and keeps creation order: with A, B (ended), C, the pointer to C moves to
  // slot 1 and the tail is erased. Tweens added during the loop above are covered too, since this
  // one runs to the full size.
  size_t kept = 0;
  for (size_t i = 0; i < _tweens.size(); ++i) {
    TweenPtr& t = _tweens[i];
    if (!t->_killed) {
      if (kept != i) _tweens[kept] = std::move(t);
      ++kept;
    } else if (t.use_count() == 1 && _spare.size() < kMaxSpare) {
      *t = Tween(0.f, nullptr, nullptr);
      _spare.push_back(std::move(t));
    }
  }
  _tweens.erase(_tweens.begin() + static_cast<std::ptrdiff_t>(kept), _tweens.end());
}

TweenPtr TweenManager::Make(float duration, std::function<void()> start,
                            std::function<void(float eased, int loop)> apply) {
  if (_spare.empty()) return std::make_shared<Tween>(duration, std::move(start), std::move(apply));
  // Assigning a fresh Tween resets every field, so no ease, loop count, delay or target carries
  // over from the earlier use.
  TweenPtr t = std::move(_spare.back());
  _spare.pop_back();
  *t = Tween(duration, std::move(start), std::move(apply));
  return t;
}

int TweenManager::Kill(const Object* target, bool complete) {
  int n = 0;
  if (!target) return 0;
  for (size_t i = 0; i < _tweens.size(); ++i) {
    // Copied, not referenced: the completion callbacks may Add to the list and move its storage.
    // The size is read again each turn, so tweens they add for the same target are killed as well.
    // Entries stay in the list until Update removes them.
    TweenPtr t = _tweens[i];
    if (!t->_killed && t->_hasTarget && t->_target && t->_target->object == target) {
      t->Kill(complete);
      ++n;
    }
  }
  return n;
}

void TweenManager::Clear() {
  // Marks them first so that handles held elsewhere report inactive. No end value is applied and
  // no completion runs.
  for (auto& t : _tweens) t->_killed = true;
  _tweens.clear();
}

namespace {
constexpr int kSamples = 24;  // table entries per segment
// Must match what Measure fills: 4 points make 3 segments, so 3 * 24 + 1 = 73 entries. Zero or one
// point still counts as one segment.
std::size_t TableSize(std::size_t points) { return (points > 1 ? points - 1 : 1) * kSamples + 1; }
}  // namespace

CatmullRomPath::CatmullRomPath(std::vector<glm::vec3> points) : _points(std::move(points)) { Measure(); }

void CatmullRomPath::Assign(std::span<const glm::vec3> points) {
  _points.assign(points.begin(), points.end());
  Measure();
}

void CatmullRomPath::Reserve(std::size_t points) {
  // At least one, because Measure puts in the origin when given no points.
  _points.reserve(std::max<std::size_t>(1, points));
  _table.reserve(TableSize(points));
}

// Entry s * 24 + i holds the length of the chords up to sample i of segment s; PointAt relies on
// this layout to turn an index back into a segment.
void CatmullRomPath::Measure() {
  if (_points.empty()) _points.push_back(glm::vec3(0));
  int segments = std::max(1, static_cast<int>(_points.size()) - 1);
  _table.clear();
  _length = 0;
  _table.reserve(segments * kSamples + 1);
  _table.push_back(0);
  glm::vec3 prev = SegmentPoint(0, 0);
  for (int s = 0; s < segments; ++s)
    for (int i = 1; i <= kSamples; ++i) {
      glm::vec3 p = SegmentPoint(s, static_cast<float>(i) / kSamples);
      _length += glm::length(p - prev);
      _table.push_back(_length);
      prev = p;
    }
}

// With just the points 0 and 10, the mirrored neighbours are -10 and 20 and the formula reduces to
// 10u, a straight line at even speed.
glm::vec3 CatmullRomPath::SegmentPoint(int s, float u) const {
  int n = static_cast<int>(_points.size());
  if (n == 1) return _points[0];
  auto at = [&](int i) { return _points[std::clamp(i, 0, n - 1)]; };
  glm::vec3 p0 = at(s - 1), p1 = at(s), p2 = at(s + 1), p3 = at(s + 2);
  // The ends mirror their neighbour so the curve starts and stops along the path.
  if (s == 0) p0 = p1 + (p1 - p2);
  if (s + 2 >= n) p3 = p2 + (p2 - p1);
  float u2 = u * u, u3 = u2 * u;
  return 0.5f * ((2.f * p1) + (-p0 + p2) * u + (2.f * p0 - 5.f * p1 + 4.f * p2 - p3) * u2 +
                 (-p0 + 3.f * p1 - 3.f * p2 + p3) * u3);
}

glm::vec3 CatmullRomPath::PointAt(float t) const {
  t = std::clamp(t, 0.f, 1.f);
  // Also covers a path never measured, whose table is empty and must not be indexed.
  if (_length <= 0) return _points.empty() ? glm::vec3(0) : _points.front();
  float target = t * _length;
  auto it = std::lower_bound(_table.begin(), _table.end(), target);
  // At least 1, so that an entry before it exists when t is 0.
  size_t idx = std::clamp<size_t>(it - _table.begin(), 1, _table.size() - 1);
  float a = _table[idx - 1], b = _table[idx];
  float f = b > a ? (target - a) / (b - a) : 0;
  // A fractional sample index: between entries 30 and 31, halfway, gives 30.5, so segment 1 and u
  // = 6.5 / 24. At t = 1 the index lies one segment too far, so the segment is held to the last
  // one and u becomes 1.
  float sample = static_cast<float>(idx - 1) + f;
  int segment = std::min(static_cast<int>(sample / kSamples), static_cast<int>(_points.size()) - 2);
  segment = std::max(segment, 0);
  float u = (sample - segment * kSamples) / kSamples;
  return SegmentPoint(segment, std::clamp(u, 0.f, 1.f));
}

namespace Tweens {

namespace {
// Looked up on each call, so a tween belongs to the engine that is current when it is created.
TweenManager& Manager() { return Engine::Current().Tweens(); }

template <class V>
TweenPtr Lerp(std::function<V()> get, std::function<void(V)> set, V end, float duration, const Object* target) {
  // Shared by both callables: the first writes the start value, the second reads it. For
  // incremental loops from 0 to 10, loop 2 at 0.5 gives 10 * 2.5 = 25.
  auto start = std::make_shared<V>();
  TweenPtr t = Manager().Make(
      duration, [get, start] { *start = get(); },
      [set, start, end](float e, int loop) { set(*start + (end - *start) * (static_cast<float>(loop) + e)); });
  if (target) t->SetTarget(target);
  return Manager().Add(t);
}
}  // namespace

// Has no target, so whatever the getter and setter refer to must outlive the tween unless
// SetTarget is called on the result.
TweenPtr To(std::function<float()> get, std::function<void(float)> set, float end, float duration) {
  return Lerp<float>(std::move(get), std::move(set), end, duration, nullptr);
}
TweenPtr To(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set, glm::vec3 end, float duration) {
  return Lerp<glm::vec3>(std::move(get), std::move(set), end, duration, nullptr);
}

namespace {
// A transform's vector from its value at the start to `end`, as Lerp moves one: the
// values live in the tween and both callables hold two pointers, so std::function
// keeps them in place and a steady frame's tween takes nothing from the heap.
template <class Access>
TweenPtr TransformLerp(Transform& t, glm::vec3 end, float duration) {
  Transform* tr = &t;
  TweenPtr tween = Manager().Make(duration, nullptr, nullptr);
  // Points into the tween that owns the callables, which holds because a tween stays at its heap
  // address. A shared pointer here would make the tween keep itself alive.
  Tween::Span* span = &tween->Values();
  span->to = end;
  tween->SetCallbacks([tr, span] { span->from = Access::Get(*tr); },
                      [tr, span](float e, int loop) {
                        Access::Set(*tr, span->from + (span->to - span->from) * (static_cast<float>(loop) + e));
                      });
  // Guards the raw pointer in the callables; a caller that replaces the target must choose one
  // that does not outlive the transform.
  tween->SetTarget(tr);
  return Manager().Add(tween);
}

struct LocalScaleOf {
  static glm::vec3 Get(const Transform& t) { return t.LocalScale(); }
  static void Set(Transform& t, const glm::vec3& v) { t.SetLocalScale(v); }
};
struct PositionOf {
  static glm::vec3 Get(const Transform& t) { return t.Position(); }
  static void Set(Transform& t, const glm::vec3& v) { t.SetPosition(v); }
};
struct LocalPositionOf {
  static glm::vec3 Get(const Transform& t) { return t.LocalPosition(); }
  static void Set(Transform& t, const glm::vec3& v) { t.SetLocalPosition(v); }
};
}  // namespace

TweenPtr Scale(Transform& t, float end, float duration) { return Scale(t, glm::vec3(end), duration); }
TweenPtr Scale(Transform& t, glm::vec3 end, float duration) { return TransformLerp<LocalScaleOf>(t, end, duration); }
TweenPtr Move(Transform& t, glm::vec3 end, float duration) { return TransformLerp<PositionOf>(t, end, duration); }
TweenPtr LocalMove(Transform& t, glm::vec3 end, float duration) {
  return TransformLerp<LocalPositionOf>(t, end, duration);
}

namespace {
// A turn keeps its start and end in the tween as a transform's move does (the Euler
// angles in the span's vectors); the mode and the space are the template's.
template <bool Local, RotateMode Mode>
TweenPtr RotateImpl(Transform& t, glm::vec3 end, float duration) {
  Transform* tr = &t;
  TweenPtr tween = Manager().Make(duration, nullptr, nullptr);
  Tween::Span* span = &tween->Values();
  span->to = end;
  tween->SetCallbacks(
      [tr, span] {
        span->fromTurn = Local ? tr->LocalRotation() : tr->Rotation();
        span->toTurn = EulerToQuat(span->to);
        span->from = Local ? tr->LocalEulerAngles() : tr->EulerAngles();
      },
      [tr, span](float e, int loop) {
        glm::quat q;
        if (Mode == RotateMode::Shortest && loop == 0) {
          q = glm::slerp(span->fromTurn, span->toTurn, e);
        } else {
          // Each angle the short way, turned as an angle: a half turn keeps the sign it
          // was asked with, and incremental loops add the same turn again each time.
          glm::vec3 delta = span->to - span->from;
          // Brings the difference into -180 to 180: from 350 to 10 is -340, which becomes 20. Loop
          // 1 at 0.5 then stands at 350 + 20 * 1.5 = 380 degrees.
          for (int i = 0; i < 3; ++i) delta[i] = std::remainder(delta[i], 360.f);
          q = EulerToQuat(span->from + delta * (static_cast<float>(loop) + e));
        }
        if (Local)
          tr->SetLocalRotation(q);
        else
          tr->SetRotation(q);
      });
  tween->SetTarget(tr);
  return Manager().Add(tween);
}
}  // namespace

// The mode picks a template instance, so the callables need not carry it and stay at two pointers.
TweenPtr Rotate(Transform& t, glm::vec3 end, float duration, RotateMode mode) {
  return mode == RotateMode::Shortest ? RotateImpl<false, RotateMode::Shortest>(t, end, duration)
                                      : RotateImpl<false, RotateMode::Fastest>(t, end, duration);
}
TweenPtr LocalRotate(Transform& t, glm::vec3 end, float duration, RotateMode mode) {
  return mode == RotateMode::Shortest ? RotateImpl<true, RotateMode::Shortest>(t, end, duration)
                                      : RotateImpl<true, RotateMode::Fastest>(t, end, duration);
}

namespace {
// Puts the walker at `e` of the way along `path`, facing `lookAhead` of it ahead.
void WalkTo(Transform& tr, const CatmullRomPath& path, float lookAhead, float e) {
  glm::vec3 p = path.PointAt(e);
  tr.SetPosition(p);
  if (lookAhead > 0) {
    glm::vec3 ahead = path.PointAt(std::min(1.f, e + lookAhead));
    glm::vec3 dir = ahead - p;
    // Near the end the point ahead is clamped to the last one and the direction shrinks to
    // nothing, so the direction from the point behind is used. If that is too short as well, the
    // rotation is left alone.
    if (glm::length(dir) < 1e-4f) dir = p - path.PointAt(std::max(0.f, e - lookAhead));
    if (glm::length(dir) > 1e-4f) tr.SetRotation(LookRotation(dir));
  }
}
}  // namespace

TweenPtr Path(Transform& t, std::vector<glm::vec3> points, float duration, float lookAhead) {
  Transform* tr = &t;
  auto path = std::make_shared<CatmullRomPath>(std::move(points));
  TweenPtr tw =
      Manager().Make(duration, nullptr, [tr, path, lookAhead](float e, int) { WalkTo(*tr, *path, lookAhead, e); });
  tw->SetTarget(tr);
  tw->SetEase(Ease::Linear);
  return Manager().Add(tw);
}

// `walk` is read by address on every frame, so assigning new points to it redirects a running
// tween. The target is `owner`, so Kill must be given `owner`, and the transform must live as long
// as it does.
TweenPtr Path(Transform& t, const PathWalk& walk, float duration, const Object& owner) {
  Transform* tr = &t;
  const PathWalk* kept = &walk;
  // Two pointers: std::function holds them in place.
  TweenPtr tw =
      Manager().Make(duration, nullptr, [tr, kept](float e, int) { WalkTo(*tr, kept->path, kept->lookAhead, e); });
  tw->SetTarget(&owner);
  tw->SetEase(Ease::Linear);
  return Manager().Add(tw);
}

TweenPtr DelayedCall(float delay, TweenAction action, bool realtime) {
  // The wait is the tween's duration, not its delay; with no apply callable, reaching the end just
  // runs the action. A delay of zero or less fires on the first advance.
  TweenPtr tw = Manager().Make(delay, nullptr, nullptr);
  tw->SetUpdate(realtime).SetEase(Ease::Linear).OnComplete(std::move(action));
  return Manager().Add(tw);
}

int Kill(const Object* target, bool complete) { return Manager().Kill(target, complete); }

}  // namespace Tweens

}  // namespace engine
