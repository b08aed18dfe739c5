// Keyframe sequences (step, linear, spline, slerp and squad interpolation, constant and loop
// repeat, valid ranges), animation tracks and controllers, and the animate pass that blends
// every active track's value into its target property.
#include "m3g_anim.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "m3g_objects.h"

namespace m3g {

// Evaluates keyframed values over time and writes their weighted blends into the properties of
// objects. animateAll walks the objects reachable from a root; for an object with tracks it takes
// one property at a time, asks each controller for a sequence position, samples the sequence there
// and sums the results by weight. Alongside, it works out for how many milliseconds the outcome
// stays the same, using constantFor, which must split time into segments just as sample does. The
// C functions below check their arguments before storing, and the sampling code relies on those
// checks for indices, component counts and ranges.
KeyframeSequence::KeyframeSequence(int32_t n, int32_t comps, int32_t interp)
    : Object(M3G_CLASS_KEYFRAMESEQUENCE),
      keyframes(n),
      components(comps),
      interpolation(interp),
      last(n - 1) {
  times.assign(static_cast<size_t>(n), 0);
  // The cast comes first so that the product is formed in size_t and not in 32 bits.
  values.assign(static_cast<size_t>(n) * comps, 0.0f);
}

// The constructor sets last to the final keyframe, so the valid range is copied afterwards. Times
// and values are copied as data, which lets a later setKeyframe change one sequence without the
// other.
Object* KeyframeSequence::duplicate() const {
  Owned<KeyframeSequence> c(new KeyframeSequence(keyframes, components, interpolation));
  copyBaseInto(c.get());
  c->repeatMode = repeatMode;
  c->duration = duration;
  c->first = first;
  c->last = last;
  c->times = times;
  c->values = values;
  return c.take();
}

namespace {

/// The keyframes of the valid range in playing order (first..last, wrapping when first > last).
void rangeOrder(const KeyframeSequence& k, Vec<int32_t>& order) {
  // The walk ends only because first and last both lie in 0..keyframes-1, which setValidRange
  // enforces. With 4 keyframes, first = 2 and last = 0 the order is 2, 3, 0; with first == last it
  // is that single key.
  int32_t i = k.first;
  for (;;) {
    order.push_back(i);
    if (i == k.last) break;
    i = (i + 1) % k.keyframes;
  }
}

// Reads four floats, so the sequence must have four components; creation demands that for slerp
// and squad. Normalizing here lets the squad code use the conjugate as the inverse.
Quat quatAt(const KeyframeSequence& k, int32_t i) {
  const float* v = &k.values[static_cast<size_t>(i) * k.components];
  return quatNormalize(Quat{v[0], v[1], v[2], v[3]});
}

}  // namespace

// Writes the value at sequence time t to out, which must have room for components floats. It maps
// t into the valid range, finds the segment around it and the fraction s within that segment, then
// interpolates by type.
void KeyframeSequence::sample(float t, float* out) const {
  Vec<int32_t> order;
  rangeOrder(*this, order);
  const size_t n = order.size();
  // Effective key times: in a loop, keys after a wrap sit one duration later.
  Vec<float> kt;
  for (size_t j = 0; j < n; j++) {
    float tj = static_cast<float>(times[order[j]]);
    // The comparison is with the already shifted previous key, so later keys after a wrap are
    // shifted too. Times 200, 300, 0, 100 with duration 400 become 200, 300, 400, 500.
    if (j > 0 && tj < kt[j - 1]) tj += static_cast<float>(duration);
    kt.push_back(tj);
  }
  bool loop = repeatMode == KF_LOOP && duration > 0;
  if (loop) {
    float d = static_cast<float>(duration);
    // Brings t into one period starting at the first key. fmod keeps the sign of its left side,
    // hence the correction below: with kt[0] = 0 and d = 400, t = -50 gives -50 and then 350.
    t = std::fmod(t - kt[0], d);
    if (t < 0) t += d;
    t += kt[0];
  }
  auto val = [&](size_t j) { return &values[static_cast<size_t>(order[j]) * components]; };
  // A single key has no segment to interpolate, so it is answered here even in a loop. For a
  // constant sequence this also covers times before the range.
  if (n == 1 || (!loop && t <= kt[0])) {
    std::memcpy(out, val(0), components * sizeof(float));
    return;
  }
  if (!loop && t >= kt[n - 1]) {
    std::memcpy(out, val(n - 1), components * sizeof(float));
    return;
  }
  // The segment [j, j1] holding t: j is the last key at or before t; in a loop the segment
  // after the last key runs to the first key one duration later.
  size_t j = 0;
  while (j + 1 < n && kt[j + 1] <= t) j++;
  size_t j1 = (j + 1) % n;
  float t0 = kt[j];
  float t1 = j + 1 < n ? kt[j + 1] : kt[0] + static_cast<float>(duration);
  // Two keys at the same time make an empty segment; s = 0 then avoids a division by zero and
  // yields the value of key j. Otherwise t = 250 between keys at 200 and 300 gives s = 0.5.
  float s = t1 > t0 ? (t - t0) / (t1 - t0) : 0.0f;
  const float* a = val(j);
  const float* b = val(j1);
  if (interpolation == KF_STEP) {
    std::memcpy(out, a, components * sizeof(float));
    return;
  }
  if (interpolation == KF_LINEAR) {
    for (int c = 0; c < components; c++) out[c] = a[c] + (b[c] - a[c]) * s;
    return;
  }
  // Neighbours for the curved forms: clamped at the ends of a constant sequence.
  auto neighbour = [&](size_t idx, int dir) -> size_t {
    // Adding n before the modulo keeps the index from going below zero: for n = 4, idx = 0 and dir
    // = -1 the sum is 0 + 4 + 3 = 7, and 7 % 4 is key 3.
    if (loop) return (idx + n + static_cast<size_t>(dir + n)) % n;
    if (dir < 0) return idx == 0 ? 0 : idx - 1;
    return idx + 1 < n ? idx + 1 : n - 1;
  };
  auto span = [&](size_t from, size_t to) {
    float a0 = kt[from], a1 = kt[to];
    // Going from the last key back to the first crosses the loop point, so the plain difference
    // would be negative without one duration added.
    if (to <= from && loop) a1 += static_cast<float>(duration);
    return a1 - a0;
  };
  size_t jm = neighbour(j, -1), jp = neighbour(j1, 1);
  bool endStart = !loop && j == 0;
  bool endEnd = !loop && j1 == n - 1;
  if (interpolation == KF_SPLINE) {
    // Catmull-Rom tangents weighted by the neighbouring spans (zero at a sequence end).
    float dPrev = span(jm, j), dCur = span(j, j1), dNext = span(j1, jp);
    // The factors correct the tangents for unequal key spacing and are 1 when both spans match.
    // With dPrev = 100 and dCur = 300, fOut is 600 / 400 = 1.5. If both spans are zero, 1 replaces
    // the division.
    float fOut = (dPrev + dCur) > 0 ? 2 * dCur / (dPrev + dCur) : 1;
    float fIn = (dCur + dNext) > 0 ? 2 * dCur / (dCur + dNext) : 1;
    const float* pm = val(jm);
    const float* pp = val(jp);
    float s2 = s * s, s3 = s2 * s;
    // Hermite weights for the two end values and two tangents. At s = 0 only h1 is nonzero and at
    // s = 1 only h2, so the curve passes through the keys.
    float h1 = 2 * s3 - 3 * s2 + 1, h2 = -2 * s3 + 3 * s2, h3 = s3 - 2 * s2 + s, h4 = s3 - s2;
    for (int c = 0; c < components; c++) {
      float ta = endStart ? 0 : fOut * 0.5f * (b[c] - pm[c]);
      float tb = endEnd ? 0 : fIn * 0.5f * (pp[c] - a[c]);
      out[c] = h1 * a[c] + h2 * b[c] + h3 * ta + h4 * tb;
    }
    return;
  }
  Quat qa = quatAt(*this, order[j]), qb = quatAt(*this, order[j1]);
  Quat q;
  if (interpolation == KF_SLERP || components != 4) {
    q = slerp(qa, qb, s);
  } else {
    // Squad with intermediate quaternions from the neighbours.
    auto inter = [&](Quat prev, Quat cur, Quat next) {
      // The conjugate, which is the inverse because quatAt returned unit quaternions.
      Quat inv{-cur.x, -cur.y, -cur.z, cur.w};
      Quat l1 = quatLog(quatMul(inv, next)), l0 = quatLog(quatMul(inv, prev));
      Quat e = quatExp(Quat{-(l1.x + l0.x) / 4, -(l1.y + l0.y) / 4, -(l1.z + l0.z) / 4, 0});
      return quatMul(cur, e);
    };
    Quat qm = quatAt(*this, order[jm]), qp = quatAt(*this, order[jp]);
    Quat ia = endStart ? qa : inter(qm, qa, qb);
    Quat ib = endEnd ? qb : inter(qa, qb, qp);
    // The outer factor 2s(1-s) is 0 at both ends of the segment, so the result there is exactly
    // the key's rotation; it peaks at 0.5 in the middle, where the intermediate quaternions pull
    // most.
    q = slerp(slerp(qa, qb, s), slerp(ia, ib, s), 2 * s * (1 - s));
  }
  out[0] = q.x;
  out[1] = q.y;
  out[2] = q.z;
  out[3] = q.w;
}

// Tells for how much sequence time, moving from t in the direction of speed, sample keeps
// returning the same value. The result is a distance in sequence time, which lowerValidity divides
// by the speed. Infinity means no change ahead, and 0 means the value changes at once.
float KeyframeSequence::constantFor(float t, float speed, bool* inclusive) const {
  const float never = INFINITY;
  // A value reached going forward holds up to a key (the key itself takes the next value);
  // going back it holds down to and at the key, as it does on the clamped ends.
  *inclusive = speed < 0;
  if (isZero(speed)) return never;
  Vec<int32_t> order;
  rangeOrder(*this, order);
  const size_t n = order.size();
  if (n == 1) return never;
  // These key times and the loop mapping below must match those in sample; otherwise the reported
  // span would end at a different moment from the real change.
  Vec<float> kt;
  for (size_t j = 0; j < n; j++) {
    float tj = static_cast<float>(times[order[j]]);
    if (j > 0 && tj < kt[j - 1]) tj += static_cast<float>(duration);
    kt.push_back(tj);
  }
  bool forward = speed > 0;
  bool loop = repeatMode == KF_LOOP && duration > 0;
  if (loop) {
    float d = static_cast<float>(duration);
    t = std::fmod(t - kt[0], d);
    if (t < 0) t += d;
    t += kt[0];
  } else if (t < kt[0]) {
    // Before the first key the first value holds until that key and at it.
    *inclusive = true;
    // Before a constant range, forward motion reaches the first key after kt[0] - t, while
    // backward motion stays on the clamped value for good.
    return forward ? kt[0] - t : never;
  } else if (t >= kt[n - 1]) {
    // The mirror case: past the last key, going forward changes nothing more, and going back holds
    // the value down to that key.
    return forward ? never : t - kt[n - 1];
  }
  // Between keys only a step holds its value, until the segment's end (or, going back, its
  // start); every other interpolation moves at once.
  if (interpolation != KF_STEP) return 0;
  size_t j = 0;
  while (j + 1 < n && kt[j + 1] <= t) j++;
  float t0 = kt[j];
  float t1 = j + 1 < n ? kt[j + 1] : kt[0] + static_cast<float>(duration);
  // With step keys at 0 and 100 and t = 30, moving forward leaves 70 and moving back leaves 30.
  return forward ? t1 - t : t - t0;
}

// The reference times are copied together with the speed, since position works from them and the
// copy should stand at the same place in its sequence.
Object* AnimationController::duplicate() const {
  Owned<AnimationController> c(new AnimationController());
  copyBaseInto(c.get());
  c->speed = speed;
  c->weight = weight;
  c->refSeqTime = refSeqTime;
  c->start = start;
  c->end = end;
  c->refWorldTime = refWorldTime;
  return c.take();
}

AnimationTrack::AnimationTrack(KeyframeSequence* seq, int32_t p)
    : Object(M3G_CLASS_ANIMATIONTRACK), sequence(seq), property(p) {}

// Makes the sequence and the controller reachable, so the walk in animateFrom visits them as well.
void AnimationTrack::references(Vec<Object*>& out) const {
  Object::references(out);
  if (sequence) out.push_back(sequence.get());
  if (controller) out.push_back(controller.get());
}

// The copy shares the sequence and the controller with the original; changing the controller's
// speed therefore affects both tracks.
Object* AnimationTrack::duplicate() const {
  Owned<AnimationTrack> c(new AnimationTrack(sequence.get(), property));
  copyBaseInto(c.get());
  c->controller = controller;
  return c.take();
}

// Returns the fixed component count of a property, or 0 where several counts are possible.
// componentsFit settles those cases before it asks here. Values not listed fall into the single
// component default.
int32_t propertyComponents(int32_t p) {
  switch (p) {
    case P_AMBIENT_COLOR:
    case P_COLOR:
    case P_DIFFUSE_COLOR:
    case P_EMISSIVE_COLOR:
    case P_SPECULAR_COLOR:
    case P_TRANSLATION: return 3;
    case P_ORIENTATION: return 4;
    case P_CROP:
    case P_SCALE:
    case P_MORPH_WEIGHTS: return 0;
    default: return 1;
  }
}

namespace {
bool componentsFit(int32_t p, int32_t n) {
  if (p == P_CROP) return n == 2 || n == 4;
  if (p == P_SCALE) return n == 1 || n == 3;
  if (p == P_MORPH_WEIGHTS) return true;
  return n == propertyComponents(p);
}
}  // namespace

// The checks come before the push, so a refused track leaves the list unchanged. Whether the count
// suits the property itself was decided when the track was created.
void addTrack(Object* target, AnimationTrack* track) {
  require(track != nullptr, M3G_ERR_NULL);
  require(target->animatable(track->property), M3G_ERR_ARGUMENT);
  for (const auto& t : target->tracks) require(t.get() != track, M3G_ERR_ARGUMENT);
  // Tracks of one property must agree on their component count.
  for (const auto& t : target->tracks) {
    if (t->property == track->property) {
      // animateOne sizes its buffers from the first track of a property and samples the others
      // into the same memory, so a track with more components would write past the end.
      require(t->sequence->components == track->sequence->components, M3G_ERR_ARGUMENT);
    }
  }
  target->tracks.push_back(Ref<AnimationTrack>(track));
}

namespace {

/// Lowers validity to how long an active track's contribution surely stays the same: until its
/// controller's active interval ends, and while its sequence holds its value at the
/// controller's speed (a stopped controller holds it for ever).
void lowerValidity(const AnimationController& c, const KeyframeSequence& k, int32_t worldTime,
                   int32_t* validity) {
  // Works in 64 bits because end minus worldTime can exceed 32 bits when the two have opposite
  // signs.
  int64_t v = *validity;
  // Equal start and end put no limit on the validity here, so only a real interval lowers it.
  if (c.start != c.end) v = std::min<int64_t>(v, static_cast<int64_t>(c.end) - worldTime);
  // A track of zero weight adds nothing whatever its sequence does, so its sequence is not
  // consulted; the end of its interval still counts.
  if (!isZero(c.weight) && !isZero(c.speed)) {
    bool inclusive = false;
    // Dividing by the speed turns sequence time into world milliseconds: 250 units at speed 2 last
    // 125 ms.
    float span = k.constantFor(c.position(worldTime), c.speed, &inclusive) / std::fabs(c.speed);
    if (!(span >= 0)) {
      // The negated test also catches NaN, which then means no validity at all.
      v = 0;
    } else if (span < static_cast<float>(INT32_MAX)) {
      // Whole milliseconds k with the value unchanged: k < span, or k <= span when the value
      // still holds at the span's end.
      int64_t ms = inclusive ? static_cast<int64_t>(std::floor(span)) + 1 : static_cast<int64_t>(std::ceil(span));
      // For a span of 2, an excluded end gives 2 (offsets 0 and 1) and an included end gives 3 (0,
      // 1 and 2). For 2.5 both forms give 3. An infinite span skips this branch and leaves the
      // limit alone.
      v = std::min<int64_t>(v, ms);
    }
  }
  *validity = static_cast<int32_t>(std::max<int64_t>(0, v));
}

/// Animates one object's own tracks; lowers validity to what they need.
void animateOne(Object* o, int32_t worldTime, int32_t* validity) {
  if (o->tracks.empty()) return;
  Vec<int32_t> done;
  for (size_t i = 0; i < o->tracks.size(); i++) {
    int32_t prop = o->tracks[i]->property;
    bool seen = false;
    for (int32_t d : done) seen = seen || d == prop;
    if (seen) continue;
    done.push_back(prop);
    int32_t n = o->tracks[i]->sequence->components;
    Vec<float> sum(static_cast<size_t>(n), 0.0f), v(static_cast<size_t>(n), 0.0f);
    float totalWeight = 0;
    for (size_t j = i; j < o->tracks.size(); j++) {
      AnimationTrack* t = o->tracks[j].get();
      if (t->property != prop || !t->controller) continue;
      AnimationController* c = t->controller.get();
      if (!c->active(worldTime)) {
        // A controller whose interval lies ahead will start contributing at its start, so validity
        // must end there. One whose interval has passed sets no limit.
        if (c->start > worldTime) {
          int64_t until = static_cast<int64_t>(c->start) - worldTime;
          if (until < *validity) *validity = static_cast<int32_t>(until);
        }
        continue;
      }
      // Runs before the weight test, since a track of zero weight still has an interval that may
      // end.
      lowerValidity(*c, *t->sequence, worldTime, validity);
      if (isZero(c->weight)) continue;
      t->sequence->sample(c->position(worldTime), v.data());
      if (prop == P_ORIENTATION) {
        // Quaternions blend on the same hemisphere as the first contribution.
        if (totalWeight > 0 && sum[0] * v[0] + sum[1] * v[1] + sum[2] * v[2] + sum[3] * v[3] < 0) {
          // q and -q are the same rotation, but adding them with opposite signs would cancel.
          // Flipping the sampled value when the dot product is negative prevents that.
          for (auto& x : v) x = -x;
        }
      }
      // A plain weighted sum that is not divided by the total: values 8 and 4 with weights 0.5 and
      // 0.25 give 4 + 1 = 5.
      for (int32_t k = 0; k < n; k++) sum[k] += c->weight * v[k];
      totalWeight += c->weight;
    }
    // With no effective contribution the property keeps its present value and is not overwritten
    // with zeros.
    if (!isZero(totalWeight)) o->applyAnimation(prop, sum.data(), n);
  }
}

void animateFrom(Object* o, int32_t worldTime, int32_t* validity, uint32_t walk) {
  // The mark limits an object to one visit per walk, so shared objects are not animated twice and
  // cycles end. It is set before the recursion for that reason.
  if (o->visit == walk) return;
  o->visit = walk;
  animateOne(o, worldTime, validity);
  Vec<Object*> refs;
  o->references(refs);
  for (Object* r : refs) animateFrom(r, worldTime, validity, walk);
}

}  // namespace

// Starts from the largest validity, which the tracks found on the way can only lower. newWalk
// supplies the mark for this pass.
int32_t animateAll(Object* root, int32_t worldTime) {
  int32_t validity = INT32_MAX;
  animateFrom(root, worldTime, &validity, newWalk());
  return validity;
}

}  // namespace m3g

