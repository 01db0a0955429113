// Reading three language tables of 5,000 keys each (target: under 25 ms), and
// a language change re-translating 2,000 labels (target: under 2 ms).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/services/localization.h"
#include "platform/store/log.h"
#include "ui/localization_singleton.h"

using namespace lantern;
namespace fs = std::filesystem;

namespace {

// Generated texts under keys Menu.Key0, Menu.Key1 and so on feed both benchmarks, once through
// JSON files in the temporary folder and once through strings handed to a World's own tables.
// Setup stays ahead of the timing loops, so what is timed is read_tables or set_current_language.
// These language names serve as file names, table languages and font pair languages alike, so the
// three must stay the same strings.
const char* const kLanguages[] = {"English", "Russian", "Ukrainian"};

fs::path write_tables(int keys) {
  const fs::path dir = fs::temp_directory_path() / ("lantern-localization-bench-" + std::to_string(keys));
  fs::create_directories(dir);
  for (const char* lang : kLanguages) {
    nlohmann::json t = {{"type", "LocalizationTable"}, {"language", lang}};
    auto& texts = t["texts"];
    for (int i = 0; i < keys; ++i) texts["Menu.Key" + std::to_string(i)] = std::string(lang) + " текст " + std::to_string(i);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before read_tables opens it.
    std::ofstream(dir / (std::string(lang) + ".json")) << t.dump();
  }
  return dir;
}

void BM_ReadThreeTables(benchmark::State& state) {
  const fs::path dir = write_tables(5000);
  Localization tables;
  // One Localization object takes all the passes, so from the second on it reads a folder it has
  // already read.
  for (auto _ : state) benchmark::DoNotOptimize(tables.read_tables(dir));
  fs::remove_all(dir);
}
BENCHMARK(BM_ReadThreeTables)->Unit(benchmark::kMillisecond);

void BM_ChangeLanguageOf2000Labels(benchmark::State& state) {
  log::set_console(false);
  World w;
  auto& tables = Localization::of(w);
  for (const char* lang : kLanguages) {
    nlohmann::json t = {{"language", lang}};
    for (int i = 0; i < 2000; ++i) t["texts"]["Menu.Key" + std::to_string(i)] = std::string(lang) + " " + std::to_string(i);
    tables.add_table(t.dump(), lang);
  }
  w.begin_construction();
  auto* s = w.create_object("Localization")->add_component<LocalizationSingleton>();
  for (const char* lang : kLanguages) {
    auto e = std::make_shared<LanguageFontPairSO>();
    e->lang = lang;
    s->languageFontPairs.push_back(e);
  }
  for (int i = 0; i < 2000; ++i) {
    auto* o = w.create_object("Label");
    o->add_component<Text>();
    o->add_component<LocalizeTextTMP>()->LocalizationKey = "Menu.Key" + std::to_string(i);
  }
  w.end_construction();
  w.step();
  int n = 0;
  // The increment comes first, so the calls ask for Russian, Ukrainian, English, then Russian
  // again, and no call repeats the language set just before it.
  for (auto _ : state) tables.set_current_language(kLanguages[++n % 3]);
  state.counters["labels"] = static_cast<double>(tables.listener_count());
}
BENCHMARK(BM_ChangeLanguageOf2000Labels)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
