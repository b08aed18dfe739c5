// Keyframe interpolation and repeat modes against values worked out by hand, controller
// timing, and the weighted blend of several tracks on one property.
#include <gtest/gtest.h>

#include <cmath>

#include "m3g_writer.h"

using namespace m3gtest;

namespace {

struct Anim : ::testing::Test {
  void SetUp() override { ASSERT_EQ(1, M3G_Engine_init()); }
  void TearDown() override { M3G_Engine_term(); }
};

/// A 3-component sequence (x varies, y = z = 0) with the given keys.
M3GHandle sequence(int32_t interp, std::vector<std::pair<int32_t, float>> keys, int32_t duration,
                   int32_t repeat = 192) {
  M3GHandle k = 0;
  EXPECT_EQ(1, M3G_KeyframeSequence_create(static_cast<int32_t>(keys.size()), 3, interp, &k));
  for (size_t i = 0; i < keys.size(); i++) {
    float v[3] = {keys[i].second, 0, 0};
    EXPECT_EQ(1, M3G_KeyframeSequence_setKeyframe(k, static_cast<int32_t>(i), keys[i].first, 3, v));
  }
  EXPECT_EQ(1, M3G_KeyframeSequence_setDuration(k, duration));
  EXPECT_EQ(1, M3G_KeyframeSequence_setRepeatMode(k, repeat));
  return k;
}

/// Animates a group's translation with one track and returns x at each time.
std::vector<float> sampleX(M3GHandle seq, std::vector<int32_t> times) {
  M3GHandle g = 0, track = 0, ctl = 0;
  M3G_Group_create(&g);
  M3G_AnimationTrack_create(seq, 275, &track);
  M3G_AnimationController_create(&ctl);
  M3G_AnimationTrack_setController(track, ctl);
  EXPECT_EQ(1, M3G_Object3D_addAnimationTrack(g, track));
  std::vector<float> xs;
  for (int32_t t : times) {
    int32_t validity = 0;
    EXPECT_EQ(1, M3G_Object3D_animate(g, t, &validity));
    float tr[3];
    M3G_Transformable_getTranslation(g, tr);
    xs.push_back(tr[0]);
  }
  for (M3GHandle h : {g, track, ctl}) M3G_Object3D_release(h);
  return xs;
}

void expectAll(const std::vector<float>& want, const std::vector<float>& got) {
  ASSERT_EQ(want.size(), got.size());
  for (size_t i = 0; i < want.size(); i++) EXPECT_NEAR(want[i], got[i], 1e-4f) << "sample " << i;
}

}  // namespace

TEST_F(Anim, InterpolationTable) {
  // Keys (0, 0), (100, 10), (200, 20), (300, 30): on a straight line, so linear and spline
  // agree inside; step holds the earlier key; constant repeat clamps outside.
  std::vector<std::pair<int32_t, float>> line = {{0, 0}, {100, 10}, {200, 20}, {300, 30}};
  struct Row {
    int32_t interp;
    std::vector<float> want;
  } rows[] = {
      {176, {0, 2.5f, 15, 30, 30}},  // LINEAR
      {180, {0, 0, 10, 30, 30}},     // STEP
      // SPLINE: at 25 the first key's tangent is 0 (a sequence end) and the second's is
      // (20 - 0) / 2 = 10: h2 * 10 + h4 * 10 with s = 0.25 gives 1.5625 - 0.46875.
      {178, {0, 1.09375f, 15, 30, 30}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.interp);
    M3GHandle k = sequence(r.interp, line, 300);
    expectAll(r.want, sampleX(k, {-50, 25, 150, 300, 400}));
    M3G_Object3D_release(k);
  }
  // Spline over uneven values: keys 0, 10, 0, 10 at 0, 100, 200, 300. At 150 the tangents at
  // keys 1 and 2 are (0 - 0) / 2 = 0 and (10 - 10) / 2 = 0, so the Hermite curve gives the
  // midpoint 5 by symmetry; at 125: h1 * 10 + h2 * 0 with s = 0.25: h1 = 0.84375.
  M3GHandle k = sequence(178, {{0, 0}, {100, 10}, {200, 0}, {300, 10}}, 300);
  expectAll({5, 8.4375f}, sampleX(k, {150, 125}));
  M3G_Object3D_release(k);
}

