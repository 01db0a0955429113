#pragma once
// The public number of the current scene, which gates the ad sources; 0
// before the first switch has set a current scene.
namespace lantern {
class World;
int current_scene_number(World& w);
}  // namespace lantern