using namespace m3g;

extern "C" {

// KeyframeSequence

int32_t M3G_KeyframeSequence_create(int32_t n, int32_t comps, int32_t interp, M3GHandle* out) {
  return run([&] {
    outp(out);
    require(n >= 1 && comps >= 1, M3G_ERR_ARGUMENT);
    // Relies on the interpolation constants being consecutive from KF_LINEAR to KF_STEP.
    require(interp >= KF_LINEAR && interp <= KF_STEP, M3G_ERR_ARGUMENT);
    require((interp != KF_SLERP && interp != KF_SQUAD) || comps == 4, M3G_ERR_ARGUMENT);
    // The product is taken in 64 bits, because 70000 * 70000 would not fit in 32. The test
    // precedes the allocation in the constructor.
    require(static_cast<int64_t>(n) * comps <= kMaxElements, M3G_ERR_OUT_OF_MEMORY);
    handOut(new KeyframeSequence(n, comps, interp), out);
  });
}

int32_t M3G_KeyframeSequence_getDuration(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<KeyframeSequence>(h)->duration; });
}
int32_t M3G_KeyframeSequence_getRepeatMode(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<KeyframeSequence>(h)->repeatMode; });
}
int32_t M3G_KeyframeSequence_getKeyframeCount(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<KeyframeSequence>(h)->keyframes; });
}
int32_t M3G_KeyframeSequence_getComponentCount(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<KeyframeSequence>(h)->components; });
}
int32_t M3G_KeyframeSequence_getInterpolationType(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<KeyframeSequence>(h)->interpolation; });
}
int32_t M3G_KeyframeSequence_getValidRangeFirst(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<KeyframeSequence>(h)->first; });
}
int32_t M3G_KeyframeSequence_getValidRangeLast(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<KeyframeSequence>(h)->last; });
}