TEST_F(Anim, LoopAndValidRange) {
  // Keys (0, 0) and (100, 10) in a loop of 200: after the last key the value returns to the
  // first key's over the remaining 100 ms.
  M3GHandle k = sequence(176, {{0, 0}, {100, 10}}, 200, 193);
  expectAll({0, 5, 10, 5, 5, 5}, sampleX(k, {0, 50, 100, 150, 250, -50}));
  M3G_Object3D_release(k);
  // A valid range of keys 1..2 out of three: key 0 is ignored.
  M3GHandle r = sequence(176, {{0, 100}, {10, 0}, {20, 10}}, 30);
  ASSERT_EQ(1, M3G_KeyframeSequence_setValidRange(r, 1, 2));
  expectAll({0, 5, 10}, sampleX(r, {0, 15, 25}));
  M3G_Object3D_release(r);
}

TEST_F(Anim, SlerpBetweenQuaternions) {
  M3GHandle k = 0;
  ASSERT_EQ(1, M3G_KeyframeSequence_create(2, 4, 177, &k));
  float q0[4] = {0, 0, 0, 1}, q1[4] = {0, 0, std::sqrt(0.5f), std::sqrt(0.5f)};  // 0 and 90 about z
  M3G_KeyframeSequence_setKeyframe(k, 0, 0, 4, q0);
  M3G_KeyframeSequence_setKeyframe(k, 1, 100, 4, q1);
  M3G_KeyframeSequence_setDuration(k, 100);
  M3GHandle g = 0, track = 0, ctl = 0;
  M3G_Group_create(&g);
  ASSERT_EQ(1, M3G_AnimationTrack_create(k, 268, &track));
  M3G_AnimationController_create(&ctl);
  M3G_AnimationTrack_setController(track, ctl);
  M3G_Object3D_addAnimationTrack(g, track);
  int32_t validity;
  M3G_Object3D_animate(g, 50, &validity);
  float o[4];
  M3G_Transformable_getOrientation(g, o);
  EXPECT_NEAR(45, o[0], 1e-3);
  EXPECT_NEAR(1, o[3], 1e-5);
  for (M3GHandle h : {k, g, track, ctl}) M3G_Object3D_release(h);
}

TEST_F(Anim, ControllersAndBlending) {
  // Two constant tracks on one translation: (10, 0, 0) with weight 0.5 and (0, 20, 0) with
  // weight 0.5 blend to (5, 10, 0); a third, outside its active interval, adds nothing.
  M3GHandle g = 0;
  M3G_Group_create(&g);
  struct Part {
    float v[3];
    float weight;
    int32_t start, end;
  } parts[] = {{{10, 0, 0}, 0.5f, 0, 0}, {{0, 20, 0}, 0.5f, 0, 0}, {{100, 100, 100}, 1, 500, 600}};
  std::vector<M3GHandle> made;
  for (const auto& p : parts) {
    M3GHandle k = 0, t = 0, c = 0;
    M3G_KeyframeSequence_create(1, 3, 176, &k);
    M3G_KeyframeSequence_setKeyframe(k, 0, 0, 3, p.v);
    M3G_AnimationTrack_create(k, 275, &t);
    M3G_AnimationController_create(&c);
    M3G_AnimationController_setWeight(c, p.weight);
    M3G_AnimationController_setActiveInterval(c, p.start, p.end);
    M3G_AnimationTrack_setController(t, c);
    ASSERT_EQ(1, M3G_Object3D_addAnimationTrack(g, t));
    made.insert(made.end(), {k, t, c});
  }
  int32_t validity = 0;
  ASSERT_EQ(1, M3G_Object3D_animate(g, 100, &validity));
  float tr[3];
  M3G_Transformable_getTranslation(g, tr);
  EXPECT_NEAR(5, tr[0], 1e-5);
  EXPECT_NEAR(10, tr[1], 1e-5);
  EXPECT_NEAR(0, tr[2], 1e-5);
  // Controller position: sequence time = reference + speed * (world - reference world).
  M3GHandle c = made[2];
  float pos = 0;
  M3G_AnimationController_setPosition(c, 10, 1000);
  M3G_AnimationController_setSpeed(c, 2, 1100);  // keeps position 110 at world time 1100
  M3G_AnimationController_getPosition(c, 1200, &pos);
  EXPECT_NEAR(310, pos, 1e-4);
  // A track whose property does not fit the object is refused.
  M3GHandle mat = 0, k = 0, t = 0;
  M3G_Material_create(&mat);
  M3G_KeyframeSequence_create(1, 4, 177, &k);
  M3G_AnimationTrack_create(k, 268, &t);
  EXPECT_EQ(0, M3G_Object3D_addAnimationTrack(mat, t));
  EXPECT_EQ(15, lastError());
  for (M3GHandle h : {mat, k, t, g}) M3G_Object3D_release(h);
  for (M3GHandle h : made) M3G_Object3D_release(h);
}

