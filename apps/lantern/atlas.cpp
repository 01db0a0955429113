// lantern atlas pack: packs pictures into one atlas picture and its JSON.
// Pictures are read and written by the image library, which only
// lantern-window links: the lantern binary hands the command over to it.
#ifdef LANTERN_WINDOW_BACKEND
#include <SDL.h>
#include <SDL_image.h>
#endif

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "commands.h"
#include "window_backend.h"
#include "platform/render/sprite_atlas.h"
#include "platform/store/files.h"

namespace lantern::cli {
namespace {

namespace fs = std::filesystem;

// The tag becomes the name of both output files, so dots and slashes are refused and the files
// stay directly in the output folder. The cast matters because isalnum is undefined for negative
// char values.
bool valid_tag(const std::string& tag) {
  if (tag.empty()) return false;
  for (char c : tag)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
  return true;
}

#ifdef LANTERN_WINDOW_BACKEND
constexpr int kGap = 2;  // keeps filtered edges of neighbours apart

// Lets unique_ptr release surfaces, so the early returns in pack need no clean-up of their own.
struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// Loads all the pictures, has layout_atlas place them by size, copies them onto one sheet and then
// writes the PNG and the JSON. The vectors pictures, sizes and names run in parallel: index i
// means the same input in each, and in layout.at too.
int pack(const std::string& tag, const fs::path& out, const std::string& picture, const std::vector<std::string>& inputs) {
  std::vector<Surface> pictures;
  std::vector<Vec2> sizes;
  std::vector<std::string> names;
  for (const std::string& in : inputs) {
    Surface s(IMG_Load(in.c_str()));
    if (!s) {
      std::fprintf(stderr, "lantern atlas pack: %s: %s\n", in.c_str(), IMG_GetError());
      return 1;
    }
    // A region is named by the file name without folder or extension, so "ui/coin.png" and
    // "hud/coin.jpg" would both be "coin". The loop below refuses that, as the two regions could
    // not be told apart by name.
    const std::string name = fs::path(in).stem().string();
    for (const auto& n : names)
      if (n == name) {
        std::fprintf(stderr, "lantern atlas pack: two pictures are named '%s'\n", name.c_str());
        return 1;
      }
    // Inputs may come in other pixel formats, such as palettes; after this they all share the
    // sheet's format.
    Surface rgba(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) {
      std::fprintf(stderr, "lantern atlas pack: %s: %s\n", in.c_str(), SDL_GetError());
      return 1;
    }
    sizes.push_back({static_cast<float>(rgba->w), static_cast<float>(rgba->h)});
    names.push_back(name);
    pictures.push_back(std::move(rgba));
  }
  const AtlasLayout layout = layout_atlas(sizes, kGap);
  const int width = static_cast<int>(layout.size.x), height = static_cast<int>(layout.size.y);
  Surface sheet(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
  if (!sheet) {
    std::fprintf(stderr, "lantern atlas pack: %s\n", SDL_GetError());
    return 1;
  }
  // Starts the sheet fully transparent, so the gaps between pictures hold no colour.
  SDL_FillRect(sheet.get(), nullptr, 0);
  nlohmann::ordered_json sprites = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    // Without this, pictures with alpha would be blended onto the empty sheet; NONE copies colour
    // and alpha unchanged.
    SDL_SetSurfaceBlendMode(pictures[i].get(), SDL_BLENDMODE_NONE);
    // SDL counts y from the top, and the region stored below is flipped: in a sheet 64 high, a
    // picture 16 high at y 10 gets the rect y 64 - 10 - 16 = 38.
    SDL_Rect to{static_cast<int>(layout.at[i].x), static_cast<int>(layout.at[i].y), pictures[i]->w, pictures[i]->h};
    SDL_BlitSurface(pictures[i].get(), nullptr, sheet.get(), &to);
    // Regions count from the bottom-left, as sprite rects do.
    sprites.push_back({{"name", names[i]}, {"rect", {to.x, height - to.y - to.h, to.w, to.h}}});
  }
  std::error_code ec;
  // The error code is not looked at here: if the folder cannot be made, saving the PNG fails next
  // and reports it.
  fs::create_directories(out, ec);
  const fs::path png = out / (tag + ".png");
  if (IMG_SavePNG(sheet.get(), png.string().c_str()) != 0) {
    std::fprintf(stderr, "lantern atlas pack: %s: %s\n", png.string().c_str(), IMG_GetError());
    return 1;
  }
  nlohmann::ordered_json doc = {{"type", "SpriteAtlas"}, {"tag", tag}, {"picture", picture.empty() ? png.filename().string() : picture},
                                {"sprites", sprites}};
  std::string error;
  // The JSON is written last, so a picture that failed to save gets no new JSON describing it.
  const fs::path json = out / (tag + ".json");
  if (!files::write_atomic(json, doc.dump(2) + "\n", &error)) {
    std::fprintf(stderr, "lantern atlas pack: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s: %zu pictures in %d x %d\n", json.string().c_str(), pictures.size(), width, height);
  return 0;
}
#endif

int run_atlas(const Parsed& p) {
  const auto& a = p.positional;
  // Besides "pack" at least one picture is needed. Mistakes in the arguments exit with 2, failures
  // while packing with 1.
  if (a.empty() || a[0] != "pack" || a.size() < 2) {
    std::fprintf(stderr, "lantern atlas: expected 'pack --tag T --out DIR PNG...' (see lantern atlas --help)\n");
    return 2;
  }
  const std::string tag = p.get("tag");
  if (!valid_tag(tag)) {
    std::fprintf(stderr, "lantern atlas pack: --tag needs a name of letters, digits, '_' or '-'\n");
    return 2;
  }
  if (!p.has("out")) {
    std::fprintf(stderr, "lantern atlas pack: --out DIR is required\n");
    return 2;
  }
#ifdef LANTERN_WINDOW_BACKEND
  return pack(tag, p.get("out"), p.get("picture"), {a.begin() + 1, a.end()});
#else
  std::string why;
  // Comes back only when the other binary could not be started, so what follows is the failure
  // path.
  hand_over_to_window(&why);
  std::fprintf(stderr, "lantern atlas pack: cannot start the window back-end: %s\n", why.c_str());
  return 1;
#endif
}

const Command atlas_cmd{
    "atlas",
    "Packs pictures into a sprite atlas.",
    "lantern atlas pack --tag T --out DIR PNG...\n\n"
    "Writes DIR/T.png, the pictures packed on shelves 2 pixels apart, and DIR/T.json, a\n"
    "SpriteAtlas with tag T and one region per picture, named after its file (without\n"
    "extension) and placed in pixels from the bottom-left. The JSON names the picture by\n"
    "--picture (its path inside the content tree), else by the PNG's file name.\n"
    "A picture that cannot be read, or two of one name, gives a message and exit status 1.",
    {
        {"tag", "T", "the atlas's tag (letters, digits, '_' or '-')"},
        {"out", "DIR", "folder for T.png and T.json (made if missing)"},
        {"picture", "PATH", "the picture's path in the content tree, as the JSON names it"},
    },
    &run_atlas};
// The initializer is there for its side effect: it puts the command into the table before main
// looks it up.
const bool registered = register_command(&atlas_cmd, 40);

}  // namespace
}  // namespace lantern::cli
