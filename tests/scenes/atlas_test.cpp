// Atlases: sprites that name an atlas region bind when the atlas registers,
// the loader answers requests from its list, and the registration listener
// puts atlas sprites on renderers by name.
#include <gtest/gtest.h>

#include <memory>

#include "../support/log_capture.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/render/renderers.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_atlas.h"
#include "scenes/atlas_loaders.h"

namespace lantern {
namespace {

using lantern::testing::LogCapture;

// Lays the regions side by side in the order of the names, each 16 wide and 32 high at y 8. For
// {"Lamp", "Door"} Lamp gets x 0 and Door x 16, so a position tells which region a sprite was
// bound to.
std::shared_ptr<SpriteAtlas> atlas(const std::string& tag, std::vector<std::string> names) {
  auto a = std::make_shared<SpriteAtlas>();
  a->set_name(tag + "Atlas");
  a->tag = tag;
  a->picture = "pictures/" + tag + ".png";
  float x = 0;
  for (auto& n : names) {
    a->sprites.push_back({n, {x, 8, 16, 32}, {0.5f, 0}, 0});
    x += 16;
  }
  return a;
}

// Carries only the atlas tag and the region name; picture, rectangle and pivot stay unset until
// the atlas binds it.
std::shared_ptr<Sprite> late_sprite(const std::string& tag, const std::string& region) {
  auto s = std::make_shared<Sprite>();
  s->set_name(region);
  s->atlas = tag;
  s->region = region;
  return s;
}

TEST(SpriteAtlases, LateSpritesRequestTheirAtlasOnceAndBindWhenTheLoaderAnswers) {
  World world;
  LogCapture log;
  auto door = late_sprite("Props", "Door");
  auto lamp = late_sprite("Props", "Lamp");
  auto tree = late_sprite("Trees", "Oak");
  // Putting a sprite on a renderer is what asks for its atlas.
  for (auto& s : {door, lamp, tree}) world.create_object(s->name())->add_component<SpriteRenderer>()->set_sprite(s);
  // Nobody listens yet: a warning per tag, the sprites wait (drawn as boxes).
  world.create_object("Second door")->add_component<SpriteRenderer>()->set_sprite(door);
  // Four set_sprite calls but two tags, Props and Trees, hence two warnings.
  EXPECT_EQ(log.of(LogType::Warning).size(), 2u);
  EXPECT_TRUE(door->awaits_atlas());

  // The loader wakes later and still hears the open requests.
  GameObject* holder = world.create_object("Atlases");
  // Kept inactive until the list is filled; a loader that woke on being added would meet the open
  // requests with an empty list.
  holder->set_active(false);
  auto* loader = holder->add_component<AtlasLoader>();
  loader->atlasList = {atlas("Trees", {"Oak"}), atlas("Props", {"Lamp", "Door"})};
  holder->set_active(true);
  EXPECT_FALSE(door->awaits_atlas());
  EXPECT_EQ(door->picture, "pictures/Props.png");
  // Door is the second name in the Props list, so its x is 16, while Lamp below keeps 0.
  EXPECT_EQ(door->rectPosition, Vec2(16, 8));
  EXPECT_EQ(door->rectSize, Vec2(16, 32));
  EXPECT_EQ(door->pivot, Vec2(0.5f, 0));
  EXPECT_EQ(lamp->rectPosition, Vec2(0, 8));
  EXPECT_EQ(tree->picture, "pictures/Trees.png");
  EXPECT_TRUE(log.contains("AtlasLoader -> RequestAtlas: Props"));

  // Registered atlases bind new sprites at once, without another request.
  log.clear();
  // A new Sprite object for a region already bound once: binding is done for each sprite, but the
  // atlas is not requested again.
  auto again = late_sprite("Props", "Lamp");
  world.create_object("Lamp 2")->add_component<SpriteRenderer>()->set_sprite(again);
  EXPECT_FALSE(again->awaits_atlas());
  EXPECT_FALSE(log.contains("RequestAtlas"));
}

TEST(AtlasLoader, AnUnlistedTagIsWarnedAndNeverAnswered) {
  World world;
  auto* loader = world.create_object("Atlases")->add_component<AtlasLoader>();
  loader->atlasList = {atlas("Props", {"Door"})};
  LogCapture log;
  int answered = 0;
  // The callback is simply not called for an unknown tag; it does not receive a null atlas.
  loader->RequestAtlas("Trees", [&](std::shared_ptr<SpriteAtlas>) { ++answered; });
  EXPECT_EQ(answered, 0);
  EXPECT_EQ(log.of(LogType::Warning), std::vector<std::string>{"Atlas with tag 'Trees' not found in the list!"});
  // Adds 1 only if the atlas handed over has the right tag, so a wrong one would leave the count
  // at 0.
  loader->RequestAtlas("Props", [&](std::shared_ptr<SpriteAtlas> a) { answered += a->tag == "Props"; });
  EXPECT_EQ(answered, 1);
  loader->game_object()->set_active(false);
  EXPECT_TRUE(log.contains("AtlasLoader -> On DISABLE"));
}

TEST(AtlasRegistrationListener, TheFirstRendererOfANameReceivesTheAtlasSprite) {
  World world;
  std::vector<SpriteRenderer*> renderers;
  // Two renderers share the sprite name "Door" to show that just one of them is served; "Lamp" has
  // no region in the atlas.
  for (const char* n : {"Door", "Door", "Lamp"}) {
    auto* r = world.create_object(std::string(n) + " holder")->add_component<SpriteRenderer>();
    auto s = std::make_shared<Sprite>();
    s->set_name(n);
    r->set_sprite(s);
    renderers.push_back(r);
  }
  auto* listener = world.create_object("Listener")->add_component<AtlasRegistrationListener>();
  LogCapture log;
  // "Door(Clone)" has to reach a renderer whose sprite is called "Door", so the suffix must not
  // count in the match. "Bucket" matches no renderer and is passed over.
  auto props = atlas("Props", {"Door(Clone)", "Bucket"});
  SpriteAtlases::of(world).register_atlas(props);
  EXPECT_TRUE(listener->isFill);
  EXPECT_EQ(renderers[0]->sprite, props->GetSprite("Door(Clone)"));
  EXPECT_NE(renderers[1]->sprite, props->GetSprite("Door(Clone)"));
  // A renderer whose name the atlas lacks keeps the sprite it had.
  EXPECT_EQ(renderers[2]->sprite->name(), "Lamp");
  EXPECT_TRUE(log.contains("Registered PropsAtlas."));
  EXPECT_TRUE(log.contains("spriteFromAtlas: Door"));
  // The log line pairs the sprite's name with the name of the object that holds the renderer.
  EXPECT_TRUE(log.contains("DICTION:  Lamp, id: Lamp holder"));
  // With no atlas: an empty name, nothing put.
  log.clear();
  listener->AtlasRegistered(nullptr);
  // The whole log is compared, so a null atlas must give this one line and no line about a sprite.
  EXPECT_EQ(log.texts(), std::vector<std::string>{"Registered ."});
}

}  // namespace
}  // namespace lantern