TEST_F(Anim, MaterialColourAndMorphWeights) {
  M3GHandle mat = 0, k = 0, t = 0, c = 0;
  M3G_Material_create(&mat);
  M3G_KeyframeSequence_create(1, 3, 180, &k);
  float red[3] = {1, 0, 0.5f};
  M3G_KeyframeSequence_setKeyframe(k, 0, 0, 3, red);
  ASSERT_EQ(1, M3G_AnimationTrack_create(k, 261, &t));  // DIFFUSE_COLOR
  M3G_AnimationController_create(&c);
  M3G_AnimationTrack_setController(t, c);
  ASSERT_EQ(1, M3G_Object3D_addAnimationTrack(mat, t));
  int32_t v;
  M3G_Object3D_animate(mat, 0, &v);
  int32_t argb = 0;
  M3G_Material_getColor(mat, 2048, &argb);
  EXPECT_EQ(static_cast<int32_t>(0xFFFF0080), argb);  // alpha kept, 0.5 rounds to 128
  for (M3GHandle h : {mat, k, t, c}) M3G_Object3D_release(h);
}

TEST_F(Anim, ValidityIntervalWhileTracksAreActive) {
  // Keys 0, 10, 20, 30 at 0, 100, 200, 300 on a translation; the controller is placed at
  // sequence time seq at world time 1000 with the given speed. The interval counts the whole
  // milliseconds k from now at which the value is still the same: seq + speed * k must stay
  // inside the span where the sequence holds its value (a step segment [100, 200) holds up to
  // 200 going forward, and down to 100 going back; the first key's value holds up to and at
  // the first key), cut at the end of the controller's active interval; Integer.MAX_VALUE
  // when nothing will change.
  const int32_t kMax = 2147483647;
  struct Row {
    const char* what;
    int32_t interp, repeat;
    float speed, seq;
    int32_t start, end;
    int32_t want;
    bool changesAtEnd;  // the value itself changes once the interval has passed
  } rows[] = {
      {"step, to the next key", 180, 192, 1, 30, 0, 0, 70, true},
      {"step at double speed", 180, 192, 2, 60, 0, 0, 20, true},
      {"step at a quarter speed", 180, 192, 0.25f, 15, 0, 0, 340, true},
      {"step, 70 ms of sequence at speed 3 rounds up", 180, 192, 3, 30, 0, 0, 24, true},
      {"step played backwards, to the key before", 180, 192, -1, 150, 0, 0, 51, true},
      {"linear between keys moves at once", 176, 192, 1, 30, 0, 0, 0, false},
      {"linear past the last key holds", 176, 192, 1, 350, 0, 0, kMax, false},
      {"linear before the first key holds up to it", 176, 192, 1, -40, 0, 0, 41, true},
      {"linear before the first key, going back", 176, 192, -1, -40, 0, 0, kMax, false},
      {"a stopped controller", 176, 192, 0, 30, 0, 0, kMax, false},
      {"a stopped controller until its interval ends", 176, 192, 0, 30, 900, 1250, 250, false},
      {"step cut by the interval's end", 180, 192, 1, 30, 900, 1050, 50, false},
      {"step in a loop of 400, to the wrap", 180, 193, 1, 1150, 0, 0, 50, true},
      {"a controller that starts later", 176, 192, 1, 30, 1200, 1300, 200, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    M3GHandle k = sequence(r.interp, {{0, 0}, {100, 10}, {200, 20}, {300, 30}}, 400, r.repeat);
    M3GHandle g = 0, track = 0, ctl = 0;
    M3G_Group_create(&g);
    M3G_AnimationTrack_create(k, 275, &track);
    M3G_AnimationController_create(&ctl);
    M3G_AnimationController_setSpeed(ctl, r.speed, 1000);
    M3G_AnimationController_setPosition(ctl, r.seq, 1000);
    M3G_AnimationController_setActiveInterval(ctl, r.start, r.end);
    M3G_AnimationTrack_setController(track, ctl);
    ASSERT_EQ(1, M3G_Object3D_addAnimationTrack(g, track));
    int32_t validity = -1;
    ASSERT_EQ(1, M3G_Object3D_animate(g, 1000, &validity));
    EXPECT_EQ(r.want, validity);
    auto xAt = [&](int32_t t) {
      int32_t v = 0;
      M3G_Object3D_animate(g, t, &v);
      float tr[3];
      M3G_Transformable_getTranslation(g, tr);
      return tr[0];
    };
    if (r.changesAtEnd) {
      // The value holds through the last millisecond of the interval and moves right after.
      float now = xAt(1000);
      EXPECT_EQ(now, xAt(1000 + r.want - 1));
      EXPECT_NE(now, xAt(1000 + r.want));
    }
    for (M3GHandle h : {k, g, track, ctl}) M3G_Object3D_release(h);
  }
}