int32_t M3G_KeyframeSequence_setDuration(M3GHandle h, int32_t value) {
  return run([&] {
    KeyframeSequence* k = as<KeyframeSequence>(h);
    // A positive duration is needed as the loop divisor; sample and constantFor treat a sequence
    // without one as not looping.
    require(value > 0, M3G_ERR_ARGUMENT);
    k->duration = value;
  });
}

int32_t M3G_KeyframeSequence_setRepeatMode(M3GHandle h, int32_t value) {
  return run([&] {
    KeyframeSequence* k = as<KeyframeSequence>(h);
    require(value == KF_CONSTANT || value == KF_LOOP, M3G_ERR_ARGUMENT);
    k->repeatMode = value;
  });
}

int32_t M3G_KeyframeSequence_getKeyframe(M3GHandle h, int32_t index, int32_t count, float* value,
                                         int32_t* out) {
  return run([&] {
    KeyframeSequence* k = as<KeyframeSequence>(h);
    outp(out);
    require(index >= 0 && index < k->keyframes, M3G_ERR_INDEX);
    // A null value pointer asks for the key time alone, and count is then not looked at.
    if (value) {
      require(count >= k->components, M3G_ERR_ARGUMENT);
      std::memcpy(value, &k->values[static_cast<size_t>(index) * k->components],
                  k->components * sizeof(float));
    }
    *out = k->times[index];
  });
}

