// Animation: tracks attached to objects, and the animate pass that samples every active track
// reachable from an object and applies the weighted blend of each target property.
#ifndef ZELK_M3G_ANIM_H
#define ZELK_M3G_ANIM_H

#include "m3g_core.h"

namespace m3g {

/// Attaches a track to an object: refuses a property the object cannot take, a component count
/// the property cannot take, and a second track of the same property and controller... as
/// JSR-184 allows several tracks per property, only the property checks apply.
void addTrack(Object* target, AnimationTrack* track);
/// Animates an object and everything reachable from it to worldTime; returns the validity in
/// milliseconds (0x7FFFFFFF when nothing is animated).
int32_t animateAll(Object* root, int32_t worldTime);

}  // namespace m3g

#endif  // ZELK_M3G_ANIM_H