int32_t M3G_KeyframeSequence_setKeyframe(M3GHandle h, int32_t index, int32_t time, int32_t count,
                                         const float* value) {
  return run([&] {
    KeyframeSequence* k = as<KeyframeSequence>(h);
    require(value != nullptr, M3G_ERR_NULL);
    require(index >= 0 && index < k->keyframes, M3G_ERR_INDEX);
    // count may exceed the component count; the extra floats are ignored.
    require(time >= 0 && count >= k->components, M3G_ERR_ARGUMENT);
    k->times[index] = time;
    std::memcpy(&k->values[static_cast<size_t>(index) * k->components], value,
                k->components * sizeof(float));
  });
}

// first may be greater than last, which selects a range that wraps past the final keyframe. Both
// are checked before either is stored, so the range stays usable by rangeOrder.
int32_t M3G_KeyframeSequence_setValidRange(M3GHandle h, int32_t first, int32_t last) {
  return run([&] {
    KeyframeSequence* k = as<KeyframeSequence>(h);
    require(first >= 0 && first < k->keyframes && last >= 0 && last < k->keyframes,
            M3G_ERR_INDEX);
    k->first = first;
    k->last = last;
  });
}

// AnimationTrack

int32_t M3G_AnimationTrack_create(M3GHandle sequence, int32_t property, M3GHandle* out) {
  return run([&] {
    outp(out);
    KeyframeSequence* k = as<KeyframeSequence>(sequence);
    require(property >= P_ALPHA && property <= P_VISIBILITY, M3G_ERR_ARGUMENT);
    // Checked here and not in addTrack, because the sequence and property of a track are fixed
    // from its creation on.
    require(componentsFit(property, k->components), M3G_ERR_ARGUMENT);
    handOut(new AnimationTrack(k, property), out);
  });
}

int32_t M3G_AnimationTrack_getController(M3GHandle h, M3GHandle* out) {
  return run([&] { handOut(as<AnimationTrack>(h)->controller.get(), outp(out)); });
}
int32_t M3G_AnimationTrack_getKeyframeSequence(M3GHandle h, M3GHandle* out) {
  return run([&] { handOut(as<AnimationTrack>(h)->sequence.get(), outp(out)); });
}
int32_t M3G_AnimationTrack_getTargetProperty(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<AnimationTrack>(h)->property; });
}
int32_t M3G_AnimationTrack_setController(M3GHandle h, M3GHandle value) {
  return run([&] {
    AnimationTrack* t = as<AnimationTrack>(h);
    // Without a controller the track stays attached but animateOne skips it.
    t->controller = asOrNull<AnimationController>(value);
  });
}

// AnimationController

int32_t M3G_AnimationController_create(M3GHandle* out) {
  return run([&] { handOut(new AnimationController(), outp(out)); });
}
int32_t M3G_AnimationController_getWeight(M3GHandle h, float* out) {
  return run([&] { *outp(out) = as<AnimationController>(h)->weight; });
}
int32_t M3G_AnimationController_getSpeed(M3GHandle h, float* out) {
  return run([&] { *outp(out) = as<AnimationController>(h)->speed; });
}
int32_t M3G_AnimationController_getActiveIntervalStart(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<AnimationController>(h)->start; });
}
int32_t M3G_AnimationController_getActiveIntervalEnd(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<AnimationController>(h)->end; });
}
int32_t M3G_AnimationController_getRefWorldTime(M3GHandle h, int32_t* out) {
  return run([&] { *outp(out) = as<AnimationController>(h)->refWorldTime; });
}
int32_t M3G_AnimationController_setWeight(M3GHandle h, float value) {
  return run([&] {
    AnimationController* c = as<AnimationController>(h);
    // Zero is accepted and silences the track; a NaN fails the comparison and is refused.
    require(value >= 0, M3G_ERR_ARGUMENT);
    c->weight = value;
  });
}
int32_t M3G_AnimationController_setActiveInterval(M3GHandle h, int32_t start, int32_t end) {
  return run([&] {
    AnimationController* c = as<AnimationController>(h);
    require(start <= end, M3G_ERR_ARGUMENT);
    c->start = start;
    c->end = end;
  });
}
int32_t M3G_AnimationController_getPosition(M3GHandle h, int32_t worldTime, float* out) {
  return run([&] { *outp(out) = as<AnimationController>(h)->position(worldTime); });
}
int32_t M3G_AnimationController_setPosition(M3GHandle h, float sequenceTime, int32_t worldTime) {
  return run([&] {
    AnimationController* c = as<AnimationController>(h);
    c->refSeqTime = sequenceTime;
    c->refWorldTime = worldTime;
  });
}
int32_t M3G_AnimationController_setSpeed(M3GHandle h, float speed, int32_t worldTime) {
  return run([&] {
    AnimationController* c = as<AnimationController>(h);
    // The position at worldTime stays where it was; only the rate changes from there on.
    c->refSeqTime = c->position(worldTime);
    // The position above has to be read before these two writes, as it depends on the old
    // reference time and the old speed.
    c->refWorldTime = worldTime;
    c->speed = speed;
  });
}

}  // extern "C"
